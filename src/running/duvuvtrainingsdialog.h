// The window of the training blocks ("Training"), a non-modal sub-window of
// the run window. One table per planned kind of training: the training on
// the competition area in the pauses (when that option is on) and the
// training on the extra training area (when there is one), one row per block
// with its times, the start numbers of each area and a "start" button; with
// neither option only a text saying that no training is planned.
//
// "start" asks, through askUser(), whether to start the block, with warnings
// when a training of the kind is running already, when the block is not the
// next planned one, or (competition area) when not every area is in pause.
// Editing a block's competition begin shifts the block and, with the shift
// box checked, every following block by the same amount. The cells follow
// the blocks' states (white planned, green running, grey and disabled
// finished). Closing never asks to save.
//
// The options, the area count and the plan that the file would not give
// (another program holds it) show neither tables nor "no training": a
// notice says why, and the window is built once the file is free
// (JorvDB::freeAgain) or the plan read, taking then the size it would have
// opened with.
#pragma once

#include "frame/jorvdialog.h"

#include <QList>
#include <QStringList>
#include <QTime>

class AddressDB;
class DuvuvTrainingszeiten;
class QCheckBox;
class QLabel;
class QTableWidget;
class QTimeEdit;
class QVBoxLayout;
struct TrainingsBlock;

class DuvuvTrainingsDialog : public JorvDialog
{
    Q_OBJECT

public:
    DuvuvTrainingsDialog(QWidget* parent, AddressDB* db, DuvuvTrainingszeiten* trainings);
    ~DuvuvTrainingsDialog() override;

    bool modified() override;

    // Sizes the table to its contents and fixes its header sections.
    static void fitTableToContents(QTableWidget* table);

public slots:
    void startInPause(int index);
    void startTrainingsflaeche(int index);
    void trainingChanged(QTime time);
    void updateStatus();

private:
    // Builds the tables, or the notice of what the file would not give;
    // true when built.
    bool buildTables();
    // The file is free again, or the plan was read: builds what waited.
    void readAgain();
    // Spacing, the caption and a table of one row per block with these
    // headers, then one per area and an empty one.
    QTableWidget* addTable(QVBoxLayout* layout, const QString& caption, QStringList headers, int areas,
                           const QString& name);
    // The row's "start" button in the last column, calling start with the row.
    void addStartButton(QTableWidget* table, int row, void (DuvuvTrainingsDialog::*start)(int));
    // Fits the table and puts it at the left of a new line of the layout.
    static void placeTable(QVBoxLayout* layout, QTableWidget* table);
    void buildPauseTable(QVBoxLayout* layout, int areas);
    void buildAreaTable(QVBoxLayout* layout, int areas);
    // A centred label that fills its background.
    static QWidget* cellLabel(const QString& text);
    // The labels "first - last" of areas 1..areas of a block from column.
    static void addAreaLabels(QTableWidget* table, int row, int column, const TrainingsBlock& block, int areas);
    void askStart(int kind, int index);

    DuvuvTrainingszeiten* m_Trainings;
    QList<TrainingsBlock>* m_List;
    QTableWidget* m_PauseTable = nullptr;
    QTableWidget* m_AreaTable = nullptr;
    QCheckBox* m_ShiftBox = nullptr;
    QList<QTimeEdit*> m_TimeEdits;
    QLabel* m_ReadNotice = nullptr;
    QWidget* m_Body = nullptr;
    bool m_Unread = false;
};
