#include "languageregistry.h"

#include "helpers.h"
#include "jorvdb.h"
#include "jorvprops.h"
#include "programfolder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QSettings>

#include <algorithm>

namespace {

const char* const languageKey = "LANGUAGE";
const char* const fbsLanguageKey = "FBS_LANGUAGE";
const int maxNameBytes = 15;

// A file of a language folder, found beside the program or in the working
// folder (see programfolder.h).
QString inFolder(const QString& folder, const QString& file)
{
    return languagePath(folder + QLatin1Char('/') + file);
}

QString inFolder(const QDir& base, const QString& folder, const QString& file)
{
    return base.filePath(folder + QLatin1Char('/') + file);
}

// The first line of lang.txt, at most 15 bytes. A cut inside a UTF-8
// character is moved back to the character's start, so a long UTF-8 name is
// not taken for ISO-8859-1.
QString readLanguageName(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    char line[maxNameBytes + 1] = {};
    const qint64 n = file.readLine(line, sizeof(line));
    // The byte after a full-length line tells whether the cut split a character.
    const QByteArray next = n == maxNameBytes ? file.peek(1) : QByteArray();
    file.close();
    if (n <= 0)
        return QString();
    const QByteArray bytes(line, int(n));
    const int cut = utf8CutLength(bytes + next, bytes.size());
    if (cut < bytes.size()) {
        const QByteArray head = bytes.left(cut);
        if (QString::fromUtf8(head).toUtf8() == head)
            return QString::fromUtf8(head).simplified();
    }
    return fromText(bytes.constData(), bytes.size()).simplified();
}

QString languageOfNation(const QString& nation)
{
    static const struct
    {
        const char* nations;
        const char* folder;
    } table[] = {
        { "GER SUI AUT ITA LIE LUX", "DE" },
        { "FRA", "FR" },
        { "HUN SVK UKR", "HU" },
        { "CZE", "CZ" },
        { "CAN GBR JPN MAC MAS", "GB" },
        { "HKG", "HKG" },
        { "ESP PER", "ES" },
    };
    const QString code = nation.toUpper();
    if (code.size() != 3)
        return QString();
    for (const auto& row : table) {
        if (QString::fromLatin1(row.nations).split(QLatin1Char(' ')).contains(code))
            return QString::fromLatin1(row.folder);
    }
    return QString();
}

} // namespace

LanguageRegistry* LanguageRegistry::instance()
{
    static LanguageRegistry* registry = new LanguageRegistry();
    return registry;
}

LanguageRegistry::LanguageRegistry()
{
    scan();
}

void LanguageRegistry::scan()
{
    QDir base(languageBaseFolder());
    QStringList folders = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(folders.begin(), folders.end());
    const bool haveGui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    for (const QString& folder : folders) {
        LanguageEntry entry;
        entry.folder = folder;
        entry.hasReglement = QFile::exists(inFolder(base, folder, QStringLiteral("Reglement.ldb")));
        const QString langPath = inFolder(base, folder, QStringLiteral("lang.txt"));
        const bool hasLangText = QFile::exists(langPath);
        entry.name = hasLangText ? readLanguageName(langPath) : folder;
        bool flagLoaded = false;
        const QString flagPath = inFolder(base, folder, QStringLiteral("flag.png"));
        if (QFile::exists(flagPath)) {
            // Pixmaps need the GUI application; without one the flag stays
            // null but still tells that the folder is a language.
            const QImage image(flagPath);
            flagLoaded = !image.isNull();
            if (flagLoaded && haveGui)
                entry.flag = QPixmap::fromImage(image);
        }
        entry.hasTranslation = folder == QLatin1String("DE")
                               || QFile::exists(inFolder(base, folder, QStringLiteral("Kavo.qm")));
        if (hasLangText || entry.hasReglement || flagLoaded)
            entries.append(entry);
    }
}

const LanguageEntry* LanguageRegistry::find(const QString& code)
{
    LanguageRegistry* self = instance();
    if (code.isEmpty())
        return &self->noLanguage;
    const QString folder = code.toUpper();
    for (const LanguageEntry& entry : qAsConst(self->entries)) {
        if (entry.folder == folder)
            return &entry;
    }
    return &self->noLanguage;
}

const LanguageEntry* LanguageRegistry::forNation(const QString& nation)
{
    return find(languageOfNation(nation));
}

QList<LanguageEntry> LanguageRegistry::languages(bool withReglementOnly)
{
    LanguageRegistry* self = instance();
    if (!withReglementOnly)
        return self->entries;
    QList<LanguageEntry> result;
    for (const LanguageEntry& entry : qAsConst(self->entries)) {
        if (entry.hasReglement)
            result.append(entry);
    }
    return result;
}

const LanguageEntry* LanguageRegistry::current()
{
    return &instance()->currentEntry;
}

const LanguageEntry* LanguageRegistry::setLanguage(const QString& code, const QString& fbsLanguage)
{
    LanguageRegistry* self = instance();
    // What this call decides takes the place of a read still waiting.
    QObject::disconnect(self->readAgain);
    LanguageEntry entry = *find(code);
    entry.fbsLanguage = fbsLanguage;

    if (!code.isEmpty()) {
        QSettings settings;
        settings.setValue(QLatin1String(languageKey), code);
        JorvProps::setString(languageKey, code);
        JorvProps::setString(fbsLanguageKey, fbsLanguage);
        return self->install(entry);
    }

    JorvDB* db = JorvProps::database();
    QString stored;
    bool found = false;
    QString fallback;
    bool fallbackFound = false;
    if (db && db->isOpen()) {
        const FileRead read = db->read([&] {
            return JorvProps::lookUp(languageKey, stored, found)
                   && JorvProps::lookUp(fbsLanguageKey, fallback, fallbackFound);
        });
        if (!read.read()) {
            // What the file holds is not known: no default stands in for
            // it. The language in force stays until the file tells.
            qWarning("LanguageRegistry::setLanguage() the stored language not read: %s", qPrintable(read.reason));
            if (read.held()) {
                self->readAgain = QObject::connect(db, &JorvDB::freeAgain, db,
                                                   [] { setLanguage(QString(), QString()); });
            }
            return &self->currentEntry;
        }
    }
    if (!found) {
        QSettings settings;
        stored = settings.value(QLatin1String(languageKey)).toString();
    }
    entry = *find(stored);
    entry.fbsLanguage = fallbackFound ? fallback : QStringLiteral("de");
    if (entry.folder.isEmpty()) {
        // Nothing to switch to: the language of the start stays in force,
        // so its texts and rules stand while the user is asked.
        self->notChosen = entry;
        return &self->notChosen;
    }
    return self->install(entry);
}

const LanguageEntry* LanguageRegistry::setStartLanguage(const QSettings& userSettings)
{
    LanguageRegistry* self = instance();
    const LanguageEntry* entry = find(userSettings.value(QLatin1String(languageKey)).toString());
    if (entry->folder.isEmpty()) {
        // The system's language by its code, else by its country's (the
        // folders of some languages are named after a country).
        const QStringList system = QLocale().name().split(QLatin1Char('_'));
        for (const QString& code : system) {
            entry = find(code);
            if (!entry->folder.isEmpty())
                break;
        }
    }
    if (entry->folder.isEmpty())
        entry = find(QStringLiteral("DE"));
    LanguageEntry start = *entry;
    start.fbsLanguage = QStringLiteral("de");
    return self->install(start);
}

const LanguageEntry* LanguageRegistry::install(const LanguageEntry& entry)
{
    const bool changed = entry.folder != currentEntry.folder || entry.fbsLanguage != currentEntry.fbsLanguage;
    currentEntry = entry;
    if (changed) {
        QCoreApplication::removeTranslator(&qtTranslator);
        QCoreApplication::removeTranslator(&programTranslator);
        const QString& folder = entry.folder;
        // Without a language folder nothing is installed: the texts stay German.
        if (!folder.isEmpty()) {
            if (qtTranslator.load(inFolder(folder, QStringLiteral("qtbase.qm"))))
                QCoreApplication::installTranslator(&qtTranslator);
            if (folder != QLatin1String("DE")) {
                const QString file = entry.hasTranslation
                    ? QStringLiteral("Kavo.qm")
                    : QStringLiteral("Kavo_%1.qm").arg(entry.fbsLanguage.toLower());
                // Installed even when the file is missing: the emptied
                // translator then leaves the texts untranslated.
                if (!programTranslator.load(inFolder(folder, file)))
                    qDebug("LanguageRegistry::setLanguage() no translation %s", qPrintable(inFolder(folder, file)));
                QCoreApplication::installTranslator(&programTranslator);
            }
        }
    }
    return &currentEntry;
}
