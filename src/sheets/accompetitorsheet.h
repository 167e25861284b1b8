// The score sheet of one entry (a single rider, a pair or a team): the stored
// entry joined with the competition it is shown for, its athletes, the rules
// database and the judgements to print. It answers exercises, declared
// points, age-class choices and header texts, and checks itself against the
// rules before it is stored. It changes only its own copy of the entry,
// except through testAndSave().
#pragma once

#include "core/figurecode.h"
#include "core/helpers.h"
#include "core/jorvdblist.h"
#include "core/uebung.h"
#include "model/accompetitordata.h"
#include "model/acjudgementlist.h"
#include "model/acteam.h"
#include "model/athlete.h"
#include "model/competition.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class MeldeListeDB;
class PrintTable;
class QFont;
class QPainter;
class QPrinter;
class QRectF;
class ReglementDB;
struct TextRoom;

// An age-class number, as entries and combined IDs carry it.
using AK = int;

// What the printed sheet shows above the exercises.
struct ACSheetHeader
{
    // The clubs and federations of all the team's athletes, substitutes
    // included, each once; joined with " / "; the lists are what they join.
    QString clubs;
    QString federations;
    QStringList clubList;
    QStringList federationList;
    QString bestPoints;
    QString bestPlace;
    QString bestDate;
    QString disciplineTitle;
    QString declaredPoints;
    QString sheetName;
    QString checkSum;
    QString startNumber;
    Competition competition;
};

class ACCompetitorSheet : public QObject
{
    Q_OBJECT
public:
    // Bits of errorFlags and ruleFlags, one per check.
    enum CheckFlag {
        AthletesFlag = 0x01,
        AgeClassFlag = 0x02,
        UebungenFlag = 0x04,
        FolgeuebungenFlag = 0x08,
        StanddrehungenFlag = 0x10,
        EinzelnFlag = 0x20,
    };

    // The database pointers are kept, never owned; reglement may be null.
    ACCompetitorSheet(MeldeListeDB* db, ReglementDB* reglement, const Competition& competition);
    ACCompetitorSheet(MeldeListeDB* db, const ACCompetitorData& entry, ReglementDB* reglement,
                      const Competition& competition);
    // Takes the other sheet's databases, competition and entry only.
    ACCompetitorSheet(const ACCompetitorSheet& other);
    ACCompetitorSheet(MeldeListeDB* db, int entryId, ReglementDB* reglement, const Competition& competition);
    ~ACCompetitorSheet() override;

    // The competition the office runs, set whenever it changes; empty while
    // there is none. A sheet whose own competition has no date takes the
    // ages of its athletes at this competition's date (today while it has
    // none), so that every list and header shows the class the print shows.
    static Competition defaultWettkampf;

    // Entry and competition. setCompetitor() resets the check results, the
    // judgements and the exercise cache.
    bool setCompetitor(const ACCompetitorData& entry);
    // True only when the entry was found; otherwise the sheet holds a
    // cleared entry.
    bool loadCompetitor(int id);
    void setWettkampf(const Competition& c);
    // A shared empty competition when the sheet's date is invalid.
    const Competition& getWettkampf() const;
    // The day the age checks take while neither the sheet's competition nor
    // defaultWettkampf has a date. Null (the default): today at each check
    // (currentDay()); an import sets the day it started, so that every
    // entry it checks is checked alike.
    void setCheckDay(const QDate& day) { checkDay = day; }
    // The team view keeps the rules given at construction, and the exercise
    // cache is kept.
    void setReglementDB(ReglementDB* r);

    // Athletes; mode 0 regulars, 1 substitutes, 2 both.
    void getAthletes(JorvDBList<ExpandedAthlete>& out, int mode, bool upperCaseSurnames);
    void getAthleteIds(QList<int>& out, int mode);
    QString getTeamName(const ACCompetitorData& entry, bool flag, bool* hasNumber);
    void getAgeClasses(QList<Altersklasse>& out);
    bool anyAthleteTooOld(const Altersklasse& ageClass);
    // Choices of gender and age class, each ID gender * 256 + age class.
    void getAgeClassList(JorvDBList<JorvDBString>& out);
    int getMaxUebungen();
    // Runs testUebungen() in discipline 2 (error text, its bit and the
    // declared points change) and answers the empty places between the two
    // blocks; 0 in every other discipline.
    int getWheelGroupCount();

    // 0: the gender follows the athletes; 2: the user chooses it.
    int getGenderMode() const;
    void setGender(int gender);
    void setAgeClass(int ageClass);

    // Exercises and points.
    const QList<Uebung>& getReglementUebungen();
    // Always 30 records; a place without a known code gives an empty one.
    void getUebungen(QList<Uebung>& out);
    // Hundredths, without base points.
    int getAufgestellt();
    bool getHeader(ACSheetHeader& out);

    // The checks. Each writes its own numbered lines into errorText and
    // answers true when its bits stay clear.
    bool testAthletesAndAge();
    bool testUebungen();
    bool testFolgeuebungen();
    bool testStanddrehungen();
    bool testEinzeln();
    bool testAll(bool manualScoring);
    // Checks, then inserts or updates the entry through the database's
    // veto hook.
    bool testAndSave();

    // Printing. The form chooses the page kind of a landscape page: 0 and 1
    // the result sheet when every judgement has a jury number, else the
    // training sheet; 2 (and any other value) the training sheet; 3 the
    // result sheet. A page not wider than high is the portrait score sheet.
    // Each page removes the judgements it printed.
    //
    // Turns the printer as the form needs (1 portrait, others but 0
    // landscape) and prints until the judgements are used up.
    void print(QPrinter* printer, int form);
    // The page loop on a painter that paints on a valid printer: a new
    // printer page before every page but the first of the counter, pages
    // until the judgements are used up, at least one.
    void printPages(QPainter* painter, int* pageCounter, int form);
    // Draws one page: footer, line width and the page kind.
    virtual void paint(QPainter* painter, const QRectF& pageRect, int form);

    // The e-mail addresses the sheet may be sent to: the stored team's, or
    // a single rider's of an older age class, then those of the athletes'
    // clubs; as written, duplicates kept.
    QStringList mailAddresses();

signals:
    void ageClassChanged(AK ak);
    void clubChanged(int ID);

public:
    qint32 errorFlags = 0;
    qint32 ruleFlags = 0;
    QString errorText;
    MeldeListeDB* meldeDB;
    ReglementDB* reglement;
    Competition competition;
    ACCompetitorData competitor;
    QString cacheLanguage;
    QList<Uebung> reglementUebungen;
    ACTeam team;
    ACJudgementList judgements;
    bool mixedTeam = false;
    qint32 separatorRows = 0;
    // Pen width of the frame lines of the page being drawn, at least 1.
    qint32 lineWidth = 1;
    // The type of the page being drawn, set with it: the factor on its type
    // sizes, 1 on A4 and larger paper, smaller on smaller paper, so that
    // the page keeps the proportions of its A4 layout. Every text of a page
    // is fitted to its field (drawFittedText).
    qreal typeScale = 1;

private:
    QDate checkDay;
    // The page painters, each in the content rectangle of its page or the
    // rectangle of its block.
    //
    // The portrait score sheet: header, exercise table and summary block.
    // It removes the judgement it shows (the first of judgements).
    void printPortrait(QPainter* painter, const QRectF& content);
    void printPortraitHeader(QPainter* painter, const QRectF& block);
    // The exercise table; entryColumns leaves out the jury's columns (and
    // shows no judgement). Its two caption rows are captionRow high each,
    // the rows below sharing the rest of the block: a page that sets a grid
    // of marks beside the table gives both the same heights, so that their
    // rows line up; 0 for the table's own (exerciseCaptionRow).
    void printExercises(QPainter* painter, const QRectF& block, bool entryColumns, double captionRow = 0);
    // The height of each of the exercise table's caption rows in a block of
    // that row unit: three quarters of the unit, more where its captions, or
    // those of a grid beside it on the same two rows (over both, or in
    // one), set in the paper's smallest type would not stay inside their
    // frame lines.
    double exerciseCaptionRow(QPainter* painter, double unit, bool entryColumns,
                              const QStringList& besideOverBoth = QStringList(),
                              const QStringList& besideInOne = QStringList()) const;
    void printPortraitSummary(QPainter* painter, const QRectF& block);
    // The result sheet: every judgement on one page with the final score;
    // it empties judgements.
    void printResult(QPainter* painter, const QRectF& content);
    // The marks of the first three judgements as fault counts per exercise.
    void printMarkColumns(QPainter* painter, const QRectF& area);
    // The marks of the first three judgements as percentage deductions, a
    // column each, in the painter's font or a smaller one (down to the
    // paper's floor for fitted type) where a column would not end above the
    // area's bottom.
    void printJuryMarks(QPainter* painter, const QRectF& area);
    // The column of judgement i in that font; answers its height from the
    // area's top. Without draw it only measures.
    double printJuryColumn(QPainter* painter, const QRectF& area, int i, const QFont& normal, bool draw);
    // The training sheet: up to four judgements side by side; it removes
    // them.
    void printTraining(QPainter* painter, const QRectF& content);

    // A page's tables give their columns the room the form's words need on
    // one line at the paper's scale, from the room of the data beside them
    // (columnsHolding). While a page's tables are laid out they record that
    // room instead of drawing (neededRoom); the portrait page's column set,
    // which its three blocks share, is then set for them (juryColumnsNow,
    // empty: the set's shares).
    QVector<TextRoom>* neededRoom = nullptr;
    QVector<double> juryColumnsNow;
    // The height of the portrait header's federation and club rows on the
    // page being drawn where a team's federations or clubs their field
    // cannot hold whole are named on lines in it, the row as high as they
    // take (at least as high as the others); 0 where the field holds them.
    double federationRowNow = 0;
    double clubRowNow = 0;
    // That height of the list in the field of the columns, for the page's
    // column set, a page of that width and a header of that height.
    double listLinesRow(QPainter* painter, const QStringList& items, int column, int columns, double width,
                        double headerHeight);
    // Fits the table's texts to their cells, or records what they need.
    void prepare(PrintTable& table) const;

    void addError(int check, const QString& message);
    // The checks of counted exercises: the start empties the error text and
    // clears the bit in both words; without rules it writes notTested and
    // answers false.
    bool startLimitCheck(int check, int flag, const QString& notTested);
    // Their end: allowed is the rules' limit (0 none, -1 a failed query),
    // tooMany the message with %1 for it.
    bool checkLimit(int check, int flag, int allowed, int count, const QString& tooMany);
    // The cached rules exercise of the code (the first one of the cache);
    // null when there is none.
    const Uebung* cachedUebung(const FigureCode& code);
    QDate checkDate() const;

    // The first place of each code in an exercise cache, kept with the
    // cache it was built for; built anew for any other list (a change of
    // the cache detaches it from every indexed one).
    struct UebungIndex
    {
        QList<Uebung> uebungen;
        QHash<QString, int> places;
    };
    QList<UebungIndex> uebungIndexes;
};
