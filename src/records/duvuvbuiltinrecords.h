// The record sets the program brings along: the world records ("UCI"), the
// best results ever ("WB") and of the current year ("WJB") from the annual
// best list service, and the national and continental sets "SUI", "AUT" and
// "ASIA" that are written into the store once and then behave like sets of
// the user.
#pragma once

#include "records/duvuvrecordsbase.h"

// The world records: spin boxes that cannot go below the built-in record.
// Title, type, homepage, condition and approval form are rewritten, and the
// built-in records raised, every time the set is made.
//
// Each built-in set writes its fixed data as it is made; with build it
// builds its tab then, else its owner calls buildTab() later (from a read of
// the file it makes after every set wrote its data).
class DuvuvUciRecords : public DuvuvRecordsBase
{
    Q_OBJECT
public:
    DuvuvUciRecords(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement, bool build = true);

    QIcon icon() override;
    // The built-in world record of the class; 10.0 where there is none.
    double minimumValue(int diszi, int ak, int gender) override;
    virtual void setupBuiltin();

    // The date of the built-in world records.
    static QDate builtinDate();
};

// The best results of the current year (value in field 3 of the service's
// list): read-only labels, changed only by the web update.
class DuvuvWjbRecords : public DuvuvRecordsBase
{
    Q_OBJECT
public:
    DuvuvWjbRecords(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement, const char* setName,
                    bool build = true);

    QIcon icon() override;
    // The tab without a check date, the best list service explained.
    void buildTab() override;
    int processResponse(const QString& reply) override;
    virtual void setupBuiltin();

protected:
    QWidget* createCell(int diszi, int ak, int gender) override;
    // The explanation shown in place of conditions; last is its own part.
    static QString explanation(const QString& last);
};

// The best results ever (value in field 2 of the same list).
class DuvuvWBRecords : public DuvuvWjbRecords
{
    Q_OBJECT
public:
    DuvuvWBRecords(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement, bool build = true);

    QIcon icon() override;
    int processResponse(const QString& reply) override;
    void setupBuiltin() override;
    void buildTab() override;

private:
    // What the best results ever are, in place of conditions.
    void explain();
};

// Writes the built-in national and continental sets: a new set completely,
// an existing one (still listed, not updated after the built-in data) with
// its fixed texts and the values that are higher than the stored ones. A set
// the user removed from the list is left alone; title and icon are never
// rewritten.
class DuvuvBuildinCustomerRecords : public DuvuvRecordsBase
{
    Q_OBJECT
public:
    explicit DuvuvBuildinCustomerRecords(RorezarivIvezeDB* db);

    void installBuiltinSets();
};
