// The record sets the program brings along: the world records ("UCI"), the
// best results ever ("WB") and of the current year ("WJB") from the annual
// best list service, and the national and continental sets "SUI", "AUT" and
// "ASIA" that are written into the store once and then behave like sets of
// the user.
#pragma once

#include "records/duvuvrecordsbase.h"

// The world records: spin boxes that cannot go below the built-in record.
// Title, type, homepage, condition and approval form are rewritten, and the
// built-in records raised, every time the tab is built.
class DuvuvUciRecords : public DuvuvRecordsBase
{
    Q_OBJECT
public:
    DuvuvUciRecords(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement);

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
    DuvuvWjbRecords(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement, const char* setName);

    QIcon icon() override;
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
    DuvuvWBRecords(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement);

    QIcon icon() override;
    int processResponse(const QString& reply) override;
    void setupBuiltin() override;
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
