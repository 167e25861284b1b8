/*
 * Shows the exercises of one competitor sheet as a table and lets the user choose, delete, shift,
 * swap and drag them. The sheet's competitor holds the data and the cells are only a picture of
 * it. An edit collects pairs of place and code from the old state, setPlaces() writes them to the
 * sheet in one go, and updateRow() or updateAll() then fills the cells again. The menu, the choice
 * lists and drops all take this path.
 */
#include "acfigureselectiontable.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "editors/exercisedrag.h"
#include "frame/jorvaction.h"
#include "sheets/accompetitorsheet.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QDrag>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>

namespace {

enum Column { NumberColumn = 0, TextColumn = 1, PointsColumn = 2, ColumnCount = 3 };

// One row for each place of the code list, so a row number is also a place number and can be
// passed on unchanged.
const int rows = FigureCodeList::Places;
const int lastPlace = FigureCodeList::Places - 1;

// Also turns away -1, which Qt gives for "no current row" and which m_cutRow holds when nothing is
// cut.
bool isPlace(int place)
{
    return place >= 0 && place <= lastPlace;
}

} // namespace

ACFigureSelectionTable::ACFigureSelectionTable(ACCompetitorSheet* sheet, QWidget* parent)
    : ComboBoxDelegateTable(rows, ColumnCount, true, parent), m_sheet(sheet)
{
    m_menu = new QMenu(this);
    maxHeightHint = 0;

    setHorizontalHeaderLabels({ baseText(18).remove(QLatin1Char('\n')), baseText(19), baseText(42) });
    horizontalHeader()->setStretchLastSection(false);
    // The text column takes the width that is left over; with the last section not stretched, the
    // points column keeps its own.
    horizontalHeader()->setSectionResizeMode(TextColumn, QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    setToolTip(tr("<b>Eingabe der Übungen</b><br>Sie können die Übungen direkt eingeben, oder durch 'Doppelklick' "
                  "mit der <b> linken Maustaste</b> die Auswahl öffnen.<p>Mit der <b>linken Maustaste</b> können "
                  "Sie Übungen per Drag&Drop verschieben, oder aus dem Reglement (oder anderen Wertungsbögen) "
                  "einfügen<p>Mit der <b>rechten Maustaste</b> stehen zusätzliche Funktionen wie: verschieben, "
                  "löschen ... zur Verfügung.</p>"));

    resizeColumnsToContents();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    setAcceptDrops(true);

    auto* remove = new JorvAction(tr("löschen und aufrücken"), m_menu, 1);
    connect(remove, &QAction::triggered, this, [this] { delRow(); });
    auto* removeSelected = new JorvAction(tr("markierte Übungen löschen und aufrücken"), m_menu, 2);
    connect(removeSelected, &QAction::triggered, this, [this] { removeSelectedFigures(); });
    auto* moveDown = new JorvAction(tr("Übunge(n) nach unten verschieben"), m_menu, 3);
    connect(moveDown, &QAction::triggered, this, [this] { insertRow(); });
    m_swapAction = new JorvAction(tr("Übungen tauschen"), m_menu, 4);
    connect(m_swapAction, &QAction::triggered, this, [this] { swapSelected(); });
    m_menu->addSeparator();
    auto* cutAction = new JorvAction(baseText(70), m_menu, 5);
    connect(cutAction, &QAction::triggered, this, [this] { cut(); });
    auto* pasteAction = new JorvAction(baseText(71), m_menu, 6);
    connect(pasteAction, &QAction::triggered, this, [this] { paste(); });

    // The choices are loaded before the rows are filled. Without a sheet the lists hold just their
    // empty entry and the cells stay blank.
    readFromDB();
    updateAll();
}

void ACFigureSelectionTable::readFromDB()
{
    // Both lists start with an empty entry and grow in step, so one index means the same exercise
    // in either column. This is why selected() can ignore the column. Choosing entry 0 empties the
    // place.
    m_codeChoices = QStringList{ QString() };
    m_textChoices = QStringList{ QString() };
    if (m_sheet) {
        for (const Uebung& uebung : m_sheet->getReglementUebungen()) {
            m_codeChoices << uebung.code.text();
            m_textChoices << uebung.text;
        }
    }
    columnChoices[NumberColumn] = m_codeChoices;
    columnChoices[TextColumn] = m_textChoices;
}

void ACFigureSelectionTable::updateAll()
{
    // A sum above the rows is ignored and keeps the rows in use as they are.
    if (m_sheet)
        setRowsInUse(m_sheet->getMaxUebungen() + m_sheet->getWheelGroupCount());
    ComboBoxDelegateTable::updateAll();
}

void ACFigureSelectionTable::updateRow(int row)
{
    QList<Uebung> places;
    if (m_sheet)
        m_sheet->getUebungen(places);
    // value() gives a default exercise for a row past the end of the list, so such a row is drawn
    // instead of read out of range.
    const Uebung uebung = places.value(row);
    const int centred = Qt::AlignCenter;
    const int leftAligned = Qt::AlignLeft | Qt::AlignVCenter;
    const int rightAligned = Qt::AlignRight | Qt::AlignVCenter;
    setCellText(row, NumberColumn, uebung.code.text(), centred);
    setCellText(row, TextColumn, uebung.text, leftAligned);
    const QString points =
        uebung.text.isEmpty() ? QString() : QString::fromLatin1(formatPoints(uebung.points)) + QLatin1Char(' ');
    setCellText(row, PointsColumn, points, rightAligned);
}

QString ACFigureSelectionTable::placeCode(int place) const
{
    return m_sheet && isPlace(place) ? m_sheet->competitor.figure(place) : QString();
}

// Changes a copy of the competitor and hands it back once, however many places change. Pairs
// outside the places are dropped. Callers build the whole list first, so every placeCode() in it
// still reads the old state.
void ACFigureSelectionTable::setPlaces(const QList<QPair<int, QString>>& places)
{
    if (!m_sheet)
        return;
    ACCompetitorData entry = m_sheet->competitor;
    for (const auto& place : places) {
        if (isPlace(place.first))
            entry.setFigure(place.first, place.second);
    }
    m_sheet->setCompetitor(entry);
}

// False without a sheet, so drags and drops are then refused.
bool ACFigureSelectionTable::fitsSheet(const QString& text) const
{
    return m_sheet && m_sheet->competitor.figures.fitsDiscipline(FigureCode(text));
}

void ACFigureSelectionTable::selected(int row, int, int index)
{
    // An index outside the list gives an empty code, which clears the place.
    const QString code = index >= 0 && index < m_codeChoices.size() ? m_codeChoices.at(index) : QString();
    setPlaces({ { row, code } });
    updateAll();
}

void ACFigureSelectionTable::delRow()
{
    removeFigure(currentRow());
    clearSelection();
    updateAll();
}

void ACFigureSelectionTable::insertRow()
{
    // With no current row the gap opens at the top. For A B C D and row 1, place 3 gets C, place 2
    // gets B and place 1 becomes empty: A, empty, B, C. The code in the last place drops out.
    const int at = qMax(0, currentRow());
    QList<QPair<int, QString>> places;
    for (int place = lastPlace; place > at; --place)
        places.append({ place, placeCode(place - 1) });
    places.append({ at, QString() });
    setPlaces(places);
    updateAll();
}

// Closes the gap by moving each later place up one and emptying the last: A B C D without row 1
// becomes A C D and an empty place. The cells are not redrawn here; callers do that.
void ACFigureSelectionTable::removeFigure(int row)
{
    if (!isPlace(row))
        return;
    QList<QPair<int, QString>> places;
    for (int place = row; place < lastPlace; ++place)
        places.append({ place, placeCode(place + 1) });
    places.append({ lastPlace, QString() });
    setPlaces(places);
}

void ACFigureSelectionTable::removeFigures(const QList<int>& rows)
{
    // From the bottom, so the places still to remove keep their numbers.
    for (int place = lastPlace; place >= 0; --place) {
        // A row listed several times is removed once, since each place is asked about only once.
        // For A B C D E and rows 1 and 3, D goes first, then B, leaving A C E.
        if (rows.contains(place))
            removeFigure(place);
    }
    updateAll();
}

void ACFigureSelectionTable::removeSelectedFigures()
{
    QList<int> rows;
    // Selected cells are listed singly, so a row with three selected cells appears three times;
    // removeFigures() copes with that.
    for (const QTableWidgetItem* cell : selectedItems())
        rows.append(row(cell));
    removeFigures(rows);
    clearSelection();
}

void ACFigureSelectionTable::swapFigures(int a, int b)
{
    qDebug("ACFigureSelectionTable::swapFigures %d %d", a, b);
    if (a == b || !isPlace(a) || !isPlace(b))
        return;
    // Both codes are read while the list is built, before either place is written, so no temporary
    // is needed.
    setPlaces({ { a, placeCode(b) }, { b, placeCode(a) } });
    updateRow(a);
    updateRow(b);
    emit valuesChanged();
}

// Takes one exercise out and shifts those between by one place towards the gap. For A B C D E,
// moving 1 to 3 gives A C D B E, and moving 3 to 1 gives A D B C E. Places outside that range are
// untouched.
void ACFigureSelectionTable::moveFigure(int from, int to)
{
    if (from == to || !isPlace(from) || !isPlace(to))
        return;
    QList<QPair<int, QString>> places;
    if (from < to) {
        for (int place = from; place < to; ++place)
            places.append({ place, placeCode(place + 1) });
    } else {
        for (int place = from; place > to; --place)
            places.append({ place, placeCode(place - 1) });
    }
    places.append({ to, placeCode(from) });
    setPlaces(places);
    updateAll();
}

void ACFigureSelectionTable::swapSelected()
{
    const QList<QTableWidgetItem*> cells = selectedItems();
    // Two cells of the same row also pass this test; swapFigures() then returns without a change.
    if (cells.size() == 2)
        swapFigures(row(cells.at(0)), row(cells.at(1)));
}

void ACFigureSelectionTable::cut()
{
    // Only the row is remembered; the exercise stays in its place until paste() moves it.
    m_cutRow = currentRow();
}

void ACFigureSelectionTable::paste()
{
    if (isPlace(m_cutRow) && m_cutRow != currentRow())
        moveFigure(m_cutRow, currentRow());
    // Forgetting the row makes a second paste do nothing.
    m_cutRow = -1;
}

void ACFigureSelectionTable::contextMenuEvent(QContextMenuEvent* event)
{
    if (selectedItems().isEmpty() || currentRow() < 0) {
        // The menu's actions work on the current row, so without a selection the cell under the
        // pointer is made current first. itemAt() expects viewport coordinates, hence the mapping.
        if (QTableWidgetItem* cell = itemAt(viewport()->mapFromGlobal(event->globalPos())))
            setCurrentItem(cell);
    }
    m_swapAction->setEnabled(selectedItems().size() == 2);
    execMenu(event->globalPos());
    event->accept();
}

void ACFigureSelectionTable::execMenu(const QPoint& globalPos)
{
    m_menu->exec(globalPos);
}

// Returns null when there is no cell to drag, and startDrag() then starts nothing. Otherwise the
// caller takes over the object.
QMimeData* ACFigureSelectionTable::dragData() const
{
    const int current = currentRow();
    const QTableWidgetItem* number = isPlace(current) ? item(current, NumberColumn) : nullptr;
    if (!number)
        return nullptr;
    auto* data = new QMimeData;
    data->setText(number->text());
    return data;
}

QPixmap ACFigureSelectionTable::dragPixmap() const
{
    const int current = currentRow();
    const QTableWidgetItem* number = isPlace(current) ? item(current, NumberColumn) : nullptr;
    if (!number)
        return QPixmap();
    QString label = number->text();
    if (const QTableWidgetItem* text = item(current, TextColumn))
        label += QStringLiteral(" | ") + text->text();
    return exerciseDragPicture(QSize(columnWidth(TextColumn), rowHeight(current)), font(), label);
}

void ACFigureSelectionTable::startDrag(Qt::DropActions)
{
    QMimeData* data = dragData();
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QPixmap picture = dragPixmap();
    if (!picture.isNull())
        drag->setPixmap(picture);
    // exec() returns only when the drag has ended, so dropEvent() can compare against this pointer
    // while it runs. It is cleared afterwards because the drag owns the data and the pointer may
    // not outlive it.
    m_ownDrag = data;
    execDrag(drag, Qt::MoveAction);
    m_ownDrag = nullptr;
}

void ACFigureSelectionTable::execDrag(QDrag* drag, Qt::DropActions actions)
{
    drag->exec(actions);
}

void ACFigureSelectionTable::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data && data->hasFormat(QStringLiteral("text/plain")) && fitsSheet(data->text())) {
        event->acceptProposedAction();
        setState(DraggingState);
    } else {
        event->ignore();
    }
}

void ACFigureSelectionTable::dragMoveEvent(QDragMoveEvent* event)
{
    ComboBoxDelegateTable::dragMoveEvent(event);
    // Comes after the base class so that its decision is overridden; whether the row under the
    // pointer can take the drop is tested in dropEvent().
    event->accept();
}

void ACFigureSelectionTable::dropEvent(QDropEvent* event)
{
    // The base class's drop handling is not called, so the state set in dragEnterEvent() is reset
    // here, and the repaint removes the drop indicator.
    setState(NoState);
    viewport()->update();
    const QString text = event->mimeData() ? event->mimeData()->text() : QString();
    const int target = indexAt(event->pos()).row();
    // A drop of the drag this table runs, also where the platform does not
    // name the drag's source.
    const bool fromHere = event->source() == this || (m_ownDrag && event->mimeData() == m_ownDrag);
    // The target is -1 when the drop lands below the rows.
    if (target < 0 || (fromHere && target == currentRow()) || !fitsSheet(text)) {
        event->ignore();
        return;
    }
    if (fromHere) {
        // A drag from this table moves the exercise and shifts the others, while text from
        // elsewhere replaces the code at the target, so one row needs redrawing.
        moveFigure(currentRow(), target);
    } else {
        setPlaces({ { target, text } });
        updateRow(target);
    }
    event->acceptProposedAction();
    emit valuesChanged();
}
