// One jury's judgement of one run of a score sheet, with the SQL of the
// tables "wertung" and "zeiten".
#pragma once

#include "model/wertung.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

class JorvDB;
class ACJudgementList;

// One difficulty entry of the percentage form: the factor (percent: 10, 50
// or 100) and the exercise's points (one decimal).
using PercentEntry = QPair<int, double>;

// The marks of one exercise.
struct ACJudgementMark
{
    quint8 X = 0;              // faults weighing 20
    quint8 W = 0;              // faults weighing 50
    quint8 S = 0;              // faults weighing 100
    quint8 O = 0;              // faults weighing 200
    quint8 P = 0;              // shown and stored, no deduction
    quint8 tacticalCount = 0;  // shown as "+n"
    quint16 tacticalPoints = 0; // hundredths

    void clear();
    bool isEmpty() const;
    bool operator==(const ACJudgementMark& other) const;
    bool operator!=(const ACJudgementMark& other) const { return !(*this == other); }
    ACJudgementMark& operator+=(const ACJudgementMark& other);
    // 0 X, 1 W, 2 S, 3 O, 4 P, 5 tactical count, 6 tactical points.
    int value(int index) const;
    QString fieldText(int index, bool hideZero) const;
    int deduction() const;
};

static_assert(sizeof(ACJudgementMark) == 8, "ACJudgementMark is 8 bytes");

// The run times of a judgement (table "zeiten").
struct ACJudgementTimes
{
    qint32 total = 0; // seconds
    qint8 u1 = 0;
    qint8 u2 = 0;
    qint8 u3 = 0;
    qint8 u4 = 0;
    qint8 u5 = 0;
    qint8 u6 = 0;

    bool isSet() const;
    bool operator==(const ACJudgementTimes& other) const;
    bool operator!=(const ACJudgementTimes& other) const { return !(*this == other); }
};

enum ACJudgementState {
    JudgementRunning = 1,    // "Aktiv"
    JudgementAborted = 2,    // "Abgebrochen"; times are stored
    JudgementUnfinished = 3, // counts as running
    JudgementFinal = 4,      // "Abgeschlossen"; times are stored
    JudgementAttest = 5,     // "Attest": absent with medical certificate
    JudgementAbsent = 6      // "Fehlt"
};

// What a sheet's judgements read over every competition say together when
// each of them is an absence mark (one per competition that marked the
// sheet): JudgementAttest when all are certificates, else JudgementAbsent;
// 0 without judgements or when one of them records a run.
int absenceMarkOf(const WertungList& judgements);

class ACJudgementData
{
public:
    ACJudgementData();
    explicit ACJudgementData(const Wertung_t& plain);
    ACJudgementData(const ACJudgementData&) = default;
    ACJudgementData& operator=(const ACJudgementData&) = default;

    enum { MarkCount = 32, StartMark = 0, EndMark = 31, MaxTactical = 9 };

    void clear();
    bool isEqual(const ACJudgementData& other) const;
    bool isEqual(const Wertung_t& plain) const;
    bool isDifferent(const ACJudgementData& other) const { return !isEqual(other); }
    bool hasSheet() const { return WbID > 0; }
    bool isFinished() const { return State != JudgementRunning && State != JudgementUnfinished; }

    quint64 sumMarks() const;
    int tacticalSum() const;

    bool isPercentForm() const;
    void setPercentForm();
    void percentMarks(QList<PercentEntry>& list) const;
    bool setPercentMarks(const QList<PercentEntry>& list);

    Wertung_t toWertung() const;

    QString sqlInsertUpdate();
    // Stores a new row stamped with the current time, or with notBefore
    // when that is later (seconds since 1970): its ID, or -1 when the file
    // refused it (the ID then stays 0, RecordTable::insertedId()).
    int insertIntoDB(JorvDB* db, qint64 notBefore = 0);
    bool updateInDB(JorvDB* db);
    void dump() const;

    static bool deleteTimes(JorvDB* db, int ID);
    static bool writeTimes(JorvDB* db, int ID, const ACJudgementTimes& times);
    static bool deleteOfSheet(JorvDB* db, int WbID);
    static bool createTable(JorvDB* db);
    static bool upgradeTable(JorvDB* db);
    // CREATE text of table "wertung": the record's own form without tactical
    // columns, or the score database's form with T1 to T5.
    static QString createStatement(bool withTactical);
    // Reads the judgements that match the filter (ID, WbID, WettID of a
    // plain record; null = all) with their times.
    static bool getJudgement(JorvDB* db, ACJudgementList& list, const Wertung_t* filter);

    // Stored as seconds since 1970; a null time stamp counts as 0.
    qint64 timeStampSeconds() const;

    qint32 WbID = 0;
    qint32 WettID = 0;
    qint32 Startnummer = 0;
    QDateTime timeStamp;
    qint32 Gericht = 0;
    qint32 State = 0;
    qint32 AbzugSchw = 0;
    qint32 AbzugAusf = 0;
    QVector<ACJudgementMark> marks;
    QString Ansager;
    QString Schreiber;
    QString Obmann;
    ACJudgementTimes times;
    qint32 ID = 0;
    qint32 lastError = 0;
    QString sql;

private:
    // The plain record with the time stamp given as seconds (converting the
    // stamp asks the system's time zone each time).
    Wertung_t toWertung(qint64 stampSeconds) const;
    // Sets timeStamp from seconds and remembers them, so that reading the
    // seconds back needs no conversion while timeStamp stays as set.
    void setTimeStampSeconds(qint64 seconds);
    mutable QDateTime knownStamp;
    mutable qint64 knownSeconds = 0;
};
