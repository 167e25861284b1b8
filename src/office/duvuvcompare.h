// The comparison of the teams of two competition databases: for every club
// that both know, its entries in the team disciplines 4 to 7 side by side
// (current database left, the other right, paired by position), then the
// clubs without such entries and the clubs only one database knows. The
// report is built once, as HTML in a read-only view, and can be printed or
// saved as PDF. The dialog owns neither database.
#pragma once

#include <QDialog>
#include <QString>

class Club;
class QTextEdit;
class ReglementDB;
class RorezarivIvezeDB;
struct Starter_t;

class DuvuvCompare : public QDialog
{
    Q_OBJECT

public:
    DuvuvCompare(QWidget* parent, RorezarivIvezeDB* db, RorezarivIvezeDB* other, ReglementDB* reglement);

    QTextEdit* view() const { return m_view; }

public slots:
    void pdf();
    void print();
    void compare();

private:
    // Prints the report to the PDF file, or, without a name, on a printer
    // chosen in the program's printer dialog.
    void printReport(const QString& fileName);
    void append(const QString& html);
    // Writes the club's sections; false when neither database has entries
    // of the club in disciplines 4 to 7.
    bool clubSection(const Club& current, const Club& other);
    QString entryCell(RorezarivIvezeDB* db, Starter_t& entry);
    QString labelTable() const;
    static QString rowTable(const QString& left, const QString& right);

    RorezarivIvezeDB* m_db;
    RorezarivIvezeDB* m_other;
    ReglementDB* m_reglement;
    QTextEdit* m_view;
    QString m_leftLabel;
    QString m_rightLabel;
};
