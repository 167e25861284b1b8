// Every reader of a competition file's judgements reads the judgements in
// force that their one home names (JudgementsInForce): on a generated
// competition of rows of every jury number, state and form, of equal and
// different stamps, with decisions of the office named beside them or
// stored as its hand scoring stores them, and with absence marks, each
// sheet is read by the results list, the printed results list, the result
// sheets, the hand scoring, the workbook of the results list, the displays'
// list and the jury statistics; the check before going back to preparation
// reads the rows as the generator wrote them.
#include "core/helpers.h"
#include "core/jorvprops.h"
#include "core/programfolder.h"
#include "documents/ergebnislistcreator.h"
#include "documents/excelreader.h"
#include "documents/wertungsblattcreator.h"
#include "filechoice.h"
#include "frame/applicationwindow.h"
#include "frame/jorvdbselector.h"
#include "lanfixture.h"
#include "model/judgementinforce.h"
#include "model/officedecisions.h"
#include "model/startergebnislist.h"
#include "office/duvuvapplication.h"
#include "office/installofficeservices.h"
#include "pagerecorder.h"
#include "rulesfixture.h"
#include "running/duvuvhandwertung.h"
#include "running/duvuvnetengine.h"
#include "running/duvuvsettings.h"
#include "running/handwertungedit.h"
#include "running/officeservices.h"
#include "sheetdocfixture.h"
#include "sheets/acstartresultlist.h"
#include "statisticsblock.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>
#include "testmain.h"

#include <memory>
#include <random>

namespace tst_readersagree {

namespace {

const int sheetCount = 60;
const int firstStartNumber = 101;
// The points every generated sheet declares (SheetDocFixture::single).
const int declaredPoints = 10000;

const QString alreadyJudged = QStringLiteral(
    "Der Wettkampf kann nicht weiter vorbereitet werden, da bereits <b>einige Starter gewertet</b> wurden!");

// A row the generator stored: its ID (0 for an absence mark set through the
// database, whose ID it is not told), sheet, jury and state.
struct StoredRow
{
    int id = 0;
    int sheet = 0;
    int jury = 0;
    int state = 0;
};

struct GeneratedSheet
{
    int id = 0;
    int startNumber = 0;
    // The sheet's name, also its athlete's surname; no other name of the
    // competition holds it as a word.
    QString name;
};

bool isAbsenceMark(int state)
{
    return state == JudgementAttest || state == JudgementAbsent;
}

// A row's own mark, its fault count X in the start row, which the
// percentage form keeps there too: the readers that show fault counts show
// whose row they read.
int tagOf(const ACJudgementData& judgement)
{
    return judgement.marks.value(ACJudgementData::StartMark).X;
}

QString pointsText(int hundredths)
{
    return QString::fromLatin1(formatPoints(hundredths));
}

QStringList wordsOf(QString text)
{
    text.replace(QChar(QChar::Nbsp), QLatin1Char(' '));
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// A results list's result column: points, or the word of the state.
bool isResultText(const QString& text)
{
    static const QRegularExpression result(QStringLiteral("^(\\d+,\\d\\d|_+,_+|Abbruch|Attest|Fehlt)$"));
    return result.match(text).hasMatch();
}

// The result column of a results list for an entry judged in this state,
// of this result when final.
QString listedResult(int state, int result)
{
    switch (state) {
    case JudgementFinal: return pointsText(result);
    case JudgementAborted: return QStringLiteral("Abbruch");
    case JudgementAttest: return QStringLiteral("Attest");
    case JudgementAbsent: return QStringLiteral("Fehlt");
    case 7: return QStringLiteral("_____,___");
    default: return pointsText(0);   // running: no result yet
    }
}

// Why the result sheets leave out a sheet in this state, as their box says.
QString leftOutText(int startNumber, int state)
{
    const QString starter = QStringLiteral("Starter '%1' ").arg(startNumber);
    switch (state) {
    case JudgementAborted: return starter + QStringLiteral("ist <b>Abgebrochen</b>.<br>");
    case JudgementAttest:
    case JudgementAbsent: return starter + QStringLiteral("hat Attest/Fehlt.<br>");
    case 7: return starter + QStringLiteral("ist noch nicht gewertet.<br>");
    default: return starter + QStringLiteral("wird gerade gewerted.<br>");
    }
}

// The texts drawn after the label (trimmed) on the page, one for each time
// the label was drawn.
QStringList valuesAfter(const PageRecorder& recorder, int page, const QString& label)
{
    const QStringList texts = recorder.texts(page);
    QStringList values;
    for (int i = 0; i + 1 < texts.size(); ++i) {
        if (texts.at(i).trimmed() == label)
            values << texts.at(i + 1).trimmed();
    }
    return values;
}

// The page whose texts hold the word; -1 when none does.
int pageWithWord(const PageRecorder& recorder, const QString& word)
{
    for (int page = 0; page < recorder.pages.size(); ++page) {
        for (const QString& text : recorder.texts(page)) {
            if (wordsOf(text).contains(word))
                return page;
        }
    }
    return -1;
}

// The result printed on the line of the name: the rightmost result text
// on that line; empty when the name or its result is not printed.
QString printedResultBeside(const PageRecorder& recorder, const QString& name)
{
    for (const QList<PageRecorder::Text>& page : recorder.pages) {
        for (const PageRecorder::Text& text : page) {
            if (!wordsOf(text.text).contains(name))
                continue;
            const PageRecorder::Text* rightmost = nullptr;
            for (const PageRecorder::Text& other : page) {
                const bool onLine = qAbs(other.at.y() - text.at.y()) < (text.ascent + text.descent) / 2;
                if (onLine && other.at.x() > text.at.x() && isResultText(other.text.trimmed())
                    && (!rightmost || other.at.x() > rightmost->at.x()))
                    rightmost = &other;
            }
            return rightmost ? rightmost->text.trimmed() : QString();
        }
    }
    return QString();
}

// A workbook cell as its reader shows it: numbers as points.
QString cellText(const QVariant& value)
{
    if (value.type() == QVariant::Double || value.type() == QVariant::Int || value.type() == QVariant::LongLong)
        return pointsText(qRound(value.toDouble() * 100));
    return value.toString().trimmed();
}

// The results list's creator over the competition, its panel built as the
// print dialog builds it.
struct ResultsDocument
{
    explicit ResultsDocument(SheetDocFixture& f) : creator(&f.db, &f.rules, f.competition)
    {
        creator.optionsWidget(&parent);
        creator.setCompetition(f.competition);
    }

    QWidget parent;
    ErgebnislistCreator creator;
};

// The office's network engine without any interface: the phase checks ask
// it only whether the competition runs.
DuvuvNetEngine* engineWithoutNetwork(RorezarivIvezeDB* db, ReglementDB* rules, QWidget* parent)
{
    TransportOptions options;
    options.hostName = QStringLiteral("OFFICE");
    options.interfaces.clear();
    return new DuvuvNetEngine(db, rules, parent, makeSeams(options));
}

} // namespace

class TestReadersAgree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void readersAgree_data();
    void readersAgree();

private:
    // A reader: its disagreements with the judgements in force, one line
    // each ("101: ...").
    using Reader = QStringList (TestReadersAgree::*)();
    static const QList<QPair<const char*, Reader>>& readers();

    // The competition: every sheet with its rows; false when the file
    // refused a row.
    bool generate(quint32 seed);
    // Stores a row as a jury station or the office stores it, at the stamp
    // (seconds) given.
    int storeRow(ACJudgementData judgement, qint64 stamp, bool decided);
    ACJudgementData newJudgement(int sheet, int jury, int state, bool percent);
    void count(const QString& kind) { ++tally[kind]; }

    QStringList resultsList();
    QStringList printedResultsList();
    QStringList resultSheets();
    QStringList handScoring();
    QStringList workbook();
    QStringList displays();
    QStringList statistics();
    QStringList phaseCheck();
    // The check before preparation on a copy of the file reduced by the
    // statement (none: the file as generated), in the office as a user
    // starts it: where it counts other than the rows of runs expected, or
    // decides other than expected, what it did; empty when it agrees.
    QString refusedPreparation(const QString& reduce, int expectedRows, bool expectRefused);

    std::unique_ptr<DebugLog> log;
    std::unique_ptr<PromptRecorder> prompts;
    std::unique_ptr<SheetDocFixture> f;
    QList<GeneratedSheet> sheets;
    QList<StoredRow> rows;
    QMap<QString, int> tally;
    std::mt19937 random;
    int nextTag = 1;
    QHash<int, JudgementsInForce> inForce;   // per sheet ID
    QString home;
};

int TestReadersAgree::storeRow(ACJudgementData judgement, qint64 stamp, bool decided)
{
    const int id = f->store(judgement, QDateTime::fromSecsSinceEpoch(stamp, Qt::UTC));
    if (id <= 0)
        return -1;
    judgement.ID = id;
    if (decided && !OfficeDecisions::mark(&f->db, id))
        return -1;
    rows << StoredRow{id, judgement.WbID, judgement.Gericht, judgement.State};
    count(QStringLiteral("rows of jury %1").arg(judgement.Gericht));
    count(QStringLiteral("rows in state %1").arg(judgement.State));
    count(judgement.isPercentForm() ? QStringLiteral("rows in the percentage form")
                                    : QStringLiteral("rows in the symbol form"));
    if (decided)
        count(QStringLiteral("rows named the office's"));
    return id;
}

ACJudgementData TestReadersAgree::newJudgement(int sheet, int jury, int state, bool percent)
{
    const auto pick = [this](int n) { return int(random() % unsigned(n)); };
    ACJudgementData j;
    j.WbID = sheet;
    j.WettID = f->competition;
    j.Gericht = jury;
    j.State = state;
    j.AbzugAusf = pick(500);
    j.Obmann = QStringLiteral("Obmann%1").arg(nextTag);
    j.times.total = 240;
    if (percent) {
        j.setPercentForm();
        QList<PercentEntry> entries;
        for (int k = 0, n = 1 + pick(3); k < n; ++k)
            entries << qMakePair(QList<int>{10, 50, 100}.at(pick(3)), 1.0 + pick(9) / 2.0);
        j.setPercentMarks(entries);
    } else {
        j.AbzugSchw = pick(300);
    }
    if (pick(3) == 0) {
        j.marks[1].tacticalCount = 1;
        j.marks[1].tacticalPoints = quint16(10 * (1 + pick(20)));
    }
    j.marks[ACJudgementData::StartMark].X = quint8(nextTag++);
    return j;
}

bool TestReadersAgree::generate(quint32 seed)
{
    random.seed(seed);
    const auto pick = [this](int n) { return int(random() % unsigned(n)); };
    const qint64 ten = QDateTime(officeFixtureDate(), QTime(10, 0), Qt::UTC).toSecsSinceEpoch();
    for (int i = 0; i < sheetCount; ++i) {
        GeneratedSheet s;
        s.startNumber = firstStartNumber + i;
        s.name = QStringLiteral("Reiter%1").arg(i, 3, 10, QLatin1Char('0'));
        s.id = f->single(s.name, s.startNumber, figures(1 + pick(4)));
        if (s.id <= 0)
            return false;
        sheets << s;
        nextTag = 1;

        // Marked absent before anything was judged.
        if (pick(8) == 0) {
            const bool attest = pick(2) == 0;
            if (!f->db.setAbsent(s.id, f->competition, attest))
                return false;
            rows << StoredRow{0, s.id, 1, attest ? int(JudgementAttest) : int(JudgementAbsent)};
            count(QStringLiteral("absence marks set"));
        }

        // Rows of the jury stations: of every jury number and state, some
        // stamped alike, some named the office's decisions.
        QSet<QPair<int, qint64>> stamps;
        for (int r = 0, n = pick(6); r < n; ++r) {
            const int juryDraw = pick(12);
            const int jury = juryDraw < 10 ? 1 + juryDraw % 3 : (juryDraw == 10 ? 0 : 4);
            const int stateDraw = pick(12);
            const int state = stateDraw < 6 ? int(JudgementFinal) : 1 + stateDraw % 6;
            const qint64 stamp = ten + 60 * pick(4);
            if (stamps.contains(qMakePair(jury, stamp)))
                count(QStringLiteral("rows stamped as an earlier row of their jury"));
            stamps.insert(qMakePair(jury, stamp));
            if (storeRow(newJudgement(s.id, jury, state, pick(3) == 0), stamp, pick(6) == 0) <= 0)
                return false;
        }

        // A save of the hand scoring: the juries it holds, each as final,
        // in the percentage form or, untouched, in its own.
        if (pick(4) == 0) {
            QList<ACJudgementData> hand;
            for (int jury = 1; jury <= 3; ++jury) {
                if (pick(2) == 0 || (jury == 3 && hand.isEmpty()))
                    hand << newJudgement(s.id, jury, JudgementFinal, pick(4) != 0);
            }
            const bool clearAbsence = pick(2) == 0;
            if (!f->db.storeHandJudgements(s.id, f->competition, hand, clearAbsence))
                return false;
            if (clearAbsence) {
                rows.erase(std::remove_if(rows.begin(), rows.end(),
                                          [&s](const StoredRow& row) {
                                              return row.sheet == s.id && isAbsenceMark(row.state);
                                          }),
                           rows.end());
                count(QStringLiteral("hand saves clearing the absence marks"));
            }
            for (const ACJudgementData& j : qAsConst(hand)) {
                rows << StoredRow{j.ID, s.id, j.Gericht, j.State};
                count(j.isPercentForm() ? QStringLiteral("rows of the hand scoring in the percentage form")
                                        : QStringLiteral("rows of the hand scoring in the symbol form"));
            }
            count(QStringLiteral("hand saves"));
            // A row of a jury after the office's: stamped alike or later.
            if (pick(2) == 0) {
                const ACJudgementData& decided = hand.at(pick(hand.size()));
                const int later = pick(2);
                const int state = pick(3) == 0 ? 1 + pick(6) : int(JudgementFinal);
                if (storeRow(newJudgement(s.id, decided.Gericht, state, pick(3) == 0),
                             decided.timeStampSeconds() + 60 * later, false)
                    <= 0)
                    return false;
                count(later ? QStringLiteral("rows after the office's")
                            : QStringLiteral("rows stamped as the office's"));
            }
        }
    }
    return true;
}

void TestReadersAgree::initTestCase()
{
    useTestSettings(QLatin1String(officeAppName));
    log = std::make_unique<DebugLog>();
    prompts = std::make_unique<PromptRecorder>();
    f = std::make_unique<SheetDocFixture>();
    QVERIFY(f->open(QStringLiteral("competition.ldb")));
    JorvProps::setDB(&f->db);
    setCurrentWettkampf(f->competition);
    setCreationVersion(QLatin1String(officeVersion));
    setJuryCount(3);
    QVERIFY(generate(20250914));

    // The reference: the judgements in force of each sheet.
    for (const GeneratedSheet& s : qAsConst(sheets)) {
        OfficeDecisions reference;
        QVERIFY(reference.read(&f->db, s.id, f->competition));
        inForce.insert(s.id, reference.inForce());
        count(QStringLiteral("sheets in state %1").arg(reference.inForce().sheetState()));
        if (!reference.decidedJuries().isEmpty())
            count(QStringLiteral("sheets with a decision of the office in force"));
    }

    // The generated file holds every kind.
    for (int jury = 0; jury <= 4; ++jury)
        QVERIFY2(tally.value(QStringLiteral("rows of jury %1").arg(jury)) > 0, qPrintable(QString::number(jury)));
    for (int state = 1; state <= 6; ++state)
        QVERIFY2(tally.value(QStringLiteral("rows in state %1").arg(state)) > 0, qPrintable(QString::number(state)));
    for (int state : {1, 2, 3, 4, 5, 6, 7})
        QVERIFY2(tally.value(QStringLiteral("sheets in state %1").arg(state)) > 0, qPrintable(QString::number(state)));
    for (const char* kind :
         {"rows in the percentage form", "rows in the symbol form", "rows named the office's", "hand saves",
          "hand saves clearing the absence marks", "rows of the hand scoring in the percentage form",
          "rows of the hand scoring in the symbol form", "rows after the office's", "rows stamped as the office's",
          "rows stamped as an earlier row of their jury", "absence marks set",
          "sheets with a decision of the office in force"})
        QVERIFY2(tally.value(QLatin1String(kind)) > 0, kind);
}

void TestReadersAgree::cleanupTestCase()
{
    JorvProps::setDB(nullptr);
    f.reset();
    prompts.reset();
    log.reset();
    // What the generated file held, in the run's output.
    QStringList kinds;
    for (auto kind = tally.cbegin(); kind != tally.cend(); ++kind)
        kinds << QStringLiteral("%1: %2").arg(kind.key()).arg(kind.value());
    qInfo("%d sheets, %d rows; %s", int(sheets.size()), int(rows.size()), qPrintable(kinds.join(QStringLiteral("; "))));
}

const QList<QPair<const char*, TestReadersAgree::Reader>>& TestReadersAgree::readers()
{
    static const QList<QPair<const char*, Reader>> all = {
        {"results list", &TestReadersAgree::resultsList},
        {"printed results list", &TestReadersAgree::printedResultsList},
        {"result sheets", &TestReadersAgree::resultSheets},
        {"hand scoring", &TestReadersAgree::handScoring},
        {"workbook", &TestReadersAgree::workbook},
        {"displays", &TestReadersAgree::displays},
        {"statistics", &TestReadersAgree::statistics},
        {"phase check", &TestReadersAgree::phaseCheck},
    };
    return all;
}

void TestReadersAgree::readersAgree_data()
{
    QTest::addColumn<int>("reader");
    for (int i = 0; i < readers().size(); ++i)
        QTest::newRow(readers().at(i).first) << i;
}

void TestReadersAgree::readersAgree()
{
    QFETCH(int, reader);
    prompts->prompts.clear();
    const QStringList disagreements = (this->*readers().at(reader).second)();
    QVERIFY2(disagreements.isEmpty(), qPrintable(QStringLiteral("%1 disagreements:\n").arg(disagreements.size())
                                                 + disagreements.mid(0, 12).join(QLatin1Char('\n'))));
}

// State and result of each start number.
QStringList TestReadersAgree::resultsList()
{
    QStringList found;
    const ACStartResultlist list(&f->db, &f->rules, f->competition, -1);
    for (const GeneratedSheet& s : qAsConst(sheets)) {
        const JudgementsInForce& reference = inForce.value(s.id);
        const ACStartResult* entry = nullptr;
        for (const ACStartResult& e : list.entries) {
            if (e.startNumber == s.startNumber)
                entry = &e;
        }
        if (!entry) {
            found << QStringLiteral("%1: not listed").arg(s.startNumber);
            continue;
        }
        if (entry->state != reference.sheetState())
            found << QStringLiteral("%1: state %2, in force %3")
                         .arg(s.startNumber)
                         .arg(entry->state)
                         .arg(reference.sheetState());
        else if (entry->state == JudgementFinal) {
            const ACJudgementResult average = reference.list().average();
            if (entry->result != entry->declared - average.totalDeduction || entry->avgExecution != average.execution)
                found << QStringLiteral("%1: result %2 (execution %3), in force %4 (%5)")
                             .arg(s.startNumber)
                             .arg(entry->result)
                             .arg(entry->avgExecution)
                             .arg(entry->declared - average.totalDeduction)
                             .arg(average.execution);
        }
    }
    return found;
}

// The result printed beside each starter's name.
QStringList TestReadersAgree::printedResultsList()
{
    QStringList found;
    ResultsDocument document(*f);
    document.creator.create();
    PageRecorder recorder;
    document.creator.print(&recorder);
    if (recorder.pages.isEmpty())
        return {QStringLiteral("nothing printed")};
    for (const GeneratedSheet& s : qAsConst(sheets)) {
        const JudgementsInForce& reference = inForce.value(s.id);
        const QString expected =
            listedResult(reference.sheetState(), declaredPoints - reference.list().average().totalDeduction);
        const QString printed = printedResultBeside(recorder, s.name);
        if (printed != expected)
            found << QStringLiteral("%1: printed \"%2\", in force \"%3\"").arg(s.startNumber).arg(printed, expected);
    }
    return found;
}

// Each final sheet's page: its result and each jury's execution deduction
// in jury order; the others named in the box, each for its state.
QStringList TestReadersAgree::resultSheets()
{
    QStringList found;
    QWidget parent;
    WertungsBlattCreator creator(&f->db, &f->rules, f->competition);
    creator.optionsWidget(&parent);
    creator.setCompetition(f->competition);
    creator.create();
    PageRecorder recorder;
    creator.print(&recorder);
    const QString box = prompts->prompts.isEmpty() ? QString() : prompts->prompts.last().text;
    int finals = 0;
    for (const GeneratedSheet& s : qAsConst(sheets)) {
        const JudgementsInForce& reference = inForce.value(s.id);
        const int page = pageWithWord(recorder, s.name);
        const QString leftOut = QStringLiteral("Starter '%1' ").arg(s.startNumber);
        if (reference.sheetState() != JudgementFinal) {
            if (page >= 0)
                found << QStringLiteral("%1: printed in state %2").arg(s.startNumber).arg(reference.sheetState());
            if (!box.contains(leftOutText(s.startNumber, reference.sheetState())))
                found << QStringLiteral("%1: box says \"%2\", in force state %3")
                             .arg(s.startNumber)
                             .arg(box.mid(box.indexOf(leftOut)).section(QStringLiteral("<br>"), 0, 0))
                             .arg(reference.sheetState());
            continue;
        }
        ++finals;
        if (box.contains(leftOut))
            found << QStringLiteral("%1: final, yet named in the box").arg(s.startNumber);
        if (page < 0) {
            found << QStringLiteral("%1: final, not printed").arg(s.startNumber);
            continue;
        }
        const QString result = valuesAfter(recorder, page, QStringLiteral("ERGEBNIS:")).value(0);
        const QString expected = pointsText(declaredPoints - reference.list().average().totalDeduction);
        if (result != expected)
            found << QStringLiteral("%1: printed result %2, in force %3").arg(s.startNumber).arg(result, expected);
        QStringList executions;
        for (const ACJudgementData& j : reference.list())
            executions << pointsText(j.AbzugAusf);
        const QStringList printed = valuesAfter(recorder, page, QStringLiteral("- Abz. Ausführung:"));
        if (printed != executions)
            found << QStringLiteral("%1: juries printed %2, in force %3")
                         .arg(s.startNumber)
                         .arg(printed.join(QLatin1Char('/')), executions.join(QLatin1Char('/')));
    }
    if (recorder.pages.size() != finals)
        found << QStringLiteral("%1 pages for %2 final sheets").arg(recorder.pages.size()).arg(finals);
    return found;
}

// What the hand scoring asks before it loads each sheet, decided by the
// sheet's state, and what it loads for each jury: the judgement in force
// (its own mark, and a typed-in judgement's difficulty), none for an
// absence mark or a sheet marked absent.
QStringList TestReadersAgree::handScoring()
{
    QStringList found;
    DuvuvHandwertung dialog(nullptr, &f->db, &f->rules);
    QComboBox* combo = dialog.sheetSelector()->comboBox();
    for (const GeneratedSheet& s : qAsConst(sheets)) {
        const JudgementsInForce& reference = inForce.value(s.id);
        const int state = reference.sheetState();
        const bool absent = isAbsenceMark(state);
        QString question;
        if (state == JudgementAborted || state == JudgementFinal)
            question = QStringLiteral("Der <b>Starter %1 %2 ist bereits gewertet</b>!").arg(s.startNumber).arg(s.name);
        else if (absent)
            question = QStringLiteral("Der <b>Starter %1 %2</b> wurde von Ihnen als <b>Attest / Fehlt</b> markiert.")
                           .arg(s.startNumber)
                           .arg(s.name);
        PromptRecorder asked;
        if (!question.isEmpty())
            asked.queueAnswer(QMessageBox::Yes);
        combo->setCurrentIndex(combo->findData(s.id));
        const QString shown = asked.prompts.isEmpty() ? QString() : asked.prompts.first().text;
        if (asked.prompts.size() != (question.isEmpty() ? 0 : 1) || !shown.startsWith(question))
            found << QStringLiteral("%1: asked \"%2\" in state %3").arg(s.startNumber).arg(shown).arg(state);
        if (dialog.loadedSheet() != s.id) {
            found << QStringLiteral("%1: not loaded").arg(s.startNumber);
            continue;
        }
        for (int jury = 1; jury <= JudgementPick::juries; ++jury) {
            const bool loads = !absent && reference.holds(jury) && !isAbsenceMark(reference.state(jury));
            const ACJudgementData& judgement = reference.judgement(jury);
            const HandwertungEdit* editor = dialog.editor(jury);
            int difficulty = 0;
            for (int group = 0; group < 3; ++group)
                difficulty += editor->difficultyGroup(group)->value();
            const bool typedIn = loads && reference.form(jury) == JudgementForm::Percent;
            const int tag = loads ? tagOf(judgement) : 0;
            if (editor->countBox(0)->value() != tag || (typedIn && difficulty != judgement.AbzugSchw)
                || (!loads && difficulty != 0))
                found << QStringLiteral("%1: jury %2 loaded row %3 (difficulty %4), in force row %5 (%6)")
                             .arg(s.startNumber)
                             .arg(jury)
                             .arg(editor->countBox(0)->value())
                             .arg(difficulty)
                             .arg(tag)
                             .arg(typedIn ? judgement.AbzugSchw : 0);
        }
        if (dialog.modified())
            found << QStringLiteral("%1: changed by loading").arg(s.startNumber);
    }
    return found;
}

// The result column of each starter's row of the exported results list.
QStringList TestReadersAgree::workbook()
{
    ResultsDocument document(*f);
    DesktopRecorder desktop;
    const QString book = tempFilePath(QStringLiteral("ergebnisse.xlsx"));
    chooseFile(*prompts, book, QStringLiteral("Excel 2007"));
    document.creator.excel();
    if (desktop.urls != QList<QUrl>{QUrl::fromLocalFile(book)})
        return {QStringLiteral("no workbook written")};
    const std::unique_ptr<ExcelReader> reader(ExcelReader::create(book));
    if (!reader || !reader->selectSheet(QStringLiteral("Ergebnisse")))
        return {QStringLiteral("the workbook cannot be read")};
    QMap<int, QMap<int, QString>> cells;
    int row = 0;
    int column = 0;
    for (; reader->nextCell(row, column); ++column)
        cells[row][column] = cellText(reader->cell(row, column));

    QStringList found;
    for (const GeneratedSheet& s : qAsConst(sheets)) {
        const JudgementsInForce& reference = inForce.value(s.id);
        const QString expected =
            listedResult(reference.sheetState(), declaredPoints - reference.list().average().totalDeduction);
        QString written;
        for (const QMap<int, QString>& line : qAsConst(cells)) {
            if (std::none_of(line.cbegin(), line.cend(),
                             [&s](const QString& text) { return wordsOf(text).contains(s.name); }))
                continue;
            for (const QString& text : line) {
                if (isResultText(text))
                    written = text;
            }
            break;
        }
        if (written != expected)
            found << QStringLiteral("%1: written \"%2\", in force \"%3\"").arg(s.startNumber).arg(written, expected);
    }
    return found;
}

// Each starter's entry of the displays' list: the results list's standing
// (a result for a final sheet, the code of an absence mark, no result for
// a sheet still running or aborted) over the judgements it counts, each
// jury's in force.
QStringList TestReadersAgree::displays()
{
    StartErgebnisList list;
    if (!f->db.getErgebnisListe(list, f->competition, 0, QString()))
        return {QStringLiteral("the list cannot be read")};
    QStringList found;
    for (const GeneratedSheet& s : qAsConst(sheets)) {
        const JudgementsInForce& reference = inForce.value(s.id);
        const StartErgebnisList_t* shown = nullptr;
        for (const StartErgebnisList_t* e : qAsConst(list.items)) {
            if (e && e->StartNr == s.startNumber)
                shown = e;
        }
        if (!shown) {
            found << QStringLiteral("%1: not shown").arg(s.startNumber);
            continue;
        }
        const StartErgebnisList_t expected = displayedEntry(*shown, reference);
        if (shown->result != expected.result || shown->avgExecution != expected.avgExecution
            || shown->lastTime != expected.lastTime)
            found << QStringLiteral("%1: shown %2 (execution %3, at %4), in force %5 (%6, at %7) in state %8")
                         .arg(s.startNumber)
                         .arg(shown->result)
                         .arg(shown->avgExecution)
                         .arg(shown->lastTime)
                         .arg(expected.result)
                         .arg(expected.avgExecution)
                         .arg(expected.lastTime)
                         .arg(reference.sheetState());
    }
    return found;
}

// The starters the statistics draw (the final ones) and, in each block,
// every jury's judgement in force in its place: its X count (the row's own
// mark) and its execution deduction; a stroke for a jury without one.
QStringList TestReadersAgree::statistics()
{
    QStringList found;
    QWidget parent;
    Statistik creator(*f);
    creator.optionsWidget(&parent);
    creator.setCompetition(f->competition);
    PageRecorder recorder;
    {
        QPainter painter(&recorder);
        if (!creator.paint(&painter))
            found << QStringLiteral("nothing drawn");
    }
    QSet<int> drawn;
    for (int page = 0; page < recorder.pages.size(); ++page) {
        for (const QString& text : recorder.texts(page)) {
            if (text.contains(QStringLiteral("   ")))
                drawn << text.section(QLatin1Char(' '), 0, 0).toInt();
        }
    }

    for (const GeneratedSheet& s : qAsConst(sheets)) {
        const JudgementsInForce& reference = inForce.value(s.id);
        if (drawn.contains(s.startNumber) != (reference.sheetState() == JudgementFinal))
            found << QStringLiteral("%1: %2 in state %3")
                         .arg(s.startNumber)
                         .arg(drawn.contains(s.startNumber) ? QStringLiteral("drawn") : QStringLiteral("not drawn"))
                         .arg(reference.sheetState());
        RecordingDevice device;
        if (!drawBlock(creator, device, s.id)) {
            found << QStringLiteral("%1: judgements unread").arg(s.startNumber);
            continue;
        }
        for (int jury = 1; jury <= JudgementPick::juries; ++jury) {
            const QStringList counts = valuesAt(device, Block::countBar(0, jury - 1));
            const QStringList totals = valuesAt(device, Block::totalBar(0, jury - 1));
            if (!reference.holds(jury)) {
                if (!counts.isEmpty() || !hasBaseStroke(device, Block::totalBar(0, jury - 1)))
                    found << QStringLiteral("%1: jury %2 drawn without a judgement in force")
                                 .arg(s.startNumber)
                                 .arg(jury);
                continue;
            }
            const ACJudgementData& judgement = reference.judgement(jury);
            const QStringList tag{QString::number(tagOf(judgement))};
            if (counts != tag || !totals.contains(pointsText(judgement.AbzugAusf)))
                found << QStringLiteral("%1: jury %2 drawn row %3 (%4), in force row %5 (%6)")
                             .arg(s.startNumber)
                             .arg(jury)
                             .arg(counts.join(QLatin1Char('/')), totals.join(QLatin1Char('/')), tag.first(),
                                  pointsText(judgement.AbzugAusf));
        }
    }
    return found;
}

// The check before going back to preparation counts every row whose state
// is no absence mark, on the file as generated, on its absence marks
// alone, and on them beside one row that is no jury's judgement in force.
QStringList TestReadersAgree::phaseCheck()
{
    int runs = 0;
    int unseen = 0;   // a row of a run in force nowhere
    for (const StoredRow& row : qAsConst(rows)) {
        if (isAbsenceMark(row.state))
            continue;
        ++runs;
        if (!unseen && row.id > 0 && inForce.value(row.sheet).judgement(row.jury).ID != row.id)
            unseen = row.id;
    }
    if (!unseen)
        return {QStringLiteral("the generated file holds no row of a run out of force")};

    // The office as a user starts it: its home folder, beside it a German
    // language folder with a rules database.
    home = testWorkDir() + QStringLiteral("/home");
    qputenv("HOME", home.toUtf8());
    const QString program = testWorkDir() + QStringLiteral("/program");
    if (!writeTestFile(program + QStringLiteral("/DE/lang.txt"), "Deutsch\n")
        || createRulesFile(program + QStringLiteral("/DE/Reglement.ldb")).isEmpty())
        return {QStringLiteral("no language folder")};
    setProgramFolder(program);
    QSettings().setValue(QStringLiteral("LANGUAGE"), QStringLiteral("DE"));
    ApplicationWindow::setToday(officeFixtureDate());
    const OfficeServices services = officeServices();
    installOfficeServices();
    DuvuvApplication::setEngineFactory(engineWithoutNetwork);
    QStringList found;
    const QString absenceMarksOnly = QStringLiteral("DELETE FROM wertung WHERE State NOT IN (5, 6)");
    found << refusedPreparation(QString(), runs, true)
          << refusedPreparation(absenceMarksOnly + QLatin1Char(';'), 0, false)
          << refusedPreparation(absenceMarksOnly + QStringLiteral(" AND ID <> %1;").arg(unseen), 1, true);
    found.removeAll(QString());
    DuvuvApplication::setEngineFactory(nullptr);
    officeServices() = services;
    JorvProps::setDB(&f->db);
    return found;
}

QString TestReadersAgree::refusedPreparation(const QString& reduce, int expectedRows, bool expectRefused)
{
    const QString name = reduce.isEmpty() ? QStringLiteral("the file as generated") : reduce;
    const QString path = home + QStringLiteral("/AppData/Local/Kavo_Velto/databases/Velto.ldb");
    QFile::remove(path);
    if (!QDir().mkpath(QFileInfo(path).path()) || !QFile::copy(f->db.fileName, path)
        || (!reduce.isEmpty() && !execOnFile(path, {reduce})))
        return name + QStringLiteral(": not copied");
    DebugLog started;
    PromptRecorder asked;
    DuvuvApplication window;
    if (!QTest::qWaitFor([&started] { return !started.lines().filter(QStringLiteral("Init version")).isEmpty(); }))
        return name + QStringLiteral(": the office did not start");
    int counted = -1;
    if (!window.database()->countJudgementRows(0, -1, true, counted) || counted != expectedRows)
        return name + QStringLiteral(": %1 rows of runs counted, %2 stored").arg(counted).arg(expectedRows);
    asked.prompts.clear();
    window.setMainWindow(1);
    const bool refused = window.phase() != 1;
    const bool told = asked.prompts.size() == 1 && asked.prompts.first().text.startsWith(alreadyJudged);
    if (refused != expectRefused || told != expectRefused)
        return name + QStringLiteral(": preparation %1 (%2)")
                          .arg(refused ? QStringLiteral("refused") : QStringLiteral("allowed"))
                          .arg(asked.prompts.isEmpty() ? QString() : asked.prompts.first().text);
    return QString();
}

JORV_TEST_MAIN(TestReadersAgree)

} // namespace tst_readersagree
#include "tst_readersagree.moc"
