/*
 * Checks the function that turns an action id into a menu caption. A table of ids and German texts
 * is the reference: it is compared caption by caption, and a sweep over a range of ids shows that
 * no id outside it has a caption. The last test installs a translator to see which captions follow
 * a translation and how composed ones are put together. The other tests expect the untranslated
 * texts, so no translator may be left installed.
 */
#include "frame/applicationwindow.h"
#include "testsupport.h"

#include <QHash>
#include <QTranslator>
#include <QtTest>
#include "testmain.h"

namespace tst_applicationwindow {

namespace {

// The text is a UTF-8 literal with umlauts, so it has to be read with fromUtf8. Entries must stay
// in ascending order of id, because exactlyTheTableIsKnown compares the ids as a sequence.
struct Caption
{
    int id;
    const char* text;
};

// Every caption of the table, untranslated.
const Caption captionTable[] = {
    { 0, "Datei" },
    { 1, "Neu" },
    { 2, "Verein" },
    { 3, "Sportler" },
    { 4, "Wertungsbogen" },
    { 10, "Import..." },
    { 11, "Verbinden..." },
    { 12, "Open..." },
    { 13, "Save..." },
    { 14, "Vergleichen..." },
    { 15, "Schützen..." },
    { 16, "Export..." },
    { 90, "Print..." },
    { 99, "Quit" },
    { 100, "Einstellungen" },
    { 101, "Schrift" },
    { 103, "Style" },
    { 104, "Vordergrund" },
    { 105, "Hintergrund" },
    { 110, "Sprache..." },
    { 120, "Tastenbelegung" },
    { 130, "Fullscreen" },
    { 140, "Namen Format" },
    { 141, "Vorname Nachname" },
    { 142, "Nachname, Vorname" },
    { 145, "Dezimal Trennzeichen" },
    { 146, ",  (Komma)" },
    { 147, ".  (Punkt)" },
    { 148, "Email Einstellungen" },
    { 150, "Startgemeinschaften ..." },
    { 151, "Mannschaften U13/U11" },
    { 155, "Layout" },
    { 156, "ÜbungsNr." },
    { 157, "Punkte" },
    { 160, "Printer..." },
    { 170, "Wettbewerb..." },
    { 171, "Jury" },
    { 172, "aktuelle Übung" },
    { 173, "alternierende Zeilenfarbe" },
    { 180, "Ende Signal" },
    { 181, "Netzwerkwarnungen" },
    { 182, "Aktualisierung" },
    { 183, "Stammverein" },
    { 197, "Internetzugriff" },
    { 198, "Netzwerk Bugfix" },
    { 199, "Windows Bugfix" },
    { 200, "Werkzeuge" },
    { 201, "Reglement" },
    { 202, "Formulare" },
    { 203, "alle WB prüfen" },
    { 204, "Teams melden" },
    { 205, "Netzwerk rücksetzen" },
    { 206, "Aktualisierung" },
    { 207, "InternetAdapter" },
    { 300, "Application" },
    { 301, "Chief:" },
    { 302, "Sportler" },
    { 303, "Korrigieren" },
    { 304, "WB Senden" },
    { 305, "Sync Dialog" },
    { 900, "Help" },
    { 901, "Help" },
    { 910, "über Kavo" },
    { 912, "über Velto" },
    { 913, "überTosk" },
    { 980, "Tutorials" },
    { 990, "About Qt" },
    { 991, "Tooltipps" },
    { 1000, "Wenn Sie die <b>online-Hilfe</b> oder die <b>Reglementtexte</b> geöffnet haben, kann es etwas "
            "dauern, bis die Dokumente gelesen werden.<br><br>Bei einigen wenigen Programmen z.B. <b>Kavo und "
            "VeltoTraining</b> müssen Sie das <b>Programm neu starten</b> damit auch das <b>Hauptfenster die neue "
            "Einstellung übernimmt</b>!" },
};

// The text returned for an id without a caption. The sweep uses it to tell known ids from unknown
// ones, so no real caption may read the same.
const QString unknown = QStringLiteral("unknown id");

} // namespace

class TestApplicationWindow : public QObject
{
    Q_OBJECT
private slots:
    void captions_data();
    void captions();
    void exactlyTheTableIsKnown();
    void unknownIds_data();
    void unknownIds();
    void equalPairs_data();
    void equalPairs();
    void translatedWhenAsked();
};

// Makes one row per table entry, named after its id, so a failure points straight to the caption.
void TestApplicationWindow::captions_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("caption");
    for (const Caption& caption : captionTable)
        QTest::addRow("%d", caption.id) << caption.id << QString::fromUtf8(caption.text);
}

void TestApplicationWindow::captions()
{
    QFETCH(int, id);
    QFETCH(QString, caption);
    QCOMPARE(ApplicationWindow::actionText(id), caption);
}

// Collects every id from -50 to 2000 that has a caption and compares the list with the table. This
// catches a caption added to the function but not to the table, which the test of the single
// captions would miss.
void TestApplicationWindow::exactlyTheTableIsKnown()
{
    QList<int> known;
    for (int id = -50; id <= 2000; ++id) {
        if (ApplicationWindow::actionText(id) != unknown)
            known << id;
    }
    QList<int> table;
    for (const Caption& caption : captionTable)
        table << caption.id;
    // A fixed count, so that an entry removed from both the table and the function is still
    // noticed. It has to be changed whenever a caption is added or removed.
    QCOMPARE(table.size(), 69);
    QCOMPARE(known, table);
}

// Picks gaps and edges: -1 and 1001 lie just outside the table, 5, 102 and 911 between
// neighbouring ids, 89 before and 184 after a group. 100000 and INT_MIN are far beyond the range
// of the sweep.
void TestApplicationWindow::unknownIds_data()
{
    QTest::addColumn<int>("id");
    for (int id : { -1, 5, 89, 102, 184, 911, 1001, 100000, INT_MIN })
        QTest::addRow("%d", id) << id;
}

void TestApplicationWindow::unknownIds()
{
    QFETCH(int, id);
    QCOMPARE(ApplicationWindow::actionText(id), unknown);
}

// Different ids that must show the same text: 3 and 302 are both "Sportler", 182 and 206 both
// "Aktualisierung".
void TestApplicationWindow::equalPairs_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("persons") << 3 << 302;
    QTest::newRow("update") << 182 << 206;
}

void TestApplicationWindow::equalPairs()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QCOMPARE(ApplicationWindow::actionText(first), ApplicationWindow::actionText(second));
}

// Each key of the translator joins the context and the source text with "|". Captions are looked
// up in contexts other than ApplicationWindow too, so entries from several are supplied.
void TestApplicationWindow::translatedWhenAsked()
{
    TestTranslator english;
    english.texts = {
        { QStringLiteral("ApplicationWindow|Neu"), QStringLiteral("New") },
        { QStringLiteral("ApplicationWindow|Sprache"), QStringLiteral("Language") },
        { QStringLiteral("AddressDB|Vorname:"), QStringLiteral("First name:") },
        { QStringLiteral("AddressDB|Nachname:"), QStringLiteral("Surname :") },
        { QStringLiteral("QMessageBox|Help"), QStringLiteral("Help me") },
        { QStringLiteral("QPlatformTheme|Open"), QStringLiteral("Öffnen") },
        { QStringLiteral("Wertungsbogen|Wettbewerb:"), QStringLiteral("Competition:") },
    };
    QCOMPARE(ApplicationWindow::actionText(1), QStringLiteral("Neu"));
    QVERIFY(QCoreApplication::installTranslator(&english));
    QCOMPARE(ApplicationWindow::actionText(1), QStringLiteral("New"));
    // Only "Sprache" is translated; the three dots are added afterwards, which gives "Language" +
    // "...".
    QCOMPARE(ApplicationWindow::actionText(110), QStringLiteral("Language..."));
    QCOMPARE(ApplicationWindow::actionText(12), QStringLiteral("Öffnen..."));
    // The parts come from the labels "First name:" and "Surname :". The colon, and the blank
    // before it, must be gone before the two are joined.
    QCOMPARE(ApplicationWindow::actionText(141), QStringLiteral("First name Surname"));
    QCOMPARE(ApplicationWindow::actionText(142), QStringLiteral("Surname, First name"));
    // The translated label "Competition:" loses its colon before the dots are added.
    QCOMPARE(ApplicationWindow::actionText(170), QStringLiteral("Competition..."));
    // Both ids read "Help" without a translator, but only 901 takes its text from the QMessageBox
    // context, so only that one changes.
    QCOMPARE(ApplicationWindow::actionText(901), QStringLiteral("Help me"));
    QCOMPARE(ApplicationWindow::actionText(900), QStringLiteral("Help"));
    QCOMPARE(ApplicationWindow::actionText(102), unknown);
    // With the translator removed the German texts must return, which shows that captions are
    // looked up on each call and not kept from an earlier one.
    QVERIFY(QCoreApplication::removeTranslator(&english));
    QCOMPARE(ApplicationWindow::actionText(1), QStringLiteral("Neu"));
    QCOMPARE(ApplicationWindow::actionText(141), QStringLiteral("Vorname Nachname"));
}

JORV_TEST_MAIN(TestApplicationWindow)

} // namespace tst_applicationwindow
#include "tst_applicationwindow.moc"
