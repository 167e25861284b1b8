// What the results window ("Ergebnisse einlesen") shows of its areas'
// lists, read from the window as laid out and painted: each list in its
// cell with the displays, headings and buttons in their places, the row of
// a single whole, or what is not in sight in reach of a scroll bar. For the
// tests of the window on its own and as the run window opens it. Header
// only: it needs the widgets, which only the tests of the windows link.
#pragma once

#include "running/duvuvergebnisseeinlesen.h"
#include "running/jorvtextview.h"
#include "running/wertungviewer.h"
#include "screenink.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

// What the window shows of the widget: its part of the window's painted image.
inline QImage paintedPart(QWidget& window, QWidget& part)
{
    return window.grab(QRect(part.mapTo(&window, QPoint(0, 0)), part.size())).toImage();
}

// The text the view of area index flaeche shows; empty while it has none.
// Where the view shows the text of each cell of the table row that names
// the start: one rectangle per cell, in the viewport's coordinates at the
// scroll bars' present values; empty when no table row names it.
inline QList<QRectF> rowCellsShown(JorvTextView& view, const QString& name)
{
    QTextDocument* doc = view.document();
    const QTextCursor at = doc->find(name);
    QTextTable* table = at.currentTable();
    if (!table)
        return {};
    const int row = table->cellAt(at).row();
    const QPointF scrolled(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
    QList<QRectF> cells;
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        QRectF text;
        for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
            const QTextBlock block = it.currentBlock();
            const QPointF blockAt = doc->documentLayout()->blockBoundingRect(block).topLeft();
            for (int line = 0; line < block.layout()->lineCount(); ++line)
                text |= block.layout()->lineAt(line).naturalTextRect().translated(blockAt);
        }
        cells << text.translated(-scrolled);
    }
    return cells;
}

// What a failed check of the window's layout tells: the sizes involved.
inline QByteArray layoutTold(DuvuvErgebnisseEinlesen& intake, int area, const QRect& cell)
{
    const JorvTextView* view = intake.ergebnisView(area);
    return QStringLiteral("area %1: list %2x%3 at %4,%5, cell %6x%7 at %8,%9, window %10x%11")
        .arg(area + 1)
        .arg(view->width())
        .arg(view->height())
        .arg(view->x())
        .arg(view->y())
        .arg(cell.width())
        .arg(cell.height())
        .arg(cell.x())
        .arg(cell.y())
        .arg(intake.width())
        .arg(intake.height())
        .toUtf8();
}

// Each area's list fills its cell of the grid and the lists side by side
// take the window's width; the live displays, at their fixed size, and the
// areas' headings stay centred over their lists, the check box over both,
// each area's buttons below its list.
inline void checkPlaces(DuvuvErgebnisseEinlesen& intake, int areas)
{
    auto* grid = qobject_cast<QGridLayout*>(intake.layout()->itemAt(0)->layout());
    QVERIFY(grid);
    const QMargins margins = intake.layout()->contentsMargins();
    for (int area = 0; area < areas; ++area) {
        JorvTextView* view = intake.ergebnisView(area);
        const QByteArray told = layoutTold(intake, area, grid->cellRect(3, area));
        QVERIFY2(view->geometry() == grid->cellRect(3, area), told.constData());
        if (area == 0)
            QVERIFY2(view->x() == margins.left(), told.constData());
        if (area == areas - 1)
            QVERIFY2(view->geometry().right() == intake.width() - 1 - margins.right(), told.constData());

        WertungViewer* viewer = intake.viewer(area);
        QCOMPARE(viewer->size(), QSize(200, 150));
        const int centre = view->geometry().center().x();
        QVERIFY2(qAbs(viewer->mapTo(&intake, viewer->rect().center()).x() - centre) <= 1, told.constData());
        // The heading (the displays' own labels may name the area too).
        int headings = 0;
        for (QLabel* label : intake.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (label->text().contains(QStringLiteral("Fläche %1").arg(area + 1))) {
                ++headings;
                QVERIFY2(qAbs(label->geometry().center().x() - centre) <= 1, told.constData());
            }
        }
        QCOMPARE(headings, 1);
        const QRect rising = intake.findChild<QCheckBox*>(QStringLiteral("aufsteigendeWertung"))->geometry();
        QVERIFY2(qAbs(rising.center().x() - intake.width() / 2) <= 1 && rising.bottom() < view->y(), told.constData());
        for (const QString& name : {QStringLiteral("alleWertungen%1"), QStringLiteral("pause%1")}) {
            const QRect button = intake.findChild<QPushButton*>(name.arg(area + 1))->geometry();
            QVERIFY2(button.top() > view->geometry().bottom() && button.left() >= view->x()
                         && button.right() <= view->geometry().right(),
                     told.constData());
        }
    }
}

// The row of the single named is shown whole in the area's list: every
// cell's text inside the viewport, the result painted where the view lays
// it out; with noSidewaysBar the list needs no sideways scroll bar.
inline void checkSingleWhole(DuvuvErgebnisseEinlesen& intake, int area, const QString& single, bool noSidewaysBar,
                      const QByteArray& told)
{
    JorvTextView* view = intake.ergebnisView(area);
    view->horizontalScrollBar()->setValue(0);
    QList<QRectF> row = rowCellsShown(*view, single);
    QVERIFY2(!row.isEmpty(), told.constData());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + int(row.first().top()) - 2);
    row = rowCellsShown(*view, single);
    QStringList rights;
    for (const QRectF& text : qAsConst(row))
        rights << QString::number(text.right(), 'f', 0);
    const QByteArray rowTold = told + QStringLiteral(", viewport %1 wide, %2's cells end at %3")
                                          .arg(view->viewport()->width())
                                          .arg(single)
                                          .arg(rights.join(QLatin1Char(' ')))
                                          .toUtf8();
    for (const QRectF& text : qAsConst(row)) {
        if (!text.isEmpty())
            QVERIFY2(text.left() >= 0 && text.right() <= view->viewport()->width(), rowTold.constData());
    }
    const QRectF result = row.last();
    QVERIFY2(!result.isEmpty() && result.bottom() <= view->viewport()->height(), rowTold.constData());
    const QImage shown = paintedPart(intake, *view->viewport());
    QVERIFY2(inkRight(shown.copy(result.toAlignedRect())) >= 0, rowTold.constData());
    if (noSidewaysBar)
        QVERIFY2(!view->horizontalScrollBar()->isVisible(), rowTold.constData());
}

// Nothing of the list out of reach: what the view does not show, its
// scroll bar reaches.
inline void checkInReach(JorvTextView& view, const QByteArray& told)
{
    const QScrollBar* across = view.horizontalScrollBar();
    QVERIFY2(view.document()->size().width()
                 <= view.viewport()->width() + (across->isVisible() ? across->maximum() : 0) + 1,
             told.constData());
}
