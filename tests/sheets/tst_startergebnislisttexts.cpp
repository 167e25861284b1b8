/*
 * Tests how a start or result list words its results and discipline names and how it reorders its
 * entries by place or start number. Entries share one record type and are told apart by start
 * number: 0 for a header, below 0 for a pause, above 0 for a starter. The sorting by start number
 * is checked through a compact token notation: a string is turned into a list, sorted, and written
 * back as a string to compare. The discipline names are checked both as joined text and as the raw
 * bytes of the two fixed-size fields that hold them, against a rules file the test creates.
 */
#include "core/helpers.h"
#include "core/reglementdb.h"
#include "listentries.h"
#include "model/startergebnislist.h"
#include "rulesfixture.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <cstring>

namespace tst_startergebnislisttexts {

namespace {

// A list written as tokens: "H<combined id>" a header, "P" a pause,
// "<start number>:<combined id>" a starter.
void fill(StartErgebnisList& list, const QString& tokens)
{
    // Empty parts are skipped, so doubled blanks add no entries and an empty string leaves the
    // list as it was.
    for (const QString& token : tokens.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token.startsWith(QLatin1Char('H')))
            add(list, headerEntry(token.mid(1).toInt()));
        else if (token == QLatin1String("P"))
            add(list, pauseEntry(600));
        else
            add(list, starterEntry(token.section(QLatin1Char(':'), 0, 0).toInt(), QStringLiteral("x"),
                                   token.section(QLatin1Char(':'), 1, 1).toInt()));
    }
}

// The reverse of fill(), reading the kind of an entry from its start number alone. Names, places
// and the length of a pause are not written, so two lists that differ only in those give the same
// string.
QString tokens(const StartErgebnisList& list)
{
    QStringList out;
    for (const StartErgebnisList_t* e : list.items) {
        if (e->StartNr == 0)
            out << QStringLiteral("H%1").arg(e->combinedID);
        else if (e->StartNr < 0)
            out << QStringLiteral("P");
        else
            out << QStringLiteral("%1:%2").arg(e->StartNr).arg(e->combinedID);
    }
    return out.join(QLatin1Char(' '));
}

// Bytes of a fixed-size text field up to its first NUL, or all size bytes if there is none, so a
// field without terminator is not read past its end. The result is a copy and stays valid when the
// field changes.
QByteArray field(const char* text, int size)
{
    return QByteArray(text, int(qstrnlen(text, uint(size))));
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name, which then runs once per row.
class TestStartErgebnisListTexts : public QObject
{
    Q_OBJECT
private slots:
    void resultText_data();
    void resultText();
    void captions();
    void disziName();
    void sortByPlace();
    void sortByStartNr_data();
    void sortByStartNr();
    void sharedHeaderNotCopied();
    void fillDisziNames_data();
    void fillDisziNames();
    void fillWithoutRules();
};

void TestStartErgebnisListTexts::resultText_data()
{
    // Column names and types must match the QFETCH lines of resultText(), which look them up by
    // name at run time.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("null");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");

    const QString blank = QStringLiteral("_____,___");
    struct Case
    {
        const char* name;
        int result;
        QString texts[4]; // results, start, plain and another kind of list
    };
    // Results count hundredths and are written with a decimal comma: 9850 gives "98,50". A
    // negative number that is not one of the special values gives "0,00". Only a missing result
    // reads differently in all four kinds.
    const Case cases[] = {
        { "absent", ERGEBNIS_ABSENT, { "Fehlt", "Fehlt", "Fehlt", "Fehlt" } },
        { "medical certificate", ERGEBNIS_ATTEST, { "Attest", "Attest", "Attest", "Attest" } },
        { "no result", ERGEBNIS_NO_RESULT, { "Fehlt", blank, "", "0,00" } },
        { "points", 9850, { "98,50", blank, "98,50", "98,50" } },
        { "zero", 0, { "0,00", blank, "0,00", "0,00" } },
        { "negative", -120, { "0,00", blank, "0,00", "0,00" } },
    };
    // Runs parallel to Case::texts: kinds[k] belongs to texts[k], so a new kind needs an entry in
    // both and a higher loop bound. The 5 stands for a kind other than the first three.
    const int kinds[] = { 0, 1, 2, 5 };
    for (int k = 0; k < 4; ++k) {
        for (const Case& c : cases)
            QTest::addRow("%s, kind %d", c.name, kinds[k]) << kinds[k] << false << c.result << c.texts[k];
        QTest::addRow("null entry, kind %d", kinds[k]) << kinds[k] << true << 0 << QString();
    }
}

void TestStartErgebnisListTexts::resultText()
{
    QFETCH(int, kind);
    QFETCH(bool, null);
    QFETCH(int, result);
    QFETCH(QString, text);
    const StartErgebnisList_t e = starterEntry(101, QStringLiteral("Anna"), singleWomenB, 1, result);
    // In the null rows e is still built but not passed; the expected null QString compares equal
    // to an empty one.
    QCOMPARE(StartErgebnisList::getResultText(kind, null ? nullptr : &e), text);
}

void TestStartErgebnisListTexts::captions()
{
    QCOMPARE(StartErgebnisList::clubCaption(), QStringLiteral("Verein"));
    QCOMPARE(StartErgebnisList::federationCaption(), QStringLiteral("Verband"));
}

void TestStartErgebnisListTexts::disziName()
{
    // At 39 characters this name is longer than the 31 bytes the first text field takes, so it
    // comes back whole only if both fields are joined.
    const StartErgebnisList_t header = headerEntry(singleWomenB, QStringLiteral("1er Kunst Damen Bezirksklasse Hochrhein"));
    QCOMPARE(StartErgebnisList::getDisziName(&header), QStringLiteral("1er Kunst Damen Bezirksklasse Hochrhein"));
    const StartErgebnisList_t starter = starterEntry(101, QStringLiteral("Anna"));
    QCOMPARE(StartErgebnisList::getDisziName(&starter), QString());
    const StartErgebnisList_t pause = pauseEntry(600);
    QCOMPARE(StartErgebnisList::getDisziName(&pause), QString());
    QCOMPARE(StartErgebnisList::getDisziName(nullptr), QString());
}

// Each run between headers and pauses by place; equal places keep their
// order.
void TestStartErgebnisListTexts::sortByPlace()
{
    StartErgebnisList list;
    add(list, headerEntry(singleWomenB));
    // Only starters use up a number, so these places make 101 to 107. The first run is 101, 102,
    // 103 with places 3, 1, 1 and sorts to 102 103 101: the two firsts stay in order, and nobody
    // crosses the pause or the second header.
    const int places[] = { 3, 1, 1, -1, 2, 1, 0, 2, 1 }; // -1 a pause, 0 a header
    int startNr = 101;
    for (int place : places) {
        if (place < 0)
            add(list, pauseEntry(600));
        else if (place == 0)
            add(list, headerEntry(singleWomenB + 1));
        else
            add(list, starterEntry(startNr++, QStringLiteral("x"), singleWomenB, place));
    }
    StartErgebnisList::sortByPlace(list);
    QStringList order;
    for (const StartErgebnisList_t* e : list.items)
        order << (e->StartNr == 0 ? QStringLiteral("H") : e->StartNr < 0 ? QStringLiteral("P")
                                                                         : QString::number(e->StartNr));
    QCOMPARE(order.join(QLatin1Char(' ')), QStringLiteral("H 102 103 101 P 105 104 H 107 106"));
}

void TestStartErgebnisListTexts::sortByStartNr_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("debug");

    // The pause stands before 102 and moves with it, although 101 and 103 change sides around it.
    QTest::newRow("pause stays in front of its starter") << "103:1 101:1 P 102:1 H1" << "H1 101:1 P 102:1 103:1" << "";
    QTest::newRow("pause at the front") << "P 102:1 101:1 H1" << "H1 101:1 P 102:1" << "";
    QTest::newRow("discipline met again gets a copy")
        << "H1 H2 101:1 102:2 103:1" << "H1 101:1 H2 102:2 H1 103:1" << "";
    // Discipline 3 has no starter, so its header is dropped from the sorted list.
    QTest::newRow("spare header left over") << "H3 102:1 H1 101:1" << "H1 101:1 102:1" << "";
    QTest::newRow("no header for a discipline")
        << "102:2 101:1 H2" << "101:1 H2 102:2" << "no diszi entry found StarNr=101!!!";
}

void TestStartErgebnisListTexts::sortByStartNr()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, debug);
    StartErgebnisList list;
    fill(list, before);
    // Created before the sort, so that a message written during it can be found afterwards.
    DebugLog log;
    StartErgebnisList::sortByStartNr(list);
    QCOMPARE(tokens(list), after);
    if (!debug.isEmpty())
        QVERIFY(log.has(debug));
    // Every entry once: a copy is a record of its own.
    QCOMPARE(QSet<StartErgebnisList_t*>(list.items.begin(), list.items.end()).size(), list.size());
}

// A list that does not own its entries must neither destroy nor copy them:
// it lists the header it holds once more.
void TestStartErgebnisListTexts::sharedHeaderNotCopied()
{
    // Declared before the list, so the entries outlive it. Header 3 has no starter and leaves the
    // list in the sort; as a local object it must not be deleted then.
    StartErgebnisList_t entries[] = { headerEntry(1), headerEntry(3), starterEntry(101, QStringLiteral("a"), 1),
                                      starterEntry(102, QStringLiteral("b"), 2),
                                      starterEntry(103, QStringLiteral("c"), 1), headerEntry(2) };
    StartErgebnisList list;
    for (StartErgebnisList_t& e : entries)
        list.append(&e);
    StartErgebnisList::sortByStartNr(list);
    QCOMPARE(tokens(list), QStringLiteral("H1 101:1 H2 102:2 H1 103:1"));
    // The tokens would look the same for a copied header; only the addresses show that positions 0
    // and 4 hold the same record.
    QCOMPARE(list.at(0), &entries[0]);
    QCOMPARE(list.at(4), &entries[0]);
}

void TestStartErgebnisListTexts::fillDisziNames_data()
{
    QTest::addColumn<int>("combinedID");
    QTest::addColumn<int>("sheetId");
    QTest::addColumn<QString>("before"); // text 1 and text 2 before
    QTest::addColumn<QByteArray>("text1");
    QTest::addColumn<QByteArray>("text2");
    QTest::addColumn<QString>("name");

    // 40 bytes in UTF-8: the first 31, up to and including the blank after "Bezirksklasse", fill
    // text 1, and "Hochrhein" goes to text 2.
    const QString old = QStringLiteral("1er Kunst Herren Bezirksklasse Hochrhein");
    QTest::newRow("40 characters") << makeCombinedID(1, 1, 4) << 0 << QString() << QByteArray("1er Kunst Herren Bezirksklasse ")
                                   << QByteArray("Hochrhein") << old;
    // "Ü" would straddle the 31st byte: text 1 ends before it.
    QTest::newRow("umlaut at the cut")
        << makeCombinedID(1, 2, 4) << 0 << QString() << QByteArray("1er Kunst Damen Bezirksklasse ")
        << QStringLiteral("Überlingen").toUtf8() << QStringLiteral("1er Kunst Damen Bezirksklasse Überlingen");
    // The new name fits in text 1, so text 2 must be emptied; otherwise the old "Hochrhein" would
    // still hang on to it.
    QTest::newRow("short text after a long one")
        << makeCombinedID(1, 1, 7) << 0 << old << QStringLiteral("1er Kunst Elite Männer").toUtf8() << QByteArray()
        << QStringLiteral("1er Kunst Elite Männer");
    // The same discipline as in the row before, but with a sheet ID set the header keeps the name
    // it has.
    QTest::newRow("sheet ID of 1 or more") << makeCombinedID(1, 1, 7) << 12 << old << old.toUtf8().left(31)
                                           << QByteArray("Hochrhein") << old;
    QTest::newRow("no valid discipline") << 0 << 0 << old << old.toUtf8().left(31) << QByteArray("Hochrhein") << old;
    QTest::newRow("unknown to the rules") << makeCombinedID(7, 1, 5) << 0 << old << old.toUtf8().left(31)
                                          << QByteArray("Hochrhein") << old;
}

void TestStartErgebnisListTexts::fillDisziNames()
{
    QFETCH(int, combinedID);
    QFETCH(int, sheetId);
    QFETCH(QString, before);
    QFETCH(QByteArray, text1);
    QFETCH(QByteArray, text2);
    QFETCH(QString, name);

    const QString path = createRulesFile(tempFilePath(QStringLiteral("rules.ldb")));
    // Adds the age class 4 that the first two rows ask for, before the rules are opened. The
    // women's name is chosen so that "Ü", two bytes in UTF-8, comes right after 30 bytes.
    QVERIFY(execOnFile(path, { QStringLiteral("INSERT INTO Altersklassen VALUES ('4', 12, 14, '', 0,"
                                              " 'Herren Bezirksklasse Hochrhein', 'Damen Bezirksklasse Überlingen',"
                                              " '1');") }));
    ReglementDB rules;
    QVERIFY(rules.open(path, true));
    StartErgebnisList list;
    StartErgebnisList_t* e = add(list, headerEntry(combinedID, before));
    // Has to be set before fillDisziNames(), which decides by it whether the name is replaced.
    e->WbID = sheetId;
    StartErgebnisList::fillDisziNames(list, &rules);
    // The raw fields show where the text was cut, which the joined name below cannot. The blank at
    // the end of text 1 belongs to the name: without it the two parts would run together.
    QCOMPARE(field(e->WbName, 32), text1);
    QCOMPARE(field(e->club, 32), text2);
    QCOMPARE(StartErgebnisList::getDisziName(e), name);
}

// Without rules the old name stays, though this discipline gets a new one in fillDisziNames() when
// rules are given.
void TestStartErgebnisListTexts::fillWithoutRules()
{
    StartErgebnisList list;
    StartErgebnisList_t* e = add(list, headerEntry(makeCombinedID(1, 1, 7), QStringLiteral("alt")));
    StartErgebnisList::fillDisziNames(list, nullptr);
    QCOMPARE(StartErgebnisList::getDisziName(e), QStringLiteral("alt"));
}

JORV_TEST_MAIN(TestStartErgebnisListTexts)

} // namespace tst_startergebnislisttexts
#include "tst_startergebnislisttexts.moc"
