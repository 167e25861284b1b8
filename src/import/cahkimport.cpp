/*
 * Reads an entry workbook sheet by sheet into clubs, persons and starters. The constructor refuses
 * a file without a 'figure' sheet and settles from the first sheet's top left cell which of two
 * cell layouts applies. The cell helpers read whichever sheet was selected last, so the reading
 * loops select a sheet before they call them. Sheets are tied to clubs and persons by reading
 * these again and looking them up, so readVereine() has to run first, then readSportler(), then
 * readStarter(). A null reader marks a refused workbook, with the reason in errorText.
 */
#include "cahkimport.h"

#include "core/helpers.h"
#include "core/usermessages.h"
#include "documents/excelreader.h"
#include "model/competition.h"

#include <QDate>
#include <QDateTime>
#include <QMessageBox>
#include <QtDebug>

namespace {

const int firstAthleteRow = 2;
const int lastAthleteRow = 7;
// Both the number of rows read and the bound of the positions in them, which run from 1 to 30.
const int exerciseRows = 30;

// Any name containing the word is left out here, while the constructor asks for a sheet named
// exactly so, apart from case.
bool isEntrySheet(const QString& name)
{
    return !name.contains(QLatin1String("figure"), Qt::CaseInsensitive);
}

// The leading integer of a text as atoi reads it.
int leadingInt(const QString& text)
{
    // Text after the digits is ignored, so "2020b" gives 2020; a text without leading digits gives
    // 0.
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        // Stopping here keeps the value within int: at most 100000000 goes into another round,
        // which gives at most 1000000009.
        if (value > 100000000)
            break;
    }
    return int(negative ? -value : value);
}

// Never below 2017: an empty marker, "2015" or a text without a number all give 2017, "2020b"
// gives 2020.
int rulesYear(const QString& marker)
{
    if (marker.isEmpty())
        return 2017;
    return std::max(leadingInt(marker), 2017);
}

QString textOf(const QVariant& value)
{
    return value.isValid() ? value.toString() : QString();
}

// A question mark counts as a character outside Latin-1 too.
bool isDropped(QChar c)
{
    return c.unicode() > 0xFF || c == QLatin1Char('?');
}

} // namespace

// Splits a name into surname and given names by its first word, counting per word the characters
// that isDropped() names. "Muster Anna Maria" becomes the surname "Muster" and the given names
// "Anna Maria"; a single word leaves the given name empty.
void setNameSurnameFirst(Person& person, const QString& text)
{
    const QString simplified = text.simplified();
    QStringList kept;
    bool mixed = false;
    for (const QString& word : simplified.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int dropped = int(std::count_if(word.begin(), word.end(), isDropped));
        // A word dropped as a whole meets neither branch and just disappears. In "Dvořák" one
        // character of six is dropped, which sets mixed.
        if (dropped == 0)
            kept << word;
        else if (dropped < word.size())
            mixed = true;
    }
    if (kept.isEmpty() && !mixed) {
        // Nothing of the name is left in Latin-1.
        person.setNachname(simplified);
        person.setVorname(QStringLiteral("..."));
        return;
    }
    if (mixed) {
        // A letter outside Latin-1 inside a word: the name as a whole.
        person.setName(simplified);
        return;
    }
    // Words in other scripts dropped whole (a name beside its spelling in
    // another script): the rest, surname first.
    person.setNachname(kept.takeFirst());
    person.setVorname(kept.join(QLatin1Char(' ')));
}

CahkImport::CahkImport(const QString& fileName) : MeldeImporter(fileName)
{
    QString refusal;
    reader.reset(ExcelReader::create(fileName, &refusal));
    if (!reader) {
        errorText = refusal.isEmpty() ? tr("falsches Dateiformat - das ist keine CAHK Datei.") : refusal;
        return;
    }
    // Every sheet is read here, once: a sheet past the bounds refuses the
    // whole workbook before any of it is imported.
    for (int i = 0; i < reader->sheetCount(); ++i) {
        // A sheet that can't be selected but brings no refusal is passed over; only a refusal
        // rejects the file.
        if (!reader->selectSheet(i) && !reader->refusal().isEmpty()) {
            // The text is fetched before the reset, which destroys the reader it comes from.
            errorText = reader->refusal();
            reader.reset();
            return;
        }
    }
    if (!reader->sheetNames().contains(QStringLiteral("figure"), Qt::CaseInsensitive)) {
        errorText = tr("'Figure' sheet nicht gefunden - das ist keine CAHK Datei.");
        reader.reset();
        return;
    }
    reader->selectSheet(0);
    const QString marker = text(0, 0);
    // "2020b" and years from 2021 on mean the newer layout; a plain "2020" stays with the older
    // one.
    newerLayout = marker.compare(QLatin1String("2020b"), Qt::CaseInsensitive) == 0 || leadingInt(marker) > 2020;
}

CahkImport::~CahkImport() = default;

QVariant CahkImport::value(int row, int column) const
{
    return reader ? reader->cell(row, column) : QVariant();
}

QString CahkImport::text(int row, int column) const
{
    return textOf(value(row, column));
}

// The datum is the index into the table, so the order of its rows must match the values of the
// enum. In the older layout an empty cell in column 5 gives way to column 6 of the same row: the
// first datum is looked for at row 7, column 5, then at row 7, column 6.
QVariant CahkImport::headerValue(Datum datum) const
{
    struct Cells
    {
        int newerRow, olderRow, olderColumn;  // the newer layout's column is 6
    };
    static const Cells cells[] = {{1, 7, 5}, {3, 3, 6}, {4, 3, 5}, {6, 5, 5}, {7, 6, 5}};
    const Cells& c = cells[datum];
    if (newerLayout)
        return value(c.newerRow, 6);
    QVariant v = value(c.olderRow, c.olderColumn);
    if (c.olderColumn == 5 && textOf(v).isEmpty())
        v = value(c.olderRow, 6);
    return v;
}

// Fallback for forms whose cells have moved: finds the first cell beginning with the label, in
// rows 0 to 10 and columns 5 to 24, and takes the next filled cell to its right, up to column 26.
// The label is a mere beginning of a word, so that longer wordings match too. An invalid value
// means nothing was found.
QVariant CahkImport::findLabelValue(const QString& label) const
{
    for (int row = 0; row <= 10; ++row) {
        for (int column = 5; column <= 24; ++column) {
            if (!text(row, column).startsWith(label, Qt::CaseInsensitive))
                continue;
            for (int right = column + 1; right <= 26; ++right) {
                const QVariant v = value(row, right);
                if (!textOf(v).isEmpty())
                    return v;
            }
            break;  // no value after the label: on with the next row
        }
    }
    return QVariant();
}

// Leaves the first sheet selected, which later reads of cells then refer to.
int CahkImport::getReglement()
{
    if (!reader)
        return 0;
    reader->selectSheet(0);
    return rulesYear(text(0, 0));
}

// Selects no sheet itself, so it reads the one selected last; right after the constructor or
// getReglement() that is the first. The result tells whether any cell with content was found.
bool CahkImport::ImportWettbewerb(Competition& competition)
{
    if (!reader)
        return false;
    bool found = false;
    QVariant organiser = headerValue(Organiser);
    if (textOf(organiser).isEmpty())
        organiser = findLabelValue(QStringLiteral("Organi"));
    if (!textOf(organiser).isEmpty()) {
        competition.Veranstalter = textOf(organiser);
        found = true;
    }
    QVariant date = headerValue(CompetitionDate);
    if (textOf(date).isEmpty())
        date = findLabelValue(QStringLiteral("Competi"));
    if (!textOf(date).isEmpty()) {
        // Text has to be an ISO date such as 2021-05-30. Other text, or a cell of another type
        // such as a plain number, sets a null date.
        switch (date.userType()) {
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            competition.date = date.toDate();
            break;
        case QMetaType::QString:
            competition.date = QDate::fromString(date.toString(), Qt::ISODate);
            break;
        default:
            competition.date = QDate();
            break;
        }
        found = true;
    }
    // Only the newer layout has the name here; in the older one this cell is the fallback place of
    // a header value.
    if (newerLayout) {
        const QString name = text(5, 6);
        if (!name.isEmpty()) {
            competition.Name = name;
            found = true;
        }
    }
    return found;
}

QString CahkImport::federationText() const
{
    QString federation = text(3, 6);
    // One or two characters don't count as a federation; the label search then decides alone, even
    // when it finds nothing.
    if (federation.size() <= 2)
        federation = textOf(findLabelValue(QStringLiteral("Federa")));
    return federation;
}

// True only when a club name was found, though the federation is filled in either way. Only a text
// of exactly three characters, such as "GER", also becomes the nation.
bool CahkImport::readSheetVerein(Club& club) const
{
    club.clear();
    QString name = textOf(headerValue(ClubName));
    if (name.isEmpty())
        name = textOf(findLabelValue(QStringLiteral("Club")));
    bool named = false;
    if (!name.isEmpty()) {
        club.setName(name);
        named = true;
    }
    const QString federation = federationText().trimmed();
    if (!federation.isEmpty()) {
        club.Verband = federation;
        if (federation.size() == 3)
            club.Nation = federation;
    }
    return named;
}

bool CahkImport::readSheetDisziplin(ACCompetitorData& entry) const
{
    QString category = textOf(headerValue(Category));
    // A text of up to seven characters is not taken as a category, and the label search replaces
    // it.
    if (category.size() <= 7)
        category = textOf(findLabelValue(QStringLiteral("Disci")));
    if (!category.isEmpty()) {
        classFromText(entry, category);
        if (entry.getAgeClass() == 0)
            entry.setAgeClass(7);
    }
    const QString best = text(2, 6);
    if (!best.isEmpty())
        entry.team.Best = quint16(pointsFromText(best));
    return true;
}

// The result tells whether the row has a name of at least two characters; the callers take the
// first row without one as the end of the sheet's persons. Federation and gender come from the
// sheet's header, so they are the same for its whole team.
bool CahkImport::readSportlerRow(Athlete& athlete, int row) const
{
    athlete.clear();
    const QString licence = text(row, 0);
    if (!licence.isEmpty())
        athlete.uciId.setText(licence);
    const QString name = text(row, 2);
    const bool named = name.size() > 1;
    if (named)
        setNameSurnameFirst(athlete, name);

    const QVariant birth = value(row, 4);
    QDate date;
    if (birth.userType() == QMetaType::QDate || birth.userType() == QMetaType::QDateTime)
        date = birth.toDate();
    // The birth date is tried in three steps: a date cell, then a text that dateFromText()
    // understands, then a bare year. If only the last fits, 1995 is stored as 1 January 1995 with
    // birthDateParts telling that just the year is known.
    if (!date.isValid()) {
        char buffer[64];
        date = dateFromText(toCString(buffer, textOf(birth), sizeof buffer));
    }
    if (!date.isValid()) {
        bool ok = false;
        const int year = birth.toInt(&ok);
        if (ok && year > 1940) {
            date = QDate(year, 1, 1);
            athlete.birthDateParts = DateParts::Year;
        }
    }
    if (date.isValid())
        athlete.birthDate = date;

    const QString federation = federationText();
    if (federation.size() == 3)
        athlete.setNation(federation);
    // A throwaway entry, needed only because the gender is derived from the category text.
    ACCompetitorData scratch;
    readSheetDisziplin(scratch);
    athlete.gender = scratch.getGender();
    return named;
}

bool CahkImport::readSheetUebungen(ACCompetitorData& entry)
{
    // The exercises begin three rows below the "Seq." heading; the default 12 corresponds to a
    // heading in row 9.
    int start = 12;
    for (int row = 0; row <= 11; ++row) {
        if (text(row, 0).startsWith(QLatin1String("Seq."), Qt::CaseInsensitive)) {
            start = row + 3;
            break;
        }
    }
    for (int row = start; row < start + exerciseRows; ++row) {
        const QString position = text(row, 0);
        // Each of the 30 rows needs a position from 1 to 30, even where its code is empty; a
        // missing or other number fails the sheet. The position decides the place, not the row:
        // "5" fills index 4.
        const int index = position.isEmpty() ? -1 : intFromText(position) - 1;
        if (index < 0 || index >= exerciseRows) {
            errorText = tr("ungültige Übungsanzahl");
            return false;
        }
        const QString code = text(row, 1);
        if (code.size() > 4)
            entry.setFigure(index, code.trimmed());  // a refused code leaves the place empty
    }
    return true;
}

// The selection changes even when the result is false. The reader must not be null here.
bool CahkImport::selectEntrySheet(int index)
{
    return reader->selectSheet(index) && isEntrySheet(reader->currentSheetName());
}

// Reads the club of the selected sheet again and looks it up; 0 makes the callers skip the sheet.
int CahkImport::sheetClubId() const
{
    Club club;
    if (!readSheetVerein(club))
        return 0;
    return findVerein(club);
}

bool CahkImport::readVereine()
{
    if (!reader)
        return false;
    // The box shows its text as rich text: a sheet's name escaped, and cut
    // after as many characters as a name may have.
    const auto warn = [](const QString& text) {
        UserPrompt prompt;
        prompt.title = tr("CAHK import");
        prompt.text = QStringLiteral("<html>") + text + QStringLiteral("</html>");
        prompt.icon = QMessageBox::Information;
        prompt.buttons = QMessageBox::Ok;
        prompt.defaultButton = QMessageBox::Ok;
        askUser(prompt);
    };
    int unusable = 0;
    int entrySheets = 0;
    for (int i = 0; i < reader->sheetCount(); ++i) {
        if (!selectEntrySheet(i))
            continue;
        ++entrySheets;
        Club club;
        if (readSheetVerein(club) && addVerein(club))
            continue;
        errorText = tr("Zuordnung des Vereins fehlgeschlagen.");
        // Sheets are counted only while warnings are on, so the closing box below stays away as
        // well when they are off. The message is escaped before the name goes in, because the name
        // is already HTML and its markup would otherwise show as text.
        if (sheetWarnings && ++unusable <= maxSheetWarnings)
            warn(tr("invalid/empty sheet '%1' ignored!")
                     .toHtmlEscaped()
                     .arg(isolatedNameHtml(reader->currentSheetName())));
    }
    if (sheetWarnings && unusable > maxSheetWarnings)
        warn(tr("%1 more invalid/empty sheets ignored!").toHtmlEscaped().arg(unusable - maxSheetWarnings));
    // The boxes appear on the first run only; reading the clubs again stays silent.
    sheetWarnings = false;
    // The form without a sheet of an entry: what was looked for.
    if (entrySheets == 0)
        errorText = tr("Keine Meldung gefunden - die Datei hat neben dem Blatt 'figure' kein Blatt einer Meldung.");
    return !vereine.isEmpty();
}

bool CahkImport::readSportler()
{
    if (!reader)
        return false;
    // Sheets without a known club are skipped, but a person that can't be added ends the reading
    // of the whole workbook.
    for (int i = 0; i < reader->sheetCount(); ++i) {
        const int clubId = selectEntrySheet(i) ? sheetClubId() : 0;
        if (clubId == 0)
            continue;
        for (int row = firstAthleteRow; row <= lastAthleteRow; ++row) {
            Athlete athlete;
            if (!readSportlerRow(athlete, row))
                break;
            athlete.Verein = clubId;
            if (!addSportler(athlete)) {
                errorText = tr("Zuordnung der Sportler fehlgeschlagen.");
                return false;
            }
        }
    }
    return !sportler.isEmpty();
}

bool CahkImport::readStarter()
{
    if (!reader)
        return false;
    // Advances only after an entry was merged, so skipped sheets leave no gap in the numbers.
    int number = 1;
    for (int i = 0; i < reader->sheetCount(); ++i) {
        const int clubId = selectEntrySheet(i) ? sheetClubId() : 0;
        if (clubId == 0)
            continue;
        ACCompetitorData entry;
        entry.clear();
        entry.Verein = clubId;
        entry.ID = number;
        readSheetDisziplin(entry);
        int athletes = 0;
        // Walks the same rows with the same stopping rule as readSportler(), so that each person
        // read here has been added there.
        for (int row = firstAthleteRow; row <= lastAthleteRow; ++row) {
            Athlete athlete;
            if (!readSportlerRow(athlete, row))
                break;
            athlete.Verein = clubId;
            athlete.gender = entry.getGender();
            const int id = findSportler(athlete);
            if (id == 0) {
                qWarning().noquote() << "inv. sportler '" + athlete.displayName() + "' Id=" << athlete.ID
                                     << "VereinID=" << athlete.Verein;
                errorText = tr("invalid Sporter reference");
                return false;
            }
            entry.setAthlete(athletes++, id);
        }
        // The exercises are read before merging, so an entry with an invalid exercise list is not
        // merged and ends the reading.
        if (!readSheetUebungen(entry) || !mergeCompetitor(entry))
            return false;
        ++number;
    }
    return !starter.isEmpty();
}
