// Makes the sample rules of a language folder from the readable script kept
// in the repository, as part of the build:
//
//   makereglement <Reglement.sql> <language folder> [year]
//
// It writes into the folder the rules database "Reglement.ldb" (the script's
// tables, a Descriptor with the rules' magic and, as rules date, 1 January
// of the year, by default the current one) and the rules text
// "Reglement.html" read back from that database, and notes in
// ".Reglement.made" what it made: the script and year it made them from and
// a check sum of each file. A file of these names that it did not make (the
// federation's rules, put there by the user) is never overwritten nor
// removed; its own files are made anew when the script or the year changed,
// and otherwise left alone. Exit code 0 on success, 1 on failure (with a
// line on standard error).
#include "core/figurecode.h"
#include "core/reglementdb.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

#include <cstdio>

namespace {

// The two file names are also keys in the marker, next to the source key. readMarker cuts a line
// at its first blank, so none of these names may contain one.
const char databaseName[] = "Reglement.ldb";
const char textName[] = "Reglement.html";
const char markerName[] = ".Reglement.made";
const char sourceKey[] = "source";

// Gives the SHA-1 of the file's content as 40 hex digits, or an empty string when the file cannot
// be opened. An empty file still has a hash, so callers can take an empty result for "unreadable".
QString fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// The marker: one "key value" line per entry.
QMap<QString, QString> readMarker(const QString& path)
{
    QMap<QString, QString> entries;
    QFile file(path);
    // A missing marker has size 0 and fails to open. It gives the same empty map as one of more
    // than 4096 bytes, and main then takes no existing file for its own.
    if (file.size() > 4096 || !file.open(QIODevice::ReadOnly))
        return entries;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const int blank = line.indexOf(' ');
        // Drops lines without a key, such as the empty piece after the last newline. The value is
        // all that follows the first blank and may itself contain blanks; of two lines with the
        // same key the later one wins.
        if (blank > 0)
            entries.insert(QString::fromUtf8(line.left(blank)), QString::fromUtf8(line.mid(blank + 1)));
    }
    return entries;
}

bool writeMarker(const QString& path, const QMap<QString, QString>& entries)
{
    // The content goes to a temporary file that replaces the marker only in commit(), so a failed
    // write leaves the old marker in place. commit() also reports errors of the writes before it,
    // which is why they are not checked one by one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        file.write((it.key() + QLatin1Char(' ') + it.value() + QLatin1Char('\n')).toUtf8());
    return file.commit();
}

void fail(const QString& text)
{
    fprintf(stderr, "makereglement: %s\n", qPrintable(text));
}

QString html(const QString& text)
{
    // Needed for text from the database before it goes into HtmlText, which appends its parts
    // unchanged, markup included.
    return text.toHtmlEscaped();
}

// The rules text as it is written: literals are UTF-8.
struct HtmlText
{
    HtmlText& operator<<(const char* literal)
    {
        text += QString::fromUtf8(literal);
        return *this;
    }
    HtmlText& operator<<(const QString& part)
    {
        text += part;
        return *this;
    }
    HtmlText& operator<<(int number)
    {
        text += QString::number(number);
        return *this;
    }

    QString text;
};

QString pointsText(double points)
{
    // QString::number writes a point whatever the locale, so a single replacement gives the German
    // form: 5.5 becomes "5,50".
    return QString::number(points, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString numberList(const QList<int>& numbers)
{
    QStringList texts;
    for (int number : numbers) {
        // Zero and negative entries are left out: 1, 0, 5 becomes "1, 5". A list without positive
        // numbers gives an empty text.
        if (number > 0)
            texts << QString::number(number);
    }
    return texts.join(QStringLiteral(", "));
}

QString ageText(int minAge, int maxAge)
{
    // An upper age of 99 or more counts as no limit: 15 and 99 give "ab 15", 9 and 10 give "9 –
    // 10".
    return maxAge >= 99 ? QStringLiteral("ab %1").arg(minAge) : QStringLiteral("%1 – %2").arg(minAge).arg(maxAge);
}

void writeAgeClasses(HtmlText& out, ReglementDB& rules, int diszi)
{
    QList<Altersklasse> classes;
    rules.getAltersklassen(classes, diszi, 0);
    // The last column exists for discipline 2 alone. The same condition guards its cell in the
    // rows below, and the two have to change together.
    out << "<h3>Altersklassen und Grenzen</h3>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n"
        << "<tr><th>AK</th><th>männlich / offen</th><th>weiblich</th><th>Alter</th><th>zusätzlich erlaubt</th>"
        << "<th>höchstens Übungen</th>" << (diszi == 2 ? "<th>auf einem Rad</th>" : "") << "</tr>\n";
    for (const Altersklasse& ageClass : qAsConst(classes)) {
        QStringList allowances;
        // These texts are built from numbers and fixed words only. They are joined with a line
        // break tag below, so they must not be passed through html() afterwards.
        for (const AgeAllowance& allowance : ageClass.allowances)
            allowances << QStringLiteral("bis %1 im Alter %2").arg(allowance.count).arg(
                              ageText(allowance.minAge, allowance.maxAge));
        // Both start at 0, so the row has defined values even if the call leaves them alone. The
        // call takes the maximum first, while the cell prints the minimum first.
        int maxOnOneBike = 0;
        int minOnOneBike = 0;
        const int count = rules.getFigureCount(diszi, ageClass.ak, &maxOnOneBike, &minOnOneBike);
        out << "<tr><td>" << ageClass.ak << "</td><td>" << html(ageClass.nameM) << "</td><td>"
            << html(ageClass.nameW) << "</td><td>" << ageText(ageClass.minAge, ageClass.maxAge) << "</td><td>"
            << (allowances.isEmpty() ? QStringLiteral("–") : allowances.join(QStringLiteral("<br>"))) << "</td><td>"
            << count << "</td>";
        if (diszi == 2)
            out << "<td>" << minOnOneBike << " – " << maxOnOneBike << "</td>";
        out << "</tr>\n";
    }
    out << "</table>\n";
}

void writeLimits(HtmlText& out, ReglementDB& rules, int diszi)
{
    QList<int> turns;
    // The call fills the list and returns how many of its entries are allowed; with a limit of 0
    // the whole line is left out below. The separate exercises work the same way.
    const int allowedTurns = rules.getTurnsOnSpotList(turns, diszi);
    QList<FigureCode> singles;
    const int allowedSingles = rules.getSeparateList(singles, diszi);
    QStringList singleCodes;
    for (const FigureCode& code : qAsConst(singles))
        singleCodes << code.text();
    out << "<h3>Weitere Regeln</h3>\n<ul>\n";
    if (allowedTurns > 0)
        out << "<li>Standdrehungen (" << numberList(turns) << "): höchstens " << allowedTurns << "</li>\n";
    if (allowedSingles > 0)
        out << "<li>Einzel-Übungen (" << html(singleCodes.join(QStringLiteral(", "))) << "): höchstens "
            << allowedSingles << "</li>\n";
    QList<RestrictedPassage> passages;
    rules.getRestrictedPassagesList(passages, diszi);
    for (const RestrictedPassage& passage : qAsConst(passages)) {
        // The link target is the anchor that writeExercises sets from the same code.text(); if one
        // side changes its form, the links lead nowhere.
        out << "<li>Folgeübung: nach <a href=\"#" << passage.code.text() << "\">" << passage.code.text()
            << "</a> muss eine dieser Übungen folgen: " << numberList(passage.followers) << "</li>\n";
    }
    // These sentences and their exercise numbers are fixed here and not read from the database, so
    // a change in the script does not reach them.
    if (diszi == 1)
        out << "<li>Schlussübung: nach 1301 folgt keine Übung mehr</li>\n";
    else if (diszi == 2)
        out << "<li>Übungen bis 2260 auf zwei Rädern, ab 2261 auf einem Rad; die beiden Teile folgen "
               "aufeinander; Schlussübung 2250</li>\n";
    out << "</ul>\n";
}

void writeExercises(HtmlText& out, ReglementDB& rules, int diszi)
{
    UebungFilter filter;
    filter.discipline = diszi;
    QList<Uebung> exercises;
    rules.getUebungen(exercises, &filter);
    out << "<h3>Übungen</h3>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n"
        << "<tr><th>Nr</th><th>Übung</th><th>Punkte</th><th>taktisch</th></tr>\n";
    for (const Uebung& exercise : qAsConst(exercises)) {
        // A fresh entry for each exercise, so that no values of the one before can carry over.
        TaktischEntry tactical;
        rules.getTaktisch(tactical, exercise.code);
        QStringList values;
        // The value at index i belongs to the count anzahl + i and is held in hundredths: anzahl 5
        // with the values 120 and 90 gives "5: 1,20, 6: 0,90". The exercise's own points are
        // printed undivided.
        for (int i = 0; i < tactical.ziffern.size(); ++i)
            values << QStringLiteral("%1: %2").arg(tactical.anzahl + i).arg(pointsText(tactical.ziffern.at(i) / 100.0));
        out << "<tr><td><a name=\"" << exercise.code.text() << "\"></a>" << exercise.code.text() << "</td><td>"
            << html(exercise.text) << "</td><td align=\"right\">" << pointsText(exercise.points) << "</td><td>"
            << values.join(QStringLiteral(", ")) << "</td></tr>\n";
    }
    out << "</table>\n";
}

// The rules text: what the rules database holds, discipline by discipline.
QByteArray rulesText(ReglementDB& rules)
{
    HtmlText out;
    const QList<JorvDBString> disciplines = rules.getDisziplinen();
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Reglement (Beispiel)</title></head>"
           "<body>\n<h1>Reglement – Beispiel</h1>\n"
           "<p><b>Dies ist ein Beispiel-Reglement, das für dieses Projekt erfunden wurde: zum Ausprobieren und "
           "Testen des Programms. Es ist nicht das Reglement des Verbands.</b> Übungen, Texte, Punkte, Grenzen "
           "und Altersklassen sind erfundene Beispiele.</p>\n<p>Stand: "
        << html(rules.versionText()) << "</p>\n<p>";
    QStringList links;
    for (const JorvDBString& discipline : disciplines)
        links << QStringLiteral("<a href=\"#diszi%1\">%2</a>").arg(discipline.id).arg(html(discipline.text));
    out << links.join(QStringLiteral(" | ")) << "</p>\n";
    for (const JorvDBString& discipline : disciplines) {
        out << "<h2><a name=\"diszi" << discipline.id << "\"></a>" << html(discipline.text) << "</h2>\n";
        writeAgeClasses(out, rules, discipline.id);
        writeLimits(out, rules, discipline.id);
        writeExercises(out, rules, discipline.id);
    }
    out << "</body></html>\n";
    return out.text.toUtf8();
}

// The rules database made from the script at path (a new file).
bool makeDatabase(const QString& path, const QByteArray& script, int year)
{
    // Removes what an interrupted run may have left, so that the script starts on a new file.
    QFile::remove(path);
    JorvDB db;
    if (!db.open(path, false)) {
        fail(QStringLiteral("%1: %2").arg(path, db.lastError));
        return false;
    }
    const QByteArray version = QDate(year, 1, 1).toString(QStringLiteral("dd.MM.yyyy")).toLatin1();
    // The chain stops at the first step that fails, so no later step runs on a half-made database.
    if (!db.exec(script.constData()) || !db.setMagic(REGLEMENT_DB_MAGIC) || !db.setVersion(version.constData())) {
        fail(QStringLiteral("%1: %2").arg(path, db.lastError));
        return false;
    }
    // Closed here because main opens the same file again through an object of its own.
    db.close();
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // The database's own traces stay out of the build's output.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Debug and info messages are dropped; warnings and worse go to standard error.
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "makereglement: %s\n", qPrintable(message));
    });
    const QStringList arguments = application.arguments();
    // Starts true because toInt, which sets it, is called only when a year is given. The program
    // name counts as an argument, so 3 arguments mean no year and 4 mean one.
    bool yearGiven = true;
    const int year = arguments.size() > 3 ? arguments.at(3).toInt(&yearGiven) : QDate::currentDate().year();
    if (arguments.size() < 3 || arguments.size() > 4 || !yearGiven || year < 2008 || year > 9999) {
        fail(QStringLiteral("usage: makereglement <Reglement.sql> <language folder> [year]"));
        return 1;
    }
    QFile source(arguments.at(1));
    // Scripts over 4 MiB are refused before anything is read into memory.
    if (!source.open(QIODevice::ReadOnly) || source.size() > 4 * 1024 * 1024) {
        fail(QStringLiteral("%1: cannot be read").arg(arguments.at(1)));
        return 1;
    }
    const QByteArray script = source.readAll();
    // The script's hash and the year form one key, so a change in either makes it differ. Without
    // a year argument, the first build in a new year therefore makes the files anew.
    const QString key = QString::fromLatin1(QCryptographicHash::hash(script, QCryptographicHash::Sha1).toHex())
                        + QLatin1Char('-') + QString::number(year);

    const QDir folder(arguments.at(2));
    if (!QDir().mkpath(folder.path())) {
        fail(QStringLiteral("%1: cannot be made").arg(folder.path()));
        return 1;
    }
    const QString markerPath = folder.filePath(QLatin1String(markerName));
    const QMap<QString, QString> marker = readMarker(markerPath);
    // Built up from nothing rather than copied from the old marker: a file that turns out to be
    // someone else's loses its entry and stays foreign in later runs.
    QMap<QString, QString> made;
    made.insert(QLatin1String(sourceKey), key);

    // Each of the two files: made anew, kept as made before, or someone
    // else's and kept.
    const QString names[] = { QLatin1String(databaseName), QLatin1String(textName) };
    bool renew[2] = { false, false };
    bool anything = false;
    for (int i = 0; i < 2; ++i) {
        const QString path = folder.filePath(names[i]);
        if (QFileInfo::exists(path)) {
            const QString hash = fileHash(path);
            // A file is ours only if its hash is the one noted, so a generated file edited by hand
            // counts as the user's from then on. The test for an empty hash is needed because a
            // missing entry also yields an empty string, which would otherwise match an unreadable
            // file.
            if (hash.isEmpty() || marker.value(names[i]) != hash) {
                printf("makereglement: %s was not made by the build; it stays as it is\n", qPrintable(path));
                continue;
            }
            if (marker.value(QLatin1String(sourceKey)) == key) {
                made.insert(names[i], hash);
                continue;
            }
        }
        // Reached when the file is missing, or is ours but made from another script or year.
        renew[i] = true;
        anything = true;
    }
    // With nothing to make, the marker is rewritten only if its entries changed, for example when
    // a file has become the user's.
    if (!anything)
        return made == marker || writeMarker(markerPath, made) ? 0 : 1;

    // The database is built even when only the text is to be renewed, since the text is read from
    // it. Beside a user's own database, the text thus still describes the script's rules. Being in
    // the same folder, the file can simply be renamed into place.
    const QString newDatabase = folder.filePath(QStringLiteral(".Reglement.ldb.new"));
    QByteArray text;
    {
        ReglementDB rules;
        if (!makeDatabase(newDatabase, script, year) || !rules.open(newDatabase, true)) {
            // When makeDatabase fails it has printed its own message and rules was never opened;
            // this one is for a failure to open the finished file.
            if (!rules.lastError.isEmpty())
                fail(QStringLiteral("%1: %2").arg(newDatabase, rules.lastError));
            rules.close();
            QFile::remove(newDatabase);
            return 1;
        }
        text = rulesText(rules);
    }
    if (renew[1]) {
        QSaveFile file(folder.filePath(names[1]));
        // Until commit() succeeds the old text stays as it was, so a short write does not damage
        // it.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
            fail(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
            return 1;
        }
        made.insert(names[1], fileHash(folder.filePath(names[1])));
    }
    if (renew[0]) {
        const QString path = folder.filePath(names[0]);
        // QFile::rename does not replace an existing file, so the old database has to go first.
        // The loop above has made sure that it is our own.
        QFile::remove(path);
        if (!QFile::rename(newDatabase, path)) {
            fail(QStringLiteral("%1: cannot be written").arg(path));
            return 1;
        }
        made.insert(names[0], fileHash(path));
    }
    // Clears the new database when only the text was renewed; after a rename there is nothing left
    // under this name.
    QFile::remove(newDatabase);
    // Written last, because the hashes in it are those of the files already in place.
    return writeMarker(markerPath, made) ? 0 : 1;
}
