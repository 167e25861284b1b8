// The office's own documents over generated competitions, printed as the
// office prints them and read back from the PDF.
//
// Each competition is made from its seed: 20 to 420 starters in areas of at
// most 90 (a start list changes area at every hundred of the start numbers),
// singles, pairs and teams of four and six, clubs with long names, three
// juries' final judgements for most starters, and for two seeds in three a
// workbook of the cup series' earlier rounds spread over several sheets.
// Every document is made by its creator and printed through the creator's
// print(QPrinter*) into a high-resolution PDF on A4 and on A5:
//   results list, start list (default options, every option, and the
//   time plan with the planned start times), medal document, licence
//   control list, World Cup and East European Cup standings, and the
//   overview of the entry fees.
// pdftotext reads every page back; what is checked:
//   - "n / N" on page n of N pages (after the header and the footer, the
//     body follows it on the page);
//   - every page shows something of the body after it, more than the head
//     rows of a table that a page repeats;
//   - no lost word: every word of the body, in document order, is found on
//     the pages, in their order (a word a narrow column breaks over two
//     lines found as its parts), and no fewer times than the body holds it;
//   - no cut row: a table row (not a head row repeated on every page) has its
//     words on one page, and no word of the rows is printed more often than
//     the body holds it (a line drawn at the foot of one page and the top
//     of the next);
//   - no head of a table's part alone: a row with words right after a table
//     row without any, and followed by a row with words (the cup standings'
//     discipline titles and their clubs' head row), is on the page where the
//     row after it begins;
//   - no broken word (pdftotext -bbox): no number, date, result or word of
//     a table's head rows printed in pieces over the lines of its column,
//     no two words of the body printed as one (cells drawn without a gap).
// Prints are timed beside the toolkit's own print of the same body
// (QTextDocument::print, without a page size) into the same printer: the
// ratio of milliseconds per page. Time it on one core (taskset).
//
// Usage:
//   bench_officedocuments [--seeds FIRST-LAST] [--starters N] [--eec STARTERS] [--keep FOLDER]
//                         [--only DOCUMENTS] [--qt-every N] [--no-qt] [--papers A4,A5,A6]
// Default: seeds 1-81 on A4 and A5; --papers names the papers printed on,
// and the report gives the pages per 100 starters and the seconds per
// print (by the clock and of the processor's time) of each document on each
// of them. --starters gives every competition that many starters.
// --eec prints only the East European Cup standings of
// one competition of that many starters on A5 (3000: the long body).
// The toolkit's print is timed beside ours in every competition whose seed
// --qt-every divides (default 9), for prints of up to 300 pages.
// --only prints the documents listed (0 results list, 1 start list, 2 start
// list with every option, 3 medal document, 4 licence list, 5 World Cup, 6
// East European Cup, 7 time plan: the start list with the planned start
// times, 8 fee overview), as "0,1,5".
// --keep copies the PDF of every print with a fault into the folder, and
// its body as HTML.
// Run in parallel by seed ranges, each on a core of its own:
//   taskset -c 0 bench_officedocuments --seeds 1-27 & taskset -c 1 ... --seeds 28-54 & ...

#include "benchtiming.h"
#include "competitiongenerator.h"
#include "printedwords.h"
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "core/usermessages.h"
#include "documents/excelwriter.h"
#include "documents/lizenzcontrolcreator.h"
#include "documents/starterlistcreator.h"
#include "documents/ergebnislistcreator.h"
#include "model/accompetitordata.h"
#include "model/athlete.h"
#include "model/club.h"
#include "model/competition.h"
#include "model/rorezarivivezedb.h"
#include "frame/jorvdbselector.h"
#include "records/medaillendoccreator.h"
#include "records/startgeldcreator.h"
#include "records/ucidoccreator.h"
#include "running/duvuvsettings.h"
#include "running/duvuvtimestore.h"
#include "sheets/acstartresultlist.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

using namespace bench;

// ---- the competition ----------------------------------------------------------

const char* const disciplineNames[] = {"", "1er Kunstradfahren", "2er Kunstradfahren", "", "4er Kunstradfahren",
                                       "4er Einradfahren", "6er Kunstradfahren", "6er Einradfahren"};

QStringList rulesRows()
{
    QStringList rows;
    const int kinds[] = {0, 1, 2, 0, 4, 3, 6, 5};
    for (int d : {1, 2, 4, 5, 6, 7})
        rows << QStringLiteral("INSERT INTO Disziplinen VALUES (%1, '%2', %3);")
                    .arg(d)
                    .arg(QLatin1String(disciplineNames[d]))
                    .arg(kinds[d]);
    const char* const classes[][4] = {{"1", "0", "10", "Schüler U11|Schülerinnen U11"},
                                      {"2", "11", "12", "Schüler U13|Schülerinnen U13"},
                                      {"3", "13", "14", "Schüler U15|Schülerinnen U15"},
                                      {"4", "15", "16", "Jugend U17 männlich|Jugend U17 weiblich"},
                                      {"5", "17", "18", "Junioren U19|Juniorinnen U19"},
                                      {"6", "17", "18", "Junioren|Juniorinnen"},
                                      {"7", "19", "99", "Elite Männer|Elite Frauen"}};
    for (const auto& c : classes) {
        const QStringList names = QString::fromUtf8(c[3]).split(QLatin1Char('|'));
        rows << QStringLiteral("INSERT INTO Altersklassen VALUES ('%1', %2, %3, '', 0, '%4', '%5', '0');")
                    .arg(QLatin1String(c[0]), QLatin1String(c[1]), QLatin1String(c[2]), names[0], names[1]);
    }
    return rows;
}

template<typename T>
const T& pick(std::mt19937& rng, const std::vector<T>& from)
{
    return from[rng() % from.size()];
}

QString clubName(std::mt19937& rng, int c)
{
    static const std::vector<QString> kinds = {
        QStringLiteral("Radsportverein"), QStringLiteral("Rad- und Kraftfahrerverein"),
        QStringLiteral("Kunstrad- und Einradsportgemeinschaft"), QStringLiteral("RV"), QStringLiteral("RSV"),
        QStringLiteral("Radfahrerverein Wanderlust"), QStringLiteral("Turn- und Sportverein")};
    static const std::vector<QString> towns = {
        QStringLiteral("Oberschleißheim-Lustheim"), QStringLiteral("Sankt Georgen im Schwarzwald"),
        QStringLiteral("Wolfenbüttel"), QStringLiteral("Groß-Umstadt"), QStringLiteral("Halle"),
        QStringLiteral("Unterkochen"), QStringLiteral("Kirchheim unter Teck"),
        QStringLiteral("Bischofswerda-Großdrebnitz"), QStringLiteral("Praha")};
    QString name = pick(rng, kinds) + QLatin1Char(' ') + pick(rng, towns);
    if (rng() % 3 == 0)
        name += QStringLiteral(" %1 e.V.").arg(1880 + int(rng() % 130));
    return name + QStringLiteral(" %1").arg(c);
}

struct Generated
{
    RorezarivIvezeDB db;
    ReglementDB reglement;
    int competition = 0;
    int starters = 0;
    QString wcBook;   // earlier rounds of the World Cup, empty for none
    QString eecBook;  // the same of the East European Cup
};

QString personName(std::mt19937& rng, int a, bool first)
{
    static const std::vector<QString> firsts = {
        QStringLiteral("Anna-Lena"), QStringLiteral("Jürgen"), QStringLiteral("Marie"), QStringLiteral("Maximilian"),
        QStringLiteral("Zoë"),       QStringLiteral("Lukáš"),  QStringLiteral("Sophie"), QStringLiteral("Ferenc")};
    static const std::vector<QString> lasts = {
        QStringLiteral("Müller-Lüdenscheidt"), QStringLiteral("Schmidt"), QStringLiteral("Novák"),
        QStringLiteral("Großkreutz"), QStringLiteral("Oberhuber"), QStringLiteral("Weiß"),
        QStringLiteral("Kowalczyk"), QStringLiteral("Brandenburger-Hohenstein")};
    return (first ? pick(rng, firsts) : pick(rng, lasts)) + QString::number(a);
}

// The earlier rounds of a cup series as the previous office exported them:
// the tables of the disciplines spread over sheets (the East European Cup on
// one sheet), each table a title, a row of column heads (World Cup) and its
// starters, an empty row after it.
bool writeCupBook(const QString& path, const QList<JorvDBString>& disciplines, bool eec, std::mt19937& rng)
{
    std::unique_ptr<ExcelWriter> writer = ExcelWriter::create(path);
    if (!writer)
        return false;
    const int sheets = eec ? 1 : 2 + int(rng() % 3);
    int table = 0;
    for (int s = 0; s < sheets; ++s) {
        writer->addSheet(QStringLiteral("Blatt %1").arg(s + 1));
        int row = 0;
        for (; table < disciplines.size() && (eec || table * sheets < (s + 1) * disciplines.size()); ++table) {
            const JorvDBString& d = disciplines.at(table);
            writer->write(row, eec ? 1 : 0, d.text);
            ++row;
            if (!eec) {
                const char* const heads[] = {"Platz", "Name", "Nation", "Verein", "total", "1", "2", "3", "4",
                                             "total", "1", "2", "3", "4"};
                for (int c = 0; c < 14; ++c)
                    writer->write(row, c, QString::fromLatin1(heads[c]));
                ++row;
            }
            const int rows = 2 + int(rng() % 25);
            for (int r = 0; r < rows; ++r, ++row) {
                const QString name = personName(rng, 9000 + r, false).toUpper() + QLatin1Char(' ')
                                     + personName(rng, 9000 + r, true);
                const QString club = clubName(rng, 900 + r);
                const int result = 5000 + int(rng() % 15000);
                const int points = 10 + int(rng() % 90);
                if (eec) {
                    writer->write(row, 1, name);
                    writer->write(row, 2, club);
                    writer->write(row, 3, QString::number(result / 100.0, 'f', 2));
                    writer->write(row, 4, QString::number(r + 1));
                    writer->write(row, 5, QString::number(points));
                } else {
                    writer->write(row, 0, QString::number(r + 1));
                    writer->write(row, 1, name);
                    writer->write(row, 2, QStringLiteral("GER"));
                    writer->write(row, 3, club);
                    writer->write(row, 5, QString::number(result / 100.0, 'f', 2));
                    writer->write(row, 10, QString::number(points));
                }
            }
            ++row;
        }
    }
    const bool saved = writer->save(path);
    writer->discard();
    return saved;
}

bool generate(Generated& g, const QString& folder, quint32 seed, int starters)
{
    std::mt19937 rng(seed * 7919u + 17u);
    g.starters = starters > 0 ? starters : 20 + int(rng() % 401);
    const QString rules = folder + QStringLiteral("/rules%1.ldb").arg(seed);
    if (!check(writeRulesFile(rules, "15.03.2022", rulesRows()), "rules file") || !g.reglement.open(rules, true))
        return false;
    if (!check(g.db.open(folder + QStringLiteral("/office%1.db").arg(seed), false), "open"))
        return false;
    JorvProps::setDB(&g.db);

    const int clubs = 3 + g.starters / 8;
    g.db.exec("BEGIN;");
    static const std::vector<QString> nations = {QStringLiteral("GER"), QStringLiteral("AUT"), QStringLiteral("SUI"),
                                                 QStringLiteral("CZE"), QStringLiteral("HUN")};
    for (int c = 1; c <= clubs; ++c) {
        Club club;
        club.setName(clubName(rng, c));
        club.Verband = QStringLiteral("Landesverband %1").arg(c % 9);
        club.Nation = pick(rng, nations);
        if (g.db.insertVerein(club) != c)
            return check(false, "club");
    }
    std::vector<Entry> entries;
    int athletes = 0;
    for (int i = 0; i < g.starters; ++i) {
        const int r = int(rng() % 100);
        Entry e{};
        e.discipline = r < 50 ? 1 : r < 80 ? 2 : r < 95 ? (r % 2 ? 4 : 5) : (r % 2 ? 6 : 7);
        e.gender = 1 + int(rng() % 2);
        e.ageClass = 1 + int(rng() % 7);
        e.club = 1 + int(rng() % clubs);
        for (int a = 0; a < athleteCount(e.discipline); ++a)
            e.athletes[a] = ++athletes;
        e.given = 8000 + int(rng() % 15000);
        entries.push_back(e);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::make_tuple(a.discipline, a.gender, a.ageClass) < std::make_tuple(b.discipline, b.gender, b.ageClass);
    });
    // Athletes of the entry's club, now and then of another (a start
    // community).
    int next = 1;
    for (const Entry& e : entries) {
        for (int a = 0; a < athleteCount(e.discipline); ++a, ++next) {
            Athlete athlete;
            athlete.Verein = rng() % 10 ? e.club : 1 + int(rng() % clubs);
            athlete.setVorname(personName(rng, next, true));
            athlete.setNachname(personName(rng, next, false));
            athlete.Nation = pick(rng, nations);
            athlete.birthDate = QDate(1990 + int(rng() % 20), 1 + int(rng() % 12), 1 + int(rng() % 28));
            athlete.gender = e.gender;
            if (rng() % 4)
                athlete.uciId.text = QStringLiteral("100%1").arg(10000000 + int(rng() % 89999999));
            if (g.db.insertSportler(athlete) != next)
                return check(false, "athlete");
        }
    }
    if (!g.db.exec("COMMIT;"))
        return false;

    Competition competition;
    competition.date = QDate(2026, 12, 12);
    competition.Ort = QStringLiteral("Sankt Georgen im Schwarzwald");
    competition.Name = QStringLiteral("Internationaler Hallenradsport-Pokal %1").arg(seed);
    g.competition = g.db.insertWettkampf(competition);
    if (!check(g.competition > 0, "competition") || !storeEntries(g.db, entries))
        return false;
    setCurrentWettkampf(g.competition);
    setUciRanking(5 + int(seed % 3));
    // Areas of 40 to 90 starters in list order.
    int area = 1;
    int inArea = 0;
    int areaSize = 40 + int(rng() % 51);
    for (Entry& e : entries) {
        if (inArea == areaSize) {
            ++area;
            inArea = 0;
            areaSize = 40 + int(rng() % 51);
        }
        e.startNr = area * 100 + 1 + inArea++;
        g.db.setStartNr(StarterIdPair{e.id, e.startNr});
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        switch (rng() % 50) {
        case 0: g.db.setAbsent(e.id, g.competition, false); break;
        case 1: g.db.setAbsent(e.id, g.competition, true); break;
        case 2:
        case 3: break;
        default:
            for (int jury = 1; jury <= 3; ++jury) {
                if (!storeJudgement(g.db, e, g.competition, jury, makeJuror(rng)))
                    return false;
            }
        }
    }
    if (seed % 3 != 0) {
        QList<JorvDBString> disciplines;
        ACStartResultlist(&g.db, &g.reglement, g.competition, -1).getDisziplinen(disciplines);
        g.wcBook = folder + QStringLiteral("/wc%1.xlsx").arg(seed);
        g.eecBook = folder + QStringLiteral("/eec%1.xlsx").arg(seed);
        if (!check(writeCupBook(g.wcBook, disciplines, false, rng) && writeCupBook(g.eecBook, disciplines, true, rng),
                   "cup workbooks"))
            return false;
    }
    return true;
}

// ---- the documents --------------------------------------------------------------

// A creator with its body in reach.
template<typename Creator>
class Open : public Creator
{
public:
    using Creator::Creator;
    QTextDocument& bodyDocument() { return this->body; }
    QButtonGroup* group() { return this->optionGroup; }
};

enum Document {
    Results,
    StartDefault,
    StartEvery,
    Medals,
    Licences,
    WorldCup,
    EastEuropeanCup,
    TimePlan,
    FeeOverview,
    DocumentCount
};
const char* const documentNames[] = {"results list", "start list", "start list, every option", "medal document",
                                     "licence list", "World Cup",  "East European Cup",        "time plan",
                                     "fee overview"};

// Answers the creators' questions: a cup series has earlier rounds when the
// competition has a workbook of them.
struct Answers
{
    QString book;
    UserPromptHandler previous;
    DialogRunner previousRunner;

    Answers()
    {
        previous = setUserPromptHandler([this](const UserPrompt& prompt) {
            UserAnswer answer = defaultAnswer(prompt);
            if (prompt.kind == UserPrompt::Question && prompt.title == QLatin1String("Cup Serien"))
                answer.button = book.isEmpty() ? QMessageBox::No : QMessageBox::Yes;
            if (prompt.kind == UserPrompt::OpenFile)
                answer.path = book;
            return answer;
        });
        previousRunner = setDialogRunner([](QDialog&) { return int(QDialog::Accepted); });
    }
    ~Answers()
    {
        setUserPromptHandler(previous);
        setDialogRunner(previousRunner);
    }
};

void checkEveryOption(QWidget* panel)
{
    for (QCheckBox* box : panel->findChildren<QCheckBox*>()) {
        if (box->objectName().startsWith(QLatin1String("option")) && !box->isChecked())
            box->click();
    }
}

template<typename Creator>
void connectValues(Creator& creator)
{
    QObject::connect(
        &creator, &StarterlistCreator::getQualiPoints, &creator, [](int, int& points) { points = 9000; },
        Qt::DirectConnection);
    QObject::connect(
        &creator, &StarterlistCreator::getFactor, &creator, [](int, double& factor) { factor = 1.25; },
        Qt::DirectConnection);
}

// Makes the document and hands its creator to print.
bool makeDocument(Generated& g, Document kind, Answers& answers,
                  const std::function<void(DocCreator&, QTextDocument&)>& print)
{
    QWidget panelParent;
    switch (kind) {
    case Results: {
        Open<ErgebnislistCreator> creator(&g.db, &g.reglement, g.competition);
        connectValues(creator);
        creator.optionsWidget(&panelParent);
        creator.create();
        print(creator, creator.bodyDocument());
        return true;
    }
    case StartDefault:
    case StartEvery:
    case TimePlan: {
        Open<StarterlistCreator> creator(&g.db, &g.reglement, g.competition);
        connectValues(creator);
        QObject::connect(
            &creator, &StarterlistCreator::addTimes, &creator,
            [&g](ACStartResultlist& list) { DuvuvTimeStore::addTimes(list, &g.db); }, Qt::DirectConnection);
        QWidget* panel = creator.optionsWidget(&panelParent);
        if (kind == StartEvery)
            checkEveryOption(panel);
        if (kind == TimePlan) {
            for (QCheckBox* box : panel->findChildren<QCheckBox*>()) {
                if (box->objectName() == QLatin1String("option32") && !box->isChecked())
                    box->click();
            }
        }
        creator.create();
        print(creator, creator.bodyDocument());
        return true;
    }
    case Medals: {
        Open<MedaillenDocCreator> creator(&g.db, &g.reglement, g.competition);
        creator.create();
        print(creator, creator.bodyDocument());
        return true;
    }
    case Licences: {
        Open<LizenzControlCreator> creator(&g.db, &g.reglement, g.competition);
        creator.optionsWidget(&panelParent);
        creator.create();
        print(creator, creator.bodyDocument());
        return true;
    }
    case WorldCup:
    case EastEuropeanCup: {
        Open<UciDocCreator> creator(&g.db, &g.reglement, g.competition);
        creator.optionsWidget(&panelParent);
        QAbstractButton* option = creator.group()->button(kind == WorldCup ? 4 : 5);
        if (!option)
            return check(false, "cup option");
        option->setChecked(true);
        answers.book = kind == WorldCup ? g.wcBook : g.eecBook;
        creator.create();
        print(creator, creator.bodyDocument());
        return true;
    }
    case FeeOverview: {
        Open<StartgeldCreator> creator(&g.db, &g.reglement, g.competition);
        creator.setCompetition(g.competition);
        creator.optionsWidget(&panelParent);
        auto* clubs = panelParent.findChild<JorvDBSelector*>(QStringLiteral("clubSelector"));
        if (!clubs)
            return check(false, "club selector");
        clubs->setCurrentId(StartgeldCreator::Overview);
        creator.create();
        print(creator, creator.bodyDocument());
        return true;
    }
    default: return false;
    }
}

// ---- reading the PDF back ---------------------------------------------------------

QStringList wordsOf(QString text)
{
    text.replace(QChar(QChar::Nbsp), QLatin1Char(' '));
    return text.normalized(QString::NormalizationForm_KC)
        .split(QRegularExpression(QStringLiteral("[\\s\\x{2028}\\x{2029}\\x{fffc}]+"),
                                 QRegularExpression::UseUnicodePropertiesOption),
               Qt::SkipEmptyParts);
}

QStringList pdfPages(const QString& path)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    if (!text.waitForFinished(600000))
        return {};
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

struct Word
{
    QString text;
    int row = -1;      // index of the table row, -1 outside a table's body rows
    bool head = false;  // in a head row of a table
};

// The words of the body in document order, each with its table row; the
// rows that head a part of their table (words right after a row without
// any, a row with words after them).
std::vector<Word> bodyWords(QTextDocument& body, int& rows, std::vector<int>* partHeads = nullptr)
{
    std::vector<Word> words;
    std::map<std::pair<QTextTable*, int>, int> rowIndex;
    std::vector<std::pair<QTextTable*, bool>> rowShows;  // by row index: its table, whether it has words
    for (QTextBlock block = body.begin(); block.isValid(); block = block.next()) {
        int row = -1;
        bool head = false;
        if (QTextTable* table = QTextCursor(block).currentTable()) {
            const int r = table->cellAt(block.position()).row();
            head = r < table->format().headerRowCount();
            if (!head) {
                auto at = rowIndex.emplace(std::make_pair(table, r), int(rowIndex.size())).first;
                row = at->second;
                if (row == int(rowShows.size()))
                    rowShows.push_back({table, false});
            }
        }
        for (const QString& w : wordsOf(block.text())) {
            words.push_back({w, row, head});
            if (row >= 0)
                rowShows[size_t(row)].second = true;
        }
    }
    rows = int(rowIndex.size());
    for (size_t r = 1; partHeads && r + 1 < rowShows.size(); ++r) {
        if (rowShows[r].second && !rowShows[r - 1].second && rowShows[r + 1].second
            && rowShows[r - 1].first == rowShows[r].first && rowShows[r + 1].first == rowShows[r].first)
            partHeads->push_back(int(r));
    }
    return words;
}

struct Faults
{
    int pages = 0;
    int wrongNumbers = 0;  // pages without their "n / N"
    int emptyPages = 0;    // pages without body text
    int lostWords = 0;
    int cutRows = 0;       // rows over a page end
    int doubledWords = 0;  // row words printed more often than the body has them
    int headsAlone = 0;    // heads of a table's part on an earlier page than its first row
    int brokenWords = 0;   // values and heads in pieces, words run together
    QStringList notes;
    int total() const
    {
        return wrongNumbers + emptyPages + lostWords + cutRows + doubledWords + headsAlone + brokenWords;
    }
    void add(const Faults& f)
    {
        pages += f.pages;
        wrongNumbers += f.wrongNumbers;
        emptyPages += f.emptyPages;
        lostWords += f.lostWords;
        cutRows += f.cutRows;
        doubledWords += f.doubledWords;
        headsAlone += f.headsAlone;
        brokenWords += f.brokenWords;
    }
};

// Numbers, dates, results and the words of head rows printed whole; no two
// words of the body printed as one.
void checkBrokenWords(const QString& path, const std::vector<Word>& words, Faults& f)
{
    static const QRegularExpression value(
        QStringLiteral("^([-+]?[0-9]+([.,:][0-9]+)*|_+[.,]_+|[0-9A-F]{8})$"));
    QSet<QString> whole;
    QSet<QString> known;
    for (const Word& w : words) {
        known.insert(w.text);
        if (w.head || value.match(w.text).hasMatch())
            whole.insert(w.text);
    }
    const QVector<QVector<PrintedWord>> pages = printedWords(path, true);
    const QStringList broken = brokenOverLines(pages, whole);
    const QStringList joined = runTogether(pages, known);
    f.brokenWords = broken.size() + joined.size();
    if (!broken.isEmpty())
        f.notes << QStringLiteral("%1 words in pieces: %2")
                       .arg(broken.size())
                       .arg(QStringList(broken.mid(0, 6)).join(", "));
    if (!joined.isEmpty())
        f.notes << QStringLiteral("%1 words run together: %2")
                       .arg(joined.size())
                       .arg(QStringList(joined.mid(0, 6)).join(", "));
}

Faults checkPdf(const QString& path, QTextDocument& body)
{
    Faults f;
    const QStringList pages = pdfPages(path);
    f.pages = pages.size();
    if (pages.isEmpty()) {
        f.emptyPages = 1;
        f.notes << QStringLiteral("no page");
        return f;
    }
    // What the body put on each page (what follows "n / N"), without
    // spaces: a word a narrow column breaks over lines is found whole, and
    // two cells drawn without a gap give their words apart. pageOf holds the
    // page of each character.
    QString stream;
    std::vector<int> pageOf;
    std::vector<int> pageStart;
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList words = wordsOf(pages.at(p));
        const QString n = QString::number(p + 1);
        const QString of = QString::number(pages.size());
        int at = -1;
        for (int i = 0; i + 2 < words.size() && at < 0; ++i) {
            if (words.at(i) == n && words.at(i + 1) == QLatin1String("/") && words.at(i + 2) == of)
                at = i + 3;
        }
        pageStart.push_back(stream.size());
        if (at < 0) {
            ++f.wrongNumbers;
            f.notes << QStringLiteral("page %1 without \"%1 / %2\"").arg(p + 1).arg(pages.size());
            continue;
        }
        if (at >= words.size()) {
            ++f.emptyPages;
            f.notes << QStringLiteral("page %1 of %2 without body text").arg(p + 1).arg(pages.size());
        }
        for (int i = at; i < words.size(); ++i) {
            stream += words.at(i);
            pageOf.insert(pageOf.end(), size_t(words.at(i).size()), p);
        }
    }

    int rows = 0;
    std::vector<int> partHeads;
    const std::vector<Word> words = bodyWords(body, rows, &partHeads);
    // The texts of the head rows of each table, and the headings: a page
    // may repeat them.
    std::set<QString> repeatable;
    {
        QString head;
        bool inHead = false;
        for (const Word& w : words) {
            if (w.head || w.row < 0) {
                head += w.text;
                inHead = true;
            } else if (inHead) {
                repeatable.insert(head);
                head.clear();
                inHead = false;
            }
        }
    }
    // The words in order against the pages: each is looked for a little
    // way ahead of the last one found.
    // A word is looked for where nothing was found yet, a row's words from
    // where its row begins: a row split over a page end gives each of its
    // cells' first part on one page and the rest on the next.
    const int ahead = 800;
    int reached = 0;  // the end of the last word found
    int rowFrom = 0;  // where the current row's words are looked for
    std::vector<bool> used(size_t(stream.size()), false);
    std::vector<int> firstPage(size_t(rows), -1), lastPage(size_t(rows), -1);
    QStringList lost;
    QStringList extra;
    int lastRow = -1;
    QString lastRowText;
    for (const Word& w : words) {
        const bool newRow = w.row < 0 || w.row != lastRow;
        if (newRow)
            rowFrom = reached;
        const QStringView reach = QStringView(stream).left(std::min(int(stream.size()), reached + ahead));
        int start = reach.indexOf(w.text, w.row >= 0 ? rowFrom : reached);
        while (start >= 0 && std::find(used.begin() + start, used.begin() + start + w.text.size(), true)
                                 != used.begin() + start + w.text.size())
            start = reach.indexOf(w.text, start + 1);
        if (start < 0) {
            lost << w.text;
            continue;
        }
        std::fill(used.begin() + start, used.begin() + start + w.text.size(), true);
        if (newRow && w.row >= 0 && start > reached) {
            // Skipped before a row: only what a page repeats at its top.
            // A row's words may have been found in the head repeated above
            // it: then the row itself was skipped.
            QString skipped = stream.mid(reached, start - reached);
            if (!lastRowText.isEmpty() && skipped.endsWith(lastRowText))
                skipped.chop(lastRowText.size());
            // Numbers alone are left aside: a narrow column breaks a row's
            // equal numbers ("4", "4") into digits that match one another.
            bool repeated = skipped.isEmpty()
                            || QRegularExpression(QStringLiteral("^[0-9,./-]+$")).match(skipped).hasMatch();
            for (const QString& head : repeatable)
                repeated = repeated || head.contains(skipped);
            if (!repeated)
                extra << QStringLiteral("\"%1\" on page %2").arg(skipped.left(40)).arg(pageOf[size_t(reached)] + 1);
        }
        const int end = start + w.text.size();
        reached = std::max(reached, end);
        if (newRow)
            lastRowText.clear();
        lastRow = w.row;
        if (w.row >= 0) {
            lastRowText += w.text;
            int& first = firstPage[size_t(w.row)];
            first = first < 0 ? pageOf[size_t(start)] : std::min(first, pageOf[size_t(start)]);
            lastPage[size_t(w.row)] = std::max(lastPage[size_t(w.row)], pageOf[size_t(end - 1)]);
        }
    }
    for (int p = 0; p < pages.size(); ++p) {
        const int end = p + 1 < pages.size() ? pageStart[size_t(p + 1)] : stream.size();
        const QString text = stream.mid(pageStart[size_t(p)], end - pageStart[size_t(p)]);
        if (!text.isEmpty() && repeatable.count(text)) {
            ++f.emptyPages;
            f.notes << QStringLiteral("page %1 of %2 shows only the head rows it repeats").arg(p + 1).arg(pages.size());
        }
    }
    f.lostWords = lost.size();
    if (!lost.isEmpty())
        f.notes << QStringLiteral("%1 words lost: %2").arg(lost.size()).arg(QStringList(lost.mid(0, 8)).join(' '));
    QStringList cut;
    for (int r = 0; r < rows; ++r) {
        if (firstPage[size_t(r)] >= 0 && lastPage[size_t(r)] > firstPage[size_t(r)]) {
            ++f.cutRows;
            cut << QStringLiteral("row %1 on pages %2-%3").arg(r).arg(firstPage[size_t(r)] + 1).arg(lastPage[size_t(r)] + 1);
        }
    }
    if (!cut.isEmpty())
        f.notes << QStringLiteral("%1 rows cut: %2").arg(cut.size()).arg(QStringList(cut.mid(0, 4)).join(", "));
    QStringList alone;
    for (int head : partHeads) {
        if (lastPage[size_t(head)] >= 0 && firstPage[size_t(head + 1)] > lastPage[size_t(head)])
            alone << QStringLiteral("row %1 on page %2").arg(head).arg(lastPage[size_t(head)] + 1);
    }
    f.headsAlone = alone.size();
    if (!alone.isEmpty())
        f.notes << QStringLiteral("%1 heads of a part alone at a page's foot: %2")
                       .arg(alone.size())
                       .arg(QStringList(alone.mid(0, 4)).join(", "));
    f.doubledWords = extra.size();
    if (!extra.isEmpty())
        f.notes << QStringLiteral("%1 times text printed that the body does not hold there: %2")
                       .arg(extra.size())
                       .arg(QStringList(extra.mid(0, 4)).join(", "));
    checkBrokenWords(path, words, f);
    return f;
}

// ---- the sweep ------------------------------------------------------------------------

struct Tally
{
    int prints = 0;
    int competitions = 0;
    Faults faults;
    int faultyPrints = 0;
    double ms = 0;
    // The office's prints that were timed beside the toolkit's.
    int timedPages = 0;
    double timedMs = 0;
    int qtPages = 0;
    double qtMs = 0;
};

// The prints of one document on one paper: pages and time per starter.
struct PaperTally
{
    int prints = 0;
    int pages = 0;
    long starters = 0;
    double ms = 0;
    double processorMs = 0;
};

double msSince(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

void printOne(DocCreator& creator, QTextDocument& body, QPageSize::PageSizeId paper, const QString& path,
              const QString& qtPath, bool timeQt, const QString& what, const QString& keep, Tally& tally,
              PaperTally* onPaper = nullptr, int starters = 0)
{
    QFile::remove(path);
    QElapsedTimer timer;
    qint64 processor = 0;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(paper));
        timer.start();
        processor = processorMs();
        creator.print(&printer);
    }
    const double ms = msSince(timer);
    processor = processorMs() - processor;
    const Faults f = checkPdf(path, body);
    if (onPaper) {
        ++onPaper->prints;
        onPaper->pages += f.pages;
        onPaper->starters += starters;
        onPaper->ms += ms;
        onPaper->processorMs += processor;
    }
    ++tally.prints;
    tally.ms += ms;
    tally.faults.add(f);
    if (f.total()) {
        ++tally.faultyPrints;
        printf("FAULT %s: %s\n", qPrintable(what), qPrintable(f.notes.join(QStringLiteral("; "))));
        if (!keep.isEmpty()) {
            // The PDF and the body as HTML.
            const QString base =
                keep + QLatin1Char('/') + QString(what).replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
            QFile::copy(path, base + QStringLiteral(".pdf"));
            QFile html(base + QStringLiteral(".html"));
            if (html.open(QIODevice::WriteOnly))
                html.write(body.toHtml().toUtf8());
        }
    }
    double qtMs = 0;
    int qtPages = 0;
    // The toolkit's print of a long body takes minutes: timed up to 300 pages.
    if (timeQt && f.pages <= 300) {
        // The toolkit's own print of the same body, in the same orientation.
        std::unique_ptr<QTextDocument> copy(body.clone());
        copy->setPageSize(QSizeF());
        QFile::remove(qtPath);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(qtPath);
        printer.setPageSize(QPageSize(paper));
        QFile::remove(qtPath);
        timer.start();
        copy->print(&printer);
        qtMs = msSince(timer);
        qtPages = pdfPages(qtPath).size();
        tally.qtMs += qtMs;
        tally.qtPages += qtPages;
        tally.timedMs += ms;
        tally.timedPages += f.pages;
    }
    printf("print %s: %d pages %.1f ms, Qt's %d pages %.1f ms\n", qPrintable(what), f.pages, ms, qtPages, qtMs);
    fflush(stdout);
}

QString paperName(QPageSize::PageSizeId paper)
{
    return QPageSize(paper).name();
}

// Pages per 100 starters and seconds per print (by the clock and of the
// processor's time) of each document on each paper.
void reportPapers(const std::map<std::pair<int, QPageSize::PageSizeId>, PaperTally>& papers)
{
    if (papers.empty())
        return;
    printf("\n%-26s %-6s %6s %7s %12s %10s %12s\n", "document", "paper", "prints", "pages", "pages/100st", "s/print",
           "cpu s/print");
    for (const auto& t : papers) {
        const PaperTally& d = t.second;
        printf("%-26s %-6s %6d %7d %12.1f %10.2f %12.2f\n", documentNames[t.first.first],
               qPrintable(paperName(t.first.second)), d.prints, d.pages,
               d.starters ? 100.0 * d.pages / d.starters : 0.0, d.prints ? d.ms / 1000 / d.prints : 0.0,
               d.prints ? d.processorMs / 1000 / d.prints : 0.0);
    }
}

void report(const std::map<int, Tally>& tallies)
{
    // ms/page of all prints; the ratio of those timed beside the toolkit's.
    printf("\n%-26s %6s %7s %6s %6s %6s %6s %6s %6s %6s %9s %9s %9s %6s\n", "document", "prints", "pages", "faulty",
           "n/N", "empty", "lost", "cut", "extra", "alone", "ms/page", "timed/pg", "Qt ms/pg", "ratio");
    Tally all;
    for (const auto& t : tallies) {
        const Tally& d = t.second;
        const double per = d.faults.pages ? d.ms / d.faults.pages : 0;
        const double timedPer = d.timedPages ? d.timedMs / d.timedPages : 0;
        const double qtPer = d.qtPages ? d.qtMs / d.qtPages : 0;
        printf("%-26s %6d %7d %6d %6d %6d %6d %6d %6d %6d %9.2f %9.2f %9.2f %6.2f\n", documentNames[t.first], d.prints,
               d.faults.pages, d.faultyPrints, d.faults.wrongNumbers, d.faults.emptyPages, d.faults.lostWords,
               d.faults.cutRows, d.faults.doubledWords, d.faults.headsAlone, per, timedPer, qtPer,
               qtPer > 0 ? timedPer / qtPer : 0);
        all.prints += d.prints;
        all.faults.add(d.faults);
        all.faultyPrints += d.faultyPrints;
        all.ms += d.ms;
        all.qtMs += d.qtMs;
        all.qtPages += d.qtPages;
        all.timedMs += d.timedMs;
        all.timedPages += d.timedPages;
    }
    const double per = all.faults.pages ? all.ms / all.faults.pages : 0;
    const double timedPer = all.timedPages ? all.timedMs / all.timedPages : 0;
    const double qtPer = all.qtPages ? all.qtMs / all.qtPages : 0;
    printf("%-26s %6d %7d %6d %6d %6d %6d %6d %6d %6d %9.2f %9.2f %9.2f %6.2f\n", "all", all.prints, all.faults.pages,
           all.faultyPrints, all.faults.wrongNumbers, all.faults.emptyPages, all.faults.lostWords, all.faults.cutRows,
           all.faults.doubledWords, all.faults.headsAlone, per, timedPer, qtPer, qtPer > 0 ? timedPer / qtPer : 0);
    // One line to add up the figures of sweeps run side by side.
    printf("TOTAL prints=%d pages=%d faulty=%d numbers=%d empty=%d lost=%d cut=%d extra=%d alone=%d ms=%.1f "
           "timedpages=%d timedms=%.1f qtpages=%d qtms=%.1f\n",
           all.prints, all.faults.pages, all.faultyPrints, all.faults.wrongNumbers, all.faults.emptyPages,
           all.faults.lostWords, all.faults.cutRows, all.faults.doubledWords, all.faults.headsAlone, all.ms,
           all.timedPages, all.timedMs, all.qtPages, all.qtMs);
    // Counted in "faulty" above: numbers, dates, results and head words in
    // pieces, words run together.
    printf("BROKEN words=%d\n", all.faults.brokenWords);
}

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    int first = 1, last = 81, eecStarters = 0, starters = 0;
    bool timeQt = true;
    QList<int> only;
    int qtEvery = 9;
    QString keep;
    QList<QPageSize::PageSizeId> papers{QPageSize::A4, QPageSize::A5};
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seeds") && i + 1 < args.size()) {
            const QStringList range = args[++i].split(QLatin1Char('-'));
            first = range.value(0).toInt();
            last = range.value(1, range.value(0)).toInt();
        } else if (args[i] == QLatin1String("--starters") && i + 1 < args.size()) {
            starters = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--eec") && i + 1 < args.size()) {
            eecStarters = args[++i].toInt();
        } else if (args[i] == QLatin1String("--keep") && i + 1 < args.size()) {
            keep = args[++i];
            QDir().mkpath(keep);
        } else if (args[i] == QLatin1String("--only") && i + 1 < args.size()) {
            for (const QString& kind : args[++i].split(QLatin1Char(',')))
                only << kind.toInt();
        } else if (args[i] == QLatin1String("--qt-every") && i + 1 < args.size()) {
            qtEvery = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--no-qt")) {
            timeQt = false;
        } else if (args[i] == QLatin1String("--papers") && i + 1 < args.size()) {
            papers.clear();
            for (const QString& name : args[++i].split(QLatin1Char(','))) {
                const QPageSize::PageSizeId id = name == QLatin1String("A6")   ? QPageSize::A6
                                                 : name == QLatin1String("A5") ? QPageSize::A5
                                                 : name == QLatin1String("A4") ? QPageSize::A4
                                                                               : QPageSize::Custom;
                if (id == QPageSize::Custom) {
                    fprintf(stderr, "unknown paper %s (A4, A5, A6)\n", qPrintable(name));
                    return 2;
                }
                papers << id;
            }
        } else {
            fprintf(stderr,
                    "usage: %s [--seeds FIRST-LAST] [--starters N] [--eec STARTERS] [--keep FOLDER] "
                    "[--only DOCUMENTS] [--qt-every N] [--no-qt] [--papers A4,A5,A6]\n",
                    argv[0]);
            return 2;
        }
    }
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("ours.pdf"));
    const QString qtPdf = folder.filePath(QStringLiteral("qt.pdf"));
    std::map<int, Tally> tallies;
    std::map<std::pair<int, QPageSize::PageSizeId>, PaperTally> onPapers;
    Answers answers;
    if (eecStarters > 0) {
        Generated g;
        if (!generate(g, folder.path(), 1, eecStarters))
            return 1;
        makeDocument(g, EastEuropeanCup, answers, [&](DocCreator& creator, QTextDocument& body) {
            printOne(creator, body, QPageSize::A5, pdf, qtPdf, timeQt,
                     QStringLiteral("%1 starters East European Cup A5").arg(eecStarters), keep,
                     tallies[EastEuropeanCup]);
        });
        JorvProps::setDB(nullptr);
        report(tallies);
        return 0;
    }
    for (int seed = first; seed <= last; ++seed) {
        Generated g;
        if (!generate(g, folder.path(), quint32(seed), starters))
            return 1;
        for (int kind = 0; kind < DocumentCount; ++kind) {
            if (!only.isEmpty() && !only.contains(kind))
                continue;
            makeDocument(g, Document(kind), answers, [&](DocCreator& creator, QTextDocument& body) {
                for (QPageSize::PageSizeId paper : qAsConst(papers)) {
                    const QString what = QStringLiteral("seed %1 (%2 starters) %3 %4")
                                             .arg(seed)
                                             .arg(g.starters)
                                             .arg(QLatin1String(documentNames[kind]))
                                             .arg(paperName(paper));
                    printOne(creator, body, paper, pdf, qtPdf, timeQt && seed % qtEvery == 0, what, keep,
                             tallies[kind], &onPapers[{kind, paper}], g.starters);
                }
            });
        }
        JorvProps::setDB(nullptr);
        printf("seed %d: %d starters done\n", seed, g.starters);
        fflush(stdout);
    }
    report(tallies);
    reportPapers(onPapers);
    return 0;
}
