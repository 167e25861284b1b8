#include "core/basetext.h"
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "core/languageregistry.h"
#include "lockholder.h"
#include "testsupport.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>
#include "testmain.h"

namespace tst_languageregistry {

namespace {

struct Translation
{
    const char* context;
    const char* source;
    const char* translation;
};

QString xmlEscaped(const char* text)
{
    return QString::fromUtf8(text).toHtmlEscaped();
}

// Writes a small .ts file and compiles it with lrelease into qmPath.
bool makeQm(const QString& qmPath, const QList<Translation>& messages)
{
    const QString tsPath = qmPath + QStringLiteral(".ts");
    QFile ts(tsPath);
    if (!ts.open(QIODevice::WriteOnly))
        return false;
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\">\n");
    for (const Translation& m : messages) {
        xml += QStringLiteral("<context><name>%1</name><message><source>%2</source>"
                              "<translation>%3</translation></message></context>\n")
                   .arg(xmlEscaped(m.context), xmlEscaped(m.source), xmlEscaped(m.translation));
    }
    xml += QStringLiteral("</TS>\n");
    ts.write(xml.toUtf8());
    ts.close();
    QProcess lrelease;
    lrelease.start(QStringLiteral("/usr/lib/qt5/bin/lrelease"),
                   { QStringLiteral("-silent"), tsPath, QStringLiteral("-qm"), qmPath });
    const bool ok = lrelease.waitForFinished(60000) && lrelease.exitStatus() == QProcess::NormalExit
                    && lrelease.exitCode() == 0 && QFile::exists(qmPath);
    QFile::remove(tsPath);
    return ok;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writeFlag(const QString& path)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image.save(path, "PNG");
}

// Counts the language-change events that installing and removing
// translators send to the application.
class LanguageChangeCounter : public QObject
{
public:
    LanguageChangeCounter() { qApp->installEventFilter(this); }
    ~LanguageChangeCounter() override { qApp->removeEventFilter(this); }
    int take()
    {
        const int n = count;
        count = 0;
        return n;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::LanguageChange)
            ++count;
        return false;
    }

private:
    int count = 0;
};

QStringList folders(const QList<LanguageEntry>& entries)
{
    QStringList result;
    for (const LanguageEntry& entry : entries)
        result << entry.folder;
    return result;
}

} // namespace

class TestLanguageRegistry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void scanListsLanguageFolders();
    void languageNames();
    void find_data();
    void find();
    void forNation_data();
    void forNation();
    void setLanguageSwitchesTranslators();
    void setLanguageTakesStoredChoice();
    void startLanguage_data();
    void startLanguage();
    void startLanguageStaysUntilChosen_data();
    void startLanguageStaysUntilChosen();
    void storedChoiceOfAHeldFile_data();
    void storedChoiceOfAHeldFile();
    void cleanupTestCase();

private:
    QString langRoot;
    JorvDB db;
};

void TestLanguageRegistry::initTestCase()
{
    // Settings of this test only, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, testWorkDir() + QStringLiteral("/settings"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, testWorkDir() + QStringLiteral("/settings"));
    QCoreApplication::setOrganizationName(QStringLiteral("Kavo_Velto"));
    QCoreApplication::setApplicationName(QStringLiteral("LanguageTest"));
    QVERIFY(!QSettings().contains(QStringLiteral("LANGUAGE")));

    // The program's working folder: one folder per language. Its parent is
    // the test's own folder, which holds no language files.
    langRoot = testWorkDir() + QStringLiteral("/program");
    QDir root(testWorkDir());
    for (const char* folder : { "DE", "ES", "FR", "GB", "HU", "X", "de", "empty" })
        QVERIFY(root.mkpath(QStringLiteral("program/") + QLatin1String(folder)));
    const QString p = langRoot + QLatin1Char('/');

    QVERIFY(writeFile(p + "DE/lang.txt", "Deutsch\n"));
    QVERIFY(makeQm(p + "DE/qtbase.qm", { { "QPlatformTheme", "Save", "Speichern" } }));
    QVERIFY(writeFile(p + "ES/lang.txt", "  Espa\xf1ol  \r\n"));        // ISO-8859-1
    QVERIFY(writeFlag(p + "FR/flag.png"));
    QVERIFY(writeFile(p + "GB/lang.txt", "English\nsecond line\n"));
    QVERIFY(writeFile(p + "GB/Reglement.ldb", ""));
    QVERIFY(writeFlag(p + "GB/flag.png"));
    QVERIFY(makeQm(p + "GB/qtbase.qm", { { "QPlatformTheme", "Save", "Save (GB)" } }));
    QVERIFY(makeQm(p + "GB/Kavo.qm", { { "AddressDB", "Vorname:", "First name:" },
                                        { "Wertungsbogen", "Lfd.\nNr.", "No." },
                                        { "JorvBaseText", "Prüfen", "Check" },
                                        { "JorvBaseText", "DE", "GB" } }));
    QVERIFY(writeFile(p + "HU/lang.txt", "Magyar nyelv (Ungarisch)\n"));
    QVERIFY(writeFile(p + "HU/Reglement.ldb", ""));
    QVERIFY(makeQm(p + "HU/Kavo_gb.qm", { { "AddressDB", "Vorname:", "Utonev (gb)" } }));
    QVERIFY(makeQm(p + "HU/Kavo_de.qm", { { "AddressDB", "Vorname:", "Utonev (de)" } }));
    QVERIFY(writeFile(p + "X/flag.png", "this is no image"));
    QVERIFY(writeFile(p + "de/lang.txt", "Ελληνικά\n"));                 // 16 bytes

    QVERIFY(QDir::setCurrent(langRoot));
}

void TestLanguageRegistry::scanListsLanguageFolders()
{
    const QList<LanguageEntry> all = LanguageRegistry::languages(false);
    // X (a broken flag only) and the empty folder are no languages; the
    // order is the case-sensitive order of the folder names.
    QCOMPARE(folders(all), QStringList({ "DE", "ES", "FR", "GB", "HU", "de" }));
    QCOMPARE(folders(LanguageRegistry::languages(true)), QStringList({ "GB", "HU" }));

    const LanguageEntry* de = LanguageRegistry::find(QStringLiteral("DE"));
    QVERIFY(de->hasTranslation);
    QVERIFY(!de->hasReglement);
    QVERIFY(de->flag.isNull());
    QVERIFY(de->fbsLanguage.isEmpty());

    const LanguageEntry* fr = LanguageRegistry::find(QStringLiteral("FR"));
    QCOMPARE(fr->name, QStringLiteral("FR"));
    QVERIFY(!fr->flag.isNull());
    QCOMPARE(fr->flag.size(), QSize(4, 3));
    QVERIFY(!fr->hasTranslation);
    QVERIFY(!fr->hasReglement);

    const LanguageEntry* gb = LanguageRegistry::find(QStringLiteral("GB"));
    QVERIFY(gb->hasTranslation);
    QVERIFY(gb->hasReglement);
    QVERIFY(!gb->flag.isNull());
    QVERIFY(!LanguageRegistry::find(QStringLiteral("HU"))->hasTranslation);
}

void TestLanguageRegistry::languageNames()
{
    QCOMPARE(LanguageRegistry::find(QStringLiteral("DE"))->name, QStringLiteral("Deutsch"));
    QCOMPARE(LanguageRegistry::find(QStringLiteral("ES"))->name, QString::fromUtf8("Español"));
    QCOMPARE(LanguageRegistry::find(QStringLiteral("GB"))->name, QStringLiteral("English"));
    // Only the first 15 bytes of the first line.
    QCOMPARE(LanguageRegistry::find(QStringLiteral("HU"))->name, QStringLiteral("Magyar nyelv (U"));
    // A cut inside a UTF-8 character keeps the whole characters before it.
    const QList<LanguageEntry> all = LanguageRegistry::languages(false);
    QCOMPARE(all.last().folder, QStringLiteral("de"));
    QCOMPARE(all.last().name, QString::fromUtf8("Ελληνικ"));
}

void TestLanguageRegistry::find_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("folder");
    QTest::newRow("capitals") << "DE" << "DE";
    QTest::newRow("small letters") << "de" << "DE";
    QTest::newRow("mixed") << "gB" << "GB";
    QTest::newRow("broken flag only") << "X" << "";
    QTest::newRow("unknown") << "IT" << "";
    QTest::newRow("empty") << "" << "";
}

void TestLanguageRegistry::find()
{
    QFETCH(QString, code);
    QFETCH(QString, folder);
    const LanguageEntry* entry = LanguageRegistry::find(code);
    QVERIFY(entry);
    QCOMPARE(entry->folder, folder);
    if (folder.isEmpty()) {
        QCOMPARE(entry, &LanguageRegistry::instance()->noLanguage);
        QVERIFY(entry->name.isEmpty());
        QVERIFY(entry->flag.isNull());
        QVERIFY(!entry->hasReglement && !entry->hasTranslation);
    }
}

void TestLanguageRegistry::forNation_data()
{
    QTest::addColumn<QString>("nation");
    QTest::addColumn<QString>("folder");
    QTest::newRow("GER") << "GER" << "DE";
    QTest::newRow("ger") << "ger" << "DE";
    QTest::newRow("SUI") << "SUI" << "DE";
    QTest::newRow("LUX") << "LUX" << "DE";
    QTest::newRow("FRA") << "FRA" << "FR";
    QTest::newRow("GBR") << "GBR" << "GB";
    QTest::newRow("MAS") << "mas" << "GB";
    QTest::newRow("SVK") << "SVK" << "HU";
    QTest::newRow("PER") << "PER" << "ES";
    QTest::newRow("CZE, not installed") << "CZE" << "";
    QTest::newRow("USA") << "USA" << "";
    QTest::newRow("language code") << "DE" << "";
    QTest::newRow("empty") << "" << "";
}

void TestLanguageRegistry::forNation()
{
    QFETCH(QString, nation);
    QFETCH(QString, folder);
    const LanguageEntry* entry = LanguageRegistry::forNation(nation);
    QCOMPARE(entry->folder, folder);
    if (folder.isEmpty())
        QCOMPARE(entry, &LanguageRegistry::instance()->noLanguage);
}

void TestLanguageRegistry::setLanguageSwitchesTranslators()
{
    LanguageChangeCounter changes;
    LanguageRegistry* registry = LanguageRegistry::instance();

    // Nothing stored yet: no language, nothing installed.
    QVERIFY(LanguageRegistry::current()->folder.isEmpty());
    const LanguageEntry* entry = LanguageRegistry::setLanguage(QString(), QString());
    QVERIFY(LanguageRegistry::current()->folder.isEmpty());
    QVERIFY(entry->folder.isEmpty());
    QCOMPARE(entry->fbsLanguage, QStringLiteral("de"));
    QCOMPARE(changes.take(), 0);
    QCOMPARE(baseText(56), QStringLiteral("Vorname:"));

    // A fully translated language: both translation files.
    entry = LanguageRegistry::setLanguage(QStringLiteral("gb"), QStringLiteral("de"));
    QCOMPARE(entry->folder, QStringLiteral("GB"));
    QCOMPARE(entry->name, QStringLiteral("English"));
    QCOMPARE(entry->fbsLanguage, QStringLiteral("de"));
    QVERIFY(!entry->flag.isNull());
    QCOMPARE(changes.take(), 2);
    QCOMPARE(QSettings().value(QStringLiteral("LANGUAGE")).toString(), QStringLiteral("gb"));
    QCOMPARE(baseText(56), QStringLiteral("First name:"));
    QCOMPARE(baseText(17), QStringLiteral("No."));
    QCOMPARE(baseText(82), QStringLiteral("Check"));
    QCOMPARE(baseText(87), QStringLiteral("GB"));
    QCOMPARE(baseText(64), QStringLiteral("Save (GB)"));
    QCOMPARE(baseText(55), QStringLiteral("Nachname:"));   // not in the file
    QCOMPARE(baseText(88), QStringLiteral("MSG_WB_????"));

    // The same language again changes nothing.
    LanguageRegistry::setLanguage(QStringLiteral("GB"), QStringLiteral("de"));
    QCOMPARE(changes.take(), 0);
    QCOMPARE(baseText(56), QStringLiteral("First name:"));

    // Another fallback language reloads both translators.
    entry = LanguageRegistry::setLanguage(QStringLiteral("GB"), QStringLiteral("fr"));
    QCOMPARE(entry->fbsLanguage, QStringLiteral("fr"));
    QCOMPARE(changes.take(), 4);
    QCOMPARE(baseText(56), QStringLiteral("First name:"));

    // German: only the toolkit's texts are translated.
    entry = LanguageRegistry::setLanguage(QStringLiteral("DE"), QStringLiteral("de"));
    QCOMPARE(entry->folder, QStringLiteral("DE"));
    QCOMPARE(changes.take(), 3);
    QCOMPARE(baseText(56), QStringLiteral("Vorname:"));
    QCOMPARE(baseText(87), QStringLiteral("DE"));
    QCOMPARE(baseText(64), QStringLiteral("Speichern"));

    // Not fully translated: the file of the fallback language; no qtbase.qm.
    entry = LanguageRegistry::setLanguage(QStringLiteral("HU"), QStringLiteral("GB"));
    QCOMPARE(entry->folder, QStringLiteral("HU"));
    QCOMPARE(changes.take(), 2);
    QCOMPARE(baseText(56), QStringLiteral("Utonev (gb)"));
    QCOMPARE(baseText(64), QStringLiteral("Save"));
    LanguageRegistry::setLanguage(QStringLiteral("HU"), QStringLiteral("de"));
    QCOMPARE(baseText(56), QStringLiteral("Utonev (de)"));

    // A missing translation file leaves the German texts.
    LanguageRegistry::setLanguage(QStringLiteral("HU"), QStringLiteral("it"));
    QCOMPARE(baseText(56), QStringLiteral("Vorname:"));
    QVERIFY(registry->programTranslator.isEmpty());

    // A language that is not installed: the empty entry, no translators,
    // but the choice is stored.
    entry = LanguageRegistry::setLanguage(QStringLiteral("IT"), QStringLiteral("de"));
    QVERIFY(entry->folder.isEmpty());
    QCOMPARE(entry->fbsLanguage, QStringLiteral("de"));
    QCOMPARE(baseText(56), QStringLiteral("Vorname:"));
    QCOMPARE(baseText(64), QStringLiteral("Save"));
    QCOMPARE(QSettings().value(QStringLiteral("LANGUAGE")).toString(), QStringLiteral("IT"));
}

void TestLanguageRegistry::setLanguageTakesStoredChoice()
{
    // Without a database the per-user setting decides; fallback "de".
    QSettings().setValue(QStringLiteral("LANGUAGE"), QStringLiteral("GB"));
    const LanguageEntry* entry = LanguageRegistry::setLanguage(QString(), QString());
    QCOMPARE(entry->folder, QStringLiteral("GB"));
    QCOMPARE(entry->fbsLanguage, QStringLiteral("de"));
    QCOMPARE(baseText(56), QStringLiteral("First name:"));

    // With a database its property store comes first.
    QVERIFY(db.open(tempFilePath(QStringLiteral("props.ldb")), false));
    JorvProps::setDB(&db);
    QVERIFY(JorvProps::setString("LANGUAGE", QStringLiteral("HU")));
    QVERIFY(JorvProps::setString("FBS_LANGUAGE", QStringLiteral("gb")));
    entry = LanguageRegistry::setLanguage(QString(), QString());
    QCOMPARE(entry->folder, QStringLiteral("HU"));
    QCOMPARE(entry->fbsLanguage, QStringLiteral("gb"));
    QCOMPARE(baseText(56), QStringLiteral("Utonev (gb)"));

    // A chosen language is written to both stores.
    LanguageRegistry::setLanguage(QStringLiteral("DE"), QStringLiteral("fr"));
    QCOMPARE(JorvProps::getString("LANGUAGE"), QStringLiteral("DE"));
    QCOMPARE(JorvProps::getString("FBS_LANGUAGE"), QStringLiteral("fr"));
    QCOMPARE(QSettings().value(QStringLiteral("LANGUAGE")).toString(), QStringLiteral("DE"));

    // The stored key wins over the per-user setting; a stored code that is
    // not installed gives the empty entry.
    QVERIFY(JorvProps::setString("LANGUAGE", QStringLiteral("PT")));
    entry = LanguageRegistry::setLanguage(QString(), QString());
    QVERIFY(entry->folder.isEmpty());
    QCOMPARE(entry->fbsLanguage, QStringLiteral("fr"));
}

void TestLanguageRegistry::startLanguage_data()
{
    QTest::addColumn<QString>("chosen");   // the per-user setting; empty: none
    QTest::addColumn<QString>("system");   // the system's language
    QTest::addColumn<QString>("folder");   // the language of the start
    QTest::addColumn<QString>("qtText");   // Qt's own "Save" then

    QTest::newRow("chosen, German system") << "GB" << "de_DE" << "GB" << "Save (GB)";
    QTest::newRow("chosen, English system") << "DE" << "en_US" << "DE" << "Speichern";
    QTest::newRow("chosen in small letters") << "hu" << "de_DE" << "HU" << "Save";
    QTest::newRow("nothing chosen, German system") << "" << "de_DE" << "DE" << "Speichern";
    QTest::newRow("nothing chosen, English system of Britain") << "" << "en_GB" << "GB" << "Save (GB)";
    QTest::newRow("nothing chosen, a system language not installed") << "" << "en_US" << "DE" << "Speichern";
    QTest::newRow("nothing chosen, French system") << "" << "fr_FR" << "FR" << "Save";
    QTest::newRow("chosen language not installed, English system of Britain") << "IT" << "en_GB" << "GB"
                                                                               << "Save (GB)";
}

// Before any database is open a start speaks the language chosen, else the
// system's, else German; it stores nothing, neither in the per-user
// settings nor in the property store of a database bound already.
void TestLanguageRegistry::startLanguage()
{
    QFETCH(QString, chosen);
    QFETCH(QString, system);
    QFETCH(QString, folder);
    QFETCH(QString, qtText);
    QSettings settings;
    if (chosen.isEmpty())
        settings.remove(QStringLiteral("LANGUAGE"));
    else
        settings.setValue(QStringLiteral("LANGUAGE"), chosen);
    const QString stored = JorvProps::getString("LANGUAGE");
    DefaultLocaleScope machine(system);

    const LanguageEntry* entry = LanguageRegistry::setStartLanguage(QSettings());
    QCOMPARE(entry, LanguageRegistry::current());
    QCOMPARE(entry->folder, folder);
    QCOMPARE(baseText(64), qtText);
    QCOMPARE(settings.value(QStringLiteral("LANGUAGE")).toString(), chosen);
    QCOMPARE(JorvProps::getString("LANGUAGE"), stored);
}

void TestLanguageRegistry::startLanguageStaysUntilChosen_data()
{
    QTest::addColumn<QString>("system");   // the system's language
    QTest::addColumn<QString>("stored");   // the stored choice; empty: none
    QTest::addColumn<QString>("folder");   // the language of the start
    QTest::addColumn<QString>("qtText");   // Qt's own "Save" meanwhile

    QTest::newRow("nothing stored, German system") << "de_DE" << "" << "DE" << "Speichern";
    QTest::newRow("nothing stored, English system of Britain") << "en_GB" << "" << "GB" << "Save (GB)";
    QTest::newRow("a language stored that is not installed") << "en_GB" << "IT" << "GB" << "Save (GB)";
}

// The first start: the stored choice names no installed language. The
// language of the start stays in force, its translators too, and nothing
// tells the windows of a change; the answer has no folder, so that the
// caller asks the user. The language then chosen is installed.
void TestLanguageRegistry::startLanguageStaysUntilChosen()
{
    QFETCH(QString, system);
    QFETCH(QString, stored);
    QFETCH(QString, folder);
    QFETCH(QString, qtText);
    QSettings settings;
    settings.remove(QStringLiteral("LANGUAGE"));
    QVERIFY(JorvProps::write("LANGUAGE", stored.isEmpty() ? nullptr : stored.toUtf8().constData()));
    QVERIFY(JorvProps::write("FBS_LANGUAGE", nullptr));
    DefaultLocaleScope machine(system);
    QCOMPARE(LanguageRegistry::setStartLanguage(QSettings())->folder, folder);
    LanguageChangeCounter changes;

    const LanguageEntry* entry = LanguageRegistry::setLanguage(QString(), QString());
    QVERIFY(entry->folder.isEmpty());
    QCOMPARE(entry->fbsLanguage, QStringLiteral("de"));
    QCOMPARE(LanguageRegistry::current()->folder, folder);
    QCOMPARE(changes.take(), 0);
    QCOMPARE(baseText(64), qtText);
    QVERIFY(!settings.contains(QStringLiteral("LANGUAGE")));

    entry = LanguageRegistry::setLanguage(QStringLiteral("HU"), QStringLiteral("de"));
    QCOMPARE(entry, LanguageRegistry::current());
    QCOMPARE(entry->folder, QStringLiteral("HU"));
    QVERIFY(changes.take() > 0);
    QCOMPARE(baseText(56), QStringLiteral("Utonev (de)"));
    QCOMPARE(JorvProps::getString("LANGUAGE"), QStringLiteral("HU"));
}

void TestLanguageRegistry::storedChoiceOfAHeldFile_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("file free") << false;
    QTest::newRow("another program holds the file") << true;
}

// The main window takes the language its database holds. While another
// program holds the file, the language of the start stays (neither the
// per-user setting nor a default fallback language stands in for what the
// file holds), and the file's choice is taken once it is free.
void TestLanguageRegistry::storedChoiceOfAHeldFile()
{
    QFETCH(bool, held);
    QVERIFY(JorvProps::setString("LANGUAGE", QStringLiteral("HU")));
    QVERIFY(JorvProps::setString("FBS_LANGUAGE", QStringLiteral("gb")));
    QSettings().setValue(QStringLiteral("LANGUAGE"), QStringLiteral("GB"));
    QCOMPARE(LanguageRegistry::setStartLanguage(QSettings())->folder, QStringLiteral("GB"));
    DebugLog log;

    std::unique_ptr<LockHolder> other;
    if (held) {
        other = std::make_unique<LockHolder>(db.fileName, LockHolder::Exclusive);
        QVERIFY(other->took());
    }
    const LanguageEntry* entry = LanguageRegistry::setLanguage(QString(), QString());
    if (held) {
        QCOMPARE(entry->folder, QStringLiteral("GB"));
        QCOMPARE(entry->fbsLanguage, QStringLiteral("de"));
        QCOMPARE(baseText(56), QStringLiteral("First name:"));
        other->release();
    }
    QTRY_COMPARE(LanguageRegistry::current()->folder, QStringLiteral("HU"));
    QCOMPARE(LanguageRegistry::current()->fbsLanguage, QStringLiteral("gb"));
    QCOMPARE(baseText(56), QStringLiteral("Utonev (gb)"));
    for (const QString& line : log.lines(QtWarningMsg))
        QVERIFY2(!line.contains(QLatin1String("not read outside a read of the file")), qPrintable(line));
}

void TestLanguageRegistry::cleanupTestCase()
{
    JorvProps::setDB(nullptr);
    db.close();
    QDir::setCurrent(testWorkDir());
}

JORV_TEST_MAIN(TestLanguageRegistry)

} // namespace tst_languageregistry
#include "tst_languageregistry.moc"
