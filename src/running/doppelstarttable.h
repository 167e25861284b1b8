// The table of double starts that the start-list builder fills: one row per
// pair of starts of one athlete that lie closer together than the least gap.
#pragma once

#include <QString>
#include <QTableWidget>

struct DoppelStartEntry
{
    int gap = 0;          // minutes between the two starts
    QString name;         // the athlete
    QString diszi1;       // discipline text of the earlier start
    QString diszi2;       // discipline text of the later start
    int area1 = 0;        // area of the earlier start
    int area2 = 0;        // area of the later start
};

class DoppelStartTable : public QTableWidget
{
    Q_OBJECT
public:
    explicit DoppelStartTable(QWidget* parent = nullptr);
    ~DoppelStartTable() override;

    // Appends a row: gap, name, earlier area and discipline, later area and
    // discipline.
    void addRow(const DoppelStartEntry& entry);
};
