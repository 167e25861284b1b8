/*
 * Shows the training blocks held by the DuvuvTrainingszeiten object as one or two tables and
 * passes the user's starts and time changes back to it. The dialog keeps no copy: m_List points at
 * that object's list, and a table row, a list index and a position in m_TimeEdits all mean the
 * same block. buildTables() reads the options and the plan, then swaps in a fresh body widget or
 * shows a notice. A start goes through askStart() to startTraining(), whose statusChanged signal
 * comes back to updateStatus(); an edited time goes through trainingChanged() to shiftTraining().
 */
#include "duvuvtrainingsdialog.h"

#include "core/usermessages.h"
#include "running/duvuvsettings.h"
#include "frame/jorvdblisting.h"
#include "running/duvuvtrainingszeiten.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

QString clockText(const QDateTime& time)
{
    return time.toString(QStringLiteral("hh:mm"));
}

// The background of a label cell by the state of its training.
QColor stateColour(int state)
{
    switch (state) {
    case TrainingsTermin::Running:
        return QColor(QStringLiteral("#00E900"));
    case TrainingsTermin::Finished:
        return QColor(QStringLiteral("lightgrey"));
    default:
        // Planned and every state without a case of its own come out white.
        return QColor(QStringLiteral("white"));
    }
}

// " begin - end " of a training on the competition area.
QString pauseTimeText(const TrainingsTermin& termin)
{
    // The end is derived from begin and length: a begin of 10:00 and a length of 900 s give "
    // 10:00 - 10:15 ".
    return QStringLiteral(" %1 - %2 ").arg(clockText(termin.begin), clockText(termin.begin.addSecs(termin.length)));
}

} // namespace

DuvuvTrainingsDialog::DuvuvTrainingsDialog(QWidget* parent, AddressDB* db, DuvuvTrainingszeiten* trainings)
    : JorvDialog(parent, db, nullptr, QPixmap()), m_Trainings(trainings), m_List(&trainings->getTrainingsList())
{
    setObjectName(QStringLiteral("DuvuvTrainingsDialog"));
    setWindowTitle(tr("Training"));
    auto* layout = new QVBoxLayout(this);
    m_ReadNotice = newReadNotice(this);
    layout->addWidget(m_ReadNotice);
    // An empty placeholder. It has to be in the layout before buildTables() runs, because the
    // built body takes its place through replaceWidget().
    m_Body = new QWidget(this);
    layout->addWidget(m_Body);
    layout->addStretch(10);
    createButtons(this, layout, HelpButton);
    buildTables();
    connect(m_Trainings, &DuvuvTrainingszeiten::statusChanged, this, &DuvuvTrainingsDialog::updateStatus);
    // What the file would not give is shown once it is free: the plan
    // first (the store reads it on the same signal), then the options.
    connect(m_Trainings, &DuvuvTimeStore::planChanged, this, &DuvuvTrainingsDialog::readAgain);
    if (db)
        connect(db, &JorvDB::freeAgain, this, &DuvuvTrainingsDialog::readAgain);
}

void DuvuvTrainingsDialog::readAgain()
{
    // Only a window still showing the notice is built. The two signals connected to this slot can
    // follow each other; once one of them has led to tables, the next finds m_Unread false and
    // leaves the tables and the user's edits alone.
    if (m_Unread)
        buildTables();
}

bool DuvuvTrainingsDialog::buildTables()
{
    // The options and the area count as one state of the file, with the
    // plan the blocks come from.
    int areas = 0;
    bool inBreaks = false;
    bool trainingArea = false;
    FileRead read = readSettings([&] {
        areas = getAreaCount();
        inBreaks = isTrainingInBreaks();
        trainingArea = hasTrainingArea();
        return true;
    });
    // The plan's result is looked at only after the options were read, so that a failure of the
    // options keeps its own reason for the notice.
    if (read.read())
        read = m_Trainings->planRead();
    m_Unread = !read.read();
    if (m_Unread) {
        // Neither "no training" nor tables without blocks.
        showUnreadNotice(m_ReadNotice, read, tr("Die Trainingszeiten können gerade nicht gelesen werden: %1"),
                         tr("Sie werden gelesen, sobald die Datei frei ist."),
                         tr("Die Trainingszeiten können nicht gelesen werden: %1"));
        m_Body->hide();
        fitToContent();
        return false;
    }
    m_ReadNotice->hide();
    // The first call fills the list from the plan, so it has to come before the tables, which take
    // their row count from it.
    m_List = &m_Trainings->getTrainingsList();
    // The old tables, box and edits die with the old body below. Null also tells updateStatus()
    // and askStart() that a kind has no table, and the emptied m_TimeEdits lets positions match
    // rows again.
    m_PauseTable = nullptr;
    m_AreaTable = nullptr;
    m_ShiftBox = nullptr;
    m_TimeEdits.clear();
    // A body of its own, made anew.
    QWidget* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    if (inBreaks)
        buildPauseTable(layout, areas);
    if (trainingArea)
        buildAreaTable(layout, areas);
    if (!m_PauseTable && !m_AreaTable) {
        layout->addSpacing(10);
        auto* text = new QLabel(tr("Es ist kein Training erlaubt (angegeben).<br>Training kann unter <b>'Optionen' - "
                                   "'Zeiten'</b> konfiguriert werden."));
        text->setObjectName(QStringLiteral("noTraining"));
        layout->addWidget(text);
        layout->addSpacing(10);
    }
    // replaceWidget() hands back the layout item of the old body, which the caller owns, but does
    // not delete the widget itself; hence the two deletes.
    delete this->layout()->replaceWidget(m_Body, body);
    delete m_Body;
    m_Body = body;
    fitToContent();
    // New cells have neither colour nor enabled state yet, so the states are applied once the
    // tables stand.
    updateStatus();
    return true;
}

DuvuvTrainingsDialog::~DuvuvTrainingsDialog() = default;

bool DuvuvTrainingsDialog::modified()
{
    // Starts and new times go to the training list at once, so nothing is pending when the window
    // closes.
    return false;
}

QWidget* DuvuvTrainingsDialog::cellLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    // Without this a label does not paint its palette's Window colour, and the state colours set
    // by updateStatus() would stay invisible.
    label->setAutoFillBackground(true);
    return label;
}

void DuvuvTrainingsDialog::addAreaLabels(QTableWidget* table, int row, int column, const TrainingsBlock& block,
                                         int areas)
{
    // The blocks are filled for three areas at most, so the cells of a further area column stay
    // without a widget; updateStatus() skips such cells.
    for (int a = 0; a < areas && a < 3; ++a)
        table->setCellWidget(row, column + a, cellLabel(QStringLiteral("%1 - %2").arg(block.firstNr[a]).arg(block.lastNr[a])));
}

QTableWidget* DuvuvTrainingsDialog::addTable(QVBoxLayout* layout, const QString& caption, QStringList headers,
                                             int areas, const QString& name)
{
    layout->addSpacing(10);
    layout->addWidget(new QLabel(caption));
    for (int a = 1; a <= areas; ++a)
        headers << tr("Fläche %1").arg(a);
    // The last column, without a caption, takes the start button. With two leading headers and
    // three areas the table has 2 + 3 + 1 = 6 columns.
    headers << QString();
    auto* table = new QTableWidget(m_List->size(), headers.size(), this);
    table->setObjectName(name);
    // Tab goes through the times and buttons of the cells, then on (it
    // would go round the cells for good).
    table->setTabKeyNavigation(false);
    table->setHorizontalHeaderLabels(headers);
    return table;
}

void DuvuvTrainingsDialog::addStartButton(QTableWidget* table, int row, void (DuvuvTrainingsDialog::*start)(int))
{
    auto* button = new QPushButton(tr("start"));
    // The row is captured when the table is built. It stays right because the list behind it is
    // not reordered or shortened while the table stands.
    connect(button, &QPushButton::clicked, this, [this, start, row] { (this->*start)(row); });
    table->setCellWidget(row, table->columnCount() - 1, button);
}

void DuvuvTrainingsDialog::placeTable(QVBoxLayout* layout, QTableWidget* table)
{
    fitTableToContents(table);
    auto* line = new QHBoxLayout;
    line->addWidget(table);
    line->addStretch(10);
    // Adding the line to the body's layout also moves the table from the dialog to the body as its
    // parent, so that it is deleted together with the body.
    layout->addLayout(line);
}

void DuvuvTrainingsDialog::buildPauseTable(QVBoxLayout* layout, int areas)
{
    m_PauseTable = addTable(layout, tr("Training auf der <b>Wettkampffläche</b>:"),
                            {QStringLiteral(" ") + tr("Zeit") + QStringLiteral(" ")}, areas,
                            QStringLiteral("pauseTable"));
    for (int row = 0; row < m_List->size(); ++row) {
        const TrainingsBlock& block = m_List->at(row);
        m_PauseTable->setCellWidget(row, 0, cellLabel(pauseTimeText(block.wettkampfFlaeche)));
        addAreaLabels(m_PauseTable, row, 1, block, areas);
        addStartButton(m_PauseTable, row, &DuvuvTrainingsDialog::startInPause);
    }
    placeTable(layout, m_PauseTable);
    layout->addSpacing(10);
}

void DuvuvTrainingsDialog::buildAreaTable(QVBoxLayout* layout, int areas)
{
    m_AreaTable = addTable(layout, tr("Training auf der (extra) <b>Trainingsfläche</b>:"),
                           {tr("Startzeit\nTraining"), tr("Startzeit\nWettkampf")}, areas,
                           QStringLiteral("areaTable"));
    for (int row = 0; row < m_List->size(); ++row) {
        const TrainingsBlock& block = m_List->at(row);
        m_AreaTable->setCellWidget(row, 0, cellLabel(clockText(block.trainingsFlaeche.begin)));
        // The time is set before the signal is connected, so filling the table does not count as
        // an edit and shifts nothing.
        auto* edit = new QTimeEdit(block.competitionBegin().time());
        edit->setDisplayFormat(QStringLiteral("hh:mm"));
        edit->setCurrentSection(QDateTimeEdit::MinuteSection);
        connect(edit, &QTimeEdit::timeChanged, this, &DuvuvTrainingsDialog::trainingChanged);
        // Appended in row order; trainingChanged() finds the row by the position of the edit in
        // this list.
        m_TimeEdits.append(edit);
        m_AreaTable->setCellWidget(row, 1, edit);
        addAreaLabels(m_AreaTable, row, 2, block, areas);
        addStartButton(m_AreaTable, row, &DuvuvTrainingsDialog::startTrainingsflaeche);
    }
    placeTable(layout, m_AreaTable);
    m_ShiftBox = new QCheckBox(tr("nachfolgende Trainings auch verschieben"));
    m_ShiftBox->setObjectName(QStringLiteral("shiftBox"));
    auto* shiftLine = new QHBoxLayout;
    shiftLine->setContentsMargins(2 * m_AreaTable->verticalHeader()->width(), 0, 0, 0);
    shiftLine->addWidget(m_ShiftBox);
    layout->addLayout(shiftLine);
    layout->addSpacing(30);
}

void DuvuvTrainingsDialog::fitTableToContents(QTableWidget* table)
{
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // All rows are taken to be as high as the first. With a header of 25, four rows of 30 and the
    // margin of 5 the table gets 150 pixels; without rows only header and margin remain.
    const int rowHeight = table->rowCount() > 0 ? table->rowHeight(0) : 0;
    table->setFixedHeight(table->horizontalHeader()->height() + table->rowCount() * rowHeight + 5);
    table->setFixedWidth(table->horizontalHeader()->length() + table->verticalHeader()->width() + 5);
}

// Brings colour and enabled state of the cells in line with the blocks. It does not touch the
// texts: askStart() and trainingChanged() renew those they change.
void DuvuvTrainingsDialog::updateStatus()
{
    for (int row = 0; row < m_List->size(); ++row) {
        for (int kind = 0; kind <= 1; ++kind) {
            QTableWidget* table = kind == 0 ? m_PauseTable : m_AreaTable;
            if (!table || row >= table->rowCount())
                continue;
            const int state = m_List->at(row).termin(kind).state;
            for (int column = 0; column < table->columnCount(); ++column) {
                QWidget* cell = table->cellWidget(row, column);
                if (!cell)
                    continue;
                if (auto* label = qobject_cast<QLabel*>(cell)) {
                    QPalette palette = label->palette();
                    palette.setColor(QPalette::Window, stateColour(state));
                    label->setPalette(palette);
                }
                // A competition begin can be edited only while its block is planned. The other
                // cells stay enabled while it runs, so a running block can be started once more
                // with a new begin.
                if (qobject_cast<QTimeEdit*>(cell))
                    cell->setEnabled(state == TrainingsTermin::Planned);
                else
                    cell->setEnabled(state != TrainingsTermin::Finished);
            }
        }
    }
}

void DuvuvTrainingsDialog::startInPause(int index)
{
    askStart(0, index);
}

void DuvuvTrainingsDialog::startTrainingsflaeche(int index)
{
    askStart(1, index);
}

void DuvuvTrainingsDialog::askStart(int kind, int index)
{
    // The start slots are public and pass on whatever index they get, so the range is checked here
    // for both kinds.
    if (index < 0 || index >= m_List->size() || kind < 0 || kind > 1)
        return;
    QString warnings;
    int firstPlanned = -1;
    bool running = false;
    for (int i = 0; i < m_List->size(); ++i) {
        const int state = m_List->at(i).termin(kind).state;
        running = running || state == TrainingsTermin::Running;
        // Keeps the lowest planned index. With the states finished, planned, planned it is 1:
        // starting row 2 brings the warning about the order, starting row 1 does not.
        if (firstPlanned < 0 && state == TrainingsTermin::Planned)
            firstPlanned = i;
    }
    const QString gap = QStringLiteral("<br><br>");
    if (running)
        warnings += tr("Es ist bereits <b>Training aktiv</b>!") + gap;
    if (firstPlanned >= 0 && firstPlanned < index)
        warnings += tr("Der ausgewählte Trainingsblock ist <b>nicht der zeitlich nächste Block</b>!") + gap;
    if (kind == 0 && !m_Trainings->isPauseOnAll()) {
        warnings += tr("Sie wollen das Training auf der Wettkampffläche starten, aber es ist <b>noch nicht auf allen "
                       "Flächen Pause</b>!")
                    + gap;
    }
    UserPrompt prompt;
    prompt.kind = UserPrompt::Question;
    prompt.title = windowTitle();
    prompt.text = warnings
                  + tr("Wollen Sie den Trainingsblock ab <b>%1 Uhr<br>%2 starten</b>?")
                        .arg(clockText(m_List->at(index).termin(kind).begin),
                             warnings.isEmpty() ? tr("jetzt") : tr("trotzdem"));
    prompt.icon = QMessageBox::Question;
    prompt.buttons = QMessageBox::Yes | QMessageBox::No;
    prompt.defaultButton = QMessageBox::No;
    prompt.parent = this;
    if (askUser(prompt).button == QMessageBox::No)
        return;
    m_Trainings->startTraining(index, kind);
    // startTraining() replaced the planned begin by one shortly ahead, so the first cell of the
    // row is written anew from the block.
    const TrainingsTermin& termin = m_List->at(index).termin(kind);
    QTableWidget* table = kind == 0 ? m_PauseTable : m_AreaTable;
    if (auto* label = table ? qobject_cast<QLabel*>(table->cellWidget(index, 0)) : nullptr)
        label->setText(kind == 0 ? pauseTimeText(termin) : clockText(termin.begin));
}

void DuvuvTrainingsDialog::trainingChanged(QTime time)
{
    // Works only as the slot of an edit's signal: a direct call has no sender, gives -1 and
    // changes nothing.
    const int row = m_TimeEdits.indexOf(qobject_cast<QTimeEdit*>(sender()));
    if (row < 0 || row >= m_List->size()) {
        qDebug("DuvuvTrainingsDialog::trainingChanged, sender not found");
        return;
    }
    const QDateTime begin = m_List->at(row).competitionBegin();
    // The new time is put on the date of the old begin, so only the time of day moves: from 10:00
    // to 10:15 gives 900 s, from 10:00 to 09:50 gives -600 s.
    const int delta = int(begin.secsTo(QDateTime(begin.date(), time, begin.timeSpec())));
    qDebug("DuvuvTrainingsDialog::trainingChanged row %d from %s to %s: %d s", row, qPrintable(clockText(begin)),
           qPrintable(time.toString(QStringLiteral("hh:mm"))), delta);
    m_Trainings->shiftTraining(row, delta);
    if (auto* label = qobject_cast<QLabel*>(m_AreaTable->cellWidget(row, 0)))
        label->setText(clockText(m_List->at(row).trainingsFlaeche.begin));
    if (m_ShiftBox && m_ShiftBox->isChecked() && row + 1 < m_TimeEdits.size()) {
        QTimeEdit* next = m_TimeEdits.at(row + 1);
        // setTime() emits timeChanged, which calls this slot again for the next row, and that one
        // goes on to the row after it. So one edit of 300 s moves each later block by 300 s
        // without a loop here.
        next->setTime(next->time().addSecs(delta));
    }
}
