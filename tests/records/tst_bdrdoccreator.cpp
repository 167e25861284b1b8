// The federation's results table: the options, the refusal without a
// competition, and the exported table read back with openpyxl: the header
// row, one line per athlete, age class 5 gathering the younger classes, the
// qualification threshold with its fallback, the association chosen, the
// warnings, and which cells are text and which numbers.
#include "core/helpers.h"
#include "core/jorvprops.h"
#include "filechoice.h"
#include "model/acjudgementdata.h"
#include "model/athlete.h"
#include "records/bdrdoccreator.h"
#include "recordsbed.h"
#include "rulesfixture.h"
#include "running/duvuvsettings.h"
#include "spreadsheetoracle.h"
#include "testsupport.h"

#include <QButtonGroup>
#include <QInputDialog>
#include <QJsonObject>
#include <QRadioButton>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_bdrdoccreator {

namespace {

const QStringList headers = {"Hauptversion", "Nebenversion", "Wettbewerbsname", "Wettbewerbsdatum", "Platzierung",
                             "Startername", "Vereinsname", "LV", "Disziplin", "Ausgefahren",
                             "Qualifikationspunkte", "IstQualifiziert", "IstLVMeister", "IstSportgemeinschaft",
                             "Name", "Vorname", "Geburtsjahr", "UCI-Id", "AusgefahreneBezirk"};

class Bdr : public BdrDocCreator
{
public:
    using BdrDocCreator::BdrDocCreator;
    QString bodyText() const { return body.toPlainText(); }
    int pageOrientation() const { return orientation; }
};

QString letter(int column)
{
    return QString(QChar('A' + column));
}

// A competition with the clubs "RV Adler" and "RSV Falke".
struct BdrBed
{
    bool open(const QString& name)
    {
        // Names for the younger classes, which no athlete of the fixture's
        // ages falls into.
        if (!bed.open(name)
            || !execOnFile(bed.rulesFile,
                           {QStringLiteral("INSERT INTO Altersklassen VALUES ('2', 1, 1, '', 0, 'U13 m', 'U13 w', '0');"),
                            QStringLiteral("INSERT INTO Altersklassen VALUES ('3', 2, 2, '', 0, 'U15 m', 'U15 w', '0');"),
                            QStringLiteral("INSERT INTO Altersklassen VALUES ('4', 3, 3, '', 0, 'U17 m', 'U17 w', '0');"),
                            QStringLiteral("INSERT INTO Altersklassen VALUES ('5', 4, 4, '', 0, 'U19 m', 'U19 w', '0');")}))
            return false;
        adler = bed.office.club(QStringLiteral("RV Adler"), QStringLiteral("Hessen"));
        falke = bed.office.club(QStringLiteral("RSV Falke"), QStringLiteral("Bayern"));
        creator.reset(new Bdr(&bed.office.db, &bed.reglement, bed.office.competition));
        return adler > 0 && falke > 0;
    }
    // A women's entry of the athletes; state 4 is judged with the
    // deduction, 2, 5 and 6 are stored as such, 0 leaves it unjudged.
    int start(const QString& name, const QList<int>& athletes, int discipline, int ageClass, int declared,
              int state, int deduction = 0)
    {
        const int sheet = bed.office.entry(name, 0, discipline, athletes, declared, ageClass);
        bed.office.start(sheet, ++startNumber);
        if (state)
            bed.office.judge(sheet, 1, state, 0, deduction);
        return sheet;
    }
    int single(const QString& first, const QString& last, int club, int ageClass, int declared, int state,
               int deduction = 0)
    {
        return start(last, {bed.office.athlete(first, last, club)}, 1, ageClass, declared, state, deduction);
    }
    void setUciId(int athleteId, const QString& id)
    {
        Athlete a;
        QVERIFY(bed.office.db.getAthlete(a, athleteId));
        a.uciId.setText(id);
        QVERIFY(bed.office.db.updateAthlete(a));
    }
    // Answers the item dialog of the associations with the name; an empty
    // name cancels it.
    void chooseAssociation(const QString& association)
    {
        prompts.queueDialog([association](QDialog& dialog) {
            if (association.isEmpty())
                return int(QDialog::Rejected);
            static_cast<QInputDialog&>(dialog).setTextValue(association);
            return int(QDialog::Accepted);
        });
    }
    // The spreadsheet export as openpyxl reads it; empty when nothing was
    // opened.
    QJsonObject exportBook(const QString& name, const QString& association)
    {
        DesktopRecorder desktop;
        const QString book = tempFilePath(name);
        chooseFile(prompts, book, QStringLiteral("Excel 2007"));
        chooseAssociation(association);
        creator->excel();
        return desktop.urls == QList<QUrl>({QUrl::fromLocalFile(book)}) ? Oracle::readXlsx(book) : QJsonObject();
    }
    // The title the results list gives a women's entry: the age class it is
    // stored in, whatever the athletes' ages.
    QString title(int discipline, int ageClass = 7) { return bed.reglement.disziAkName(discipline, 2, ageClass); }

    PromptRecorder prompts;
    RecordsBed bed;
    int adler = 0;
    int falke = 0;
    int startNumber = 100;
    std::unique_ptr<Bdr> creator;
};

QJsonObject cellOf(const QJsonObject& book, int row, int column)
{
    return Oracle::xlsxCell(book, letter(column) + QString::number(row));
}

QString cellText(const QJsonObject& book, int row, int column)
{
    const QJsonValue value = cellOf(book, row, column).value(QStringLiteral("value"));
    return value.isDouble() ? QString::number(value.toDouble(), 'g', 15) : value.toString();
}

// Row 1-based, all 19 columns as texts.
QStringList rowTexts(const QJsonObject& book, int row)
{
    QStringList texts;
    for (int c = 0; c < headers.size(); ++c)
        texts << cellText(book, row, c);
    return texts;
}

int rowCount(const QJsonObject& book)
{
    int rows = 0;
    while (!cellText(book, rows + 1, 0).isEmpty())
        ++rows;
    return rows;
}

// The columns from the place on ("Platzierung" to "UCI-Id"), without the
// competition's name and date.
QStringList line(const QString& place, const QString& sheet, const QString& clubs, const QString& association,
                 const QString& discipline, const QString& result, const QString& threshold, const QString& qualified,
                 const QString& champion, const QString& community, const QString& last, const QString& first,
                 const QString& uciId = QString())
{
    return {place, sheet, clubs, association, discipline, result, threshold, qualified, champion, community, last,
            first, QStringLiteral("1994"), uciId};
}

QStringList lineOf(const QJsonObject& book, int row)
{
    return rowTexts(book, row).mid(4, 14);
}

} // namespace

class TestBdrDocCreator : public QObject
{
    Q_OBJECT

private slots:
    void options();
    void noCompetition();
    void championshipTable();
    void noQualification();
};

void TestBdrDocCreator::options()
{
    BdrBed b;
    QVERIFY(b.open(QStringLiteral("options")));
    QCOMPARE(b.creator->title(), QStringLiteral("BDR Dokumente"));
    QCOMPARE(b.creator->supportedOutputs(), 8);
    QCOMPARE(b.creator->documentTitle(), QStringLiteral("BDR"));

    QWidget parent;
    QWidget* widget = b.creator->optionsWidget(&parent);
    QCOMPARE(b.creator->optionsWidget(&parent), widget);
    const QList<QRadioButton*> buttons = widget->findChildren<QRadioButton*>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->text(), QStringLiteral("Ergebnisse LV-Meisterschaft"));
    QVERIFY(buttons.first()->isChecked());
    QCOMPARE(widget->findChild<QButtonGroup*>()->id(buttons.first()), 1);
    QCOMPARE(b.creator->documentTitle(), QStringLiteral("Ergebnisse LV-Meisterschaft"));
    QCOMPARE(BdrDocCreator::stateAssociations().size(), 17);
    QCOMPARE(BdrDocCreator::stateAssociations().value(15), QStringLiteral("Thüringen"));
}

void TestBdrDocCreator::noCompetition()
{
    BdrBed b;
    QVERIFY(b.open(QStringLiteral("none")));
    Bdr creator(&b.bed.office.db, &b.bed.reglement, b.bed.office.competition + 10);
    creator.create();
    QCOMPARE(creator.bodyText(), QStringLiteral("Es ist noch kein Wettkampf definiert."));
    QCOMPARE(creator.pageOrientation(), 1);
    QVERIFY(b.prompts.prompts.isEmpty());
    QVERIFY(b.prompts.dialogs.isEmpty());
}

void TestBdrDocCreator::championshipTable()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    BdrBed b;
    QVERIFY(b.open(QStringLiteral("table")));
    setQualiWettkampf(true);
    setDisziIncluded(makeCombinedID(1, 2, 5), true);
    setQualiPoints(makeCombinedID(1, 2, 5), 55.0);
    // "2er Kunst" age class 5 is not held: age class 4's threshold counts.
    setQualiPoints(makeCombinedID(2, 2, 5), 99.0);
    setQualiPoints(makeCombinedID(2, 2, 4), 40.0);
    setQualiPoints(makeCombinedID(1, 2, 6), 65.0);

    // Age class 5 with starts of age classes 2, 3 and 4, ranked together.
    b.single(QStringLiteral("Anna"), QStringLiteral("Abel <A>"), b.adler, 5, 6000, JudgementFinal, 1000);
    b.single(QStringLiteral("Berta"), QStringLiteral("Becker"), b.adler, 3, 7000, JudgementFinal, 1000);
    b.single(QStringLiteral("Clara"), QStringLiteral("Conrad"), b.falke, 4, 6000, JudgementFinal, 500);
    b.single(QStringLiteral("Dora"), QStringLiteral("Dietz"), b.adler, 5, 6000, 0);
    b.single(QStringLiteral("Emma"), QStringLiteral("Engel"), b.falke, 5, 6000, JudgementAborted);
    b.single(QStringLiteral("Frieda"), QStringLiteral("Fuchs"), b.adler, 5, 8000, JudgementAttest);
    b.single(QStringLiteral("Gerda"), QStringLiteral("Graf"), b.falke, 2, 5000, JudgementAbsent);
    // A pair of both clubs.
    const int hanna = b.bed.office.athlete(QStringLiteral("Hanna"), QStringLiteral("Hahn"), b.adler);
    const int ida = b.bed.office.athlete(QStringLiteral("Ida"), QStringLiteral("Ilse"), b.falke);
    b.start(QStringLiteral("Hahn/Ilse"), {hanna, ida}, 2, 5, 5000, JudgementFinal, 500);
    // Juniors and elite, each ranked on its own.
    b.single(QStringLiteral("Jana"), QStringLiteral("Jung"), b.adler, 6, 7000, JudgementFinal);
    const int klein = b.bed.office.athlete(QStringLiteral("Karla"), QStringLiteral("Klein"), b.adler);
    b.setUciId(klein, QStringLiteral("100 1234 5678"));
    b.start(QStringLiteral("Klein"), {klein}, 1, 7, 6400, JudgementFinal, 1000);

    const QJsonObject book = b.exportBook(QStringLiteral("table.xlsx"), QStringLiteral("Hessen"));
    QVERIFY(!book.isEmpty());
    QCOMPARE(rowTexts(book, 1), headers);
    QCOMPARE(rowCount(book), 12);

    const QString adler = QStringLiteral("RV Adler");
    const QString falke = QStringLiteral("RSV Falke");
    const QString lv = QStringLiteral("Hessen");
    const QString ja = QStringLiteral("Ja");
    const QString nein = QStringLiteral("Nein");
    const QString q5 = QStringLiteral("55");
    QCOMPARE(lineOf(book, 2), line("1", "Becker", adler, lv, b.title(1, 3), "60", q5, ja, ja, nein, "Becker", "Berta"));
    // A result equal to the threshold qualifies.
    QCOMPARE(lineOf(book, 3), line("2", "Conrad", falke, lv, b.title(1, 4), "55", q5, ja, nein, nein, "Conrad", "Clara"));
    QCOMPARE(lineOf(book, 4),
             line("3", "Abel <A>", adler, lv, b.title(1, 5), "50", q5, nein, nein, nein, "Abel <A>", "Anna"));
    QCOMPARE(lineOf(book, 5), line("0", "Dietz", adler, lv, b.title(1, 5), "", q5, nein, nein, nein, "Dietz", "Dora"));
    // The starts without a result, in the order of the ranking.
    QStringList rest;
    for (int row = 6; row <= 8; ++row)
        rest << lineOf(book, row).join(QLatin1Char('|'));
    rest.sort();
    QCOMPARE(rest,
             QStringList({line("0", "Engel", falke, lv, b.title(1, 5), "", q5, nein, nein, nein, "Engel", "Emma")
                              .join(QLatin1Char('|')),
                          line("0", "Fuchs", adler, lv, b.title(1, 5), "Attest", q5, nein, nein, nein, "Fuchs",
                               "Frieda")
                              .join(QLatin1Char('|')),
                          line("0", "Graf", falke, lv, b.title(1, 2), "Fehlt", q5, nein, nein, nein, "Graf", "Gerda")
                              .join(QLatin1Char('|'))}));
    // One line per athlete of the pair, on age class 4's threshold.
    const QString pairClubs = QStringLiteral("RV Adler / RSV Falke");
    QCOMPARE(lineOf(book, 9), line("1", "Hahn/Ilse", pairClubs, lv, b.title(2, 5), "45", "40", ja, ja, ja, "Hahn",
                                   "Hanna"));
    QCOMPARE(lineOf(book, 10), line("1", "Hahn/Ilse", pairClubs, lv, b.title(2, 5), "45", "40", ja, ja, ja, "Ilse",
                                    "Ida"));
    QCOMPARE(lineOf(book, 11), line("1", "Jung", adler, lv, b.title(1, 6), "70", "65", ja, ja, nein, "Jung", "Jana"));
    QCOMPARE(lineOf(book, 12), line("1", "Klein", adler, lv, b.title(1), "54", "30", ja, ja, nein, "Klein",
                                    "Karla", "10012345678"));

    // Versions, competition and date stay text; places and points are
    // numbers; the district column is empty.
    QCOMPARE(rowTexts(book, 4).mid(0, 4), QStringList({"1", "1", "Pokal", "04.05.2024"}));
    for (int column : {0, 1, 2, 3})
        QCOMPARE(cellOf(book, 4, column).value(QStringLiteral("type")).toString(), QStringLiteral("s"));
    for (int column : {4, 9, 10})
        QCOMPARE(cellOf(book, 4, column).value(QStringLiteral("type")).toString(), QStringLiteral("n"));
    QCOMPARE(cellText(book, 4, 18), QString());

    // The name with "<" is a text of the body, not markup.
    QVERIFY(b.creator->bodyText().contains(QStringLiteral("Abel <A>")));
    QCOMPARE(b.creator->pageOrientation(), 1);

    // The association choice, then the certificate start that could have
    // qualified (the absent one declared too little).
    QCOMPARE(b.prompts.dialogs.size(), 2);
    QCOMPARE(b.prompts.dialogs.at(1).className, QStringLiteral("QInputDialog"));
    QCOMPARE(b.prompts.dialogs.at(1).title, QStringLiteral("LV Auswahl"));
    QCOMPARE(b.prompts.prompts.size(), 1);
    QCOMPARE(b.prompts.prompts.first().title, QStringLiteral("BDR Dokumente"));
    QCOMPARE(b.prompts.prompts.first().text,
             QStringLiteral("Folgende Starter sind mit <b>Attest/Fehlt</b> gemeldet, könnten aber zur "
                            "<b>Bezirksmeisterschaft die Quali zur DM</b> geschafft haben:<ul><li>Fuchs</li></ul>"
                            "<br><b>Bitte prüfen Sie dies und ergänzen ggf. das Ergebnis!</b>"));
}

void TestBdrDocCreator::noQualification()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    BdrBed b;
    QVERIFY(b.open(QStringLiteral("open")));
    setQualiPoints(makeCombinedID(1, 2, 7), 55.0);
    b.single(QStringLiteral("Anna"), QStringLiteral("Abel"), b.adler, 7, 6000, JudgementFinal, 1000);
    b.single(QStringLiteral("Berta"), QStringLiteral("Becker"), b.adler, 7, 9000, JudgementAttest);

    // A cancelled choice keeps the first association.
    const QJsonObject book = b.exportBook(QStringLiteral("open.xlsx"), QString());
    QVERIFY(!book.isEmpty());
    QCOMPARE(rowCount(book), 3);
    QCOMPARE(lineOf(book, 2), line("1", "Abel", "RV Adler", "Baden", b.title(1), "50", "", "", "Ja", "Nein",
                                   "Abel", "Anna"));
    QCOMPARE(lineOf(book, 3), line("0", "Becker", "RV Adler", "Baden", b.title(1), "Attest", "", "", "Nein",
                                   "Nein", "Becker", "Berta"));

    // Only the warning before the table: without thresholds nothing is
    // noted.
    QCOMPARE(b.prompts.prompts.size(), 1);
    const UserPrompt& warning = b.prompts.prompts.first();
    QCOMPARE(warning.title, QStringLiteral("BDR Dokumente"));
    QVERIFY(warning.text.startsWith(QStringLiteral("Der Wettkampf ist nicht als <b>Qualifikation</b> gekennzeichnet!")));
    QCOMPARE(b.prompts.dialogs.size(), 2);
}

JORV_TEST_MAIN(TestBdrDocCreator)

} // namespace tst_bdrdoccreator
#include "tst_bdrdoccreator.moc"
