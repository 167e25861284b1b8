// Printing of the score sheet: the printer's orientation, the page loop, the
// page with its footer and the choice of the page kind; and the addresses a
// sheet is mailed to.

#include "accompetitorsheet.h"

#include "core/helpers.h"
#include "core/reglementdb.h"
#include "jorvprint.h"
#include "model/club.h"
#include "model/meldelistedb.h"

#include <QDate>
#include <QPainter>
#include <QPrinter>

namespace {

// Landscape page kinds by form.
enum class Landscape { ResultOrTraining, Training, Result };

Landscape landscapeKind(int form)
{
    switch (form) {
    case 0:
    case 1:
        return Landscape::ResultOrTraining;
    case 3:
        return Landscape::Result;
    default:
        return Landscape::Training;
    }
}

// The result sheet needs juries: every judgement must have a jury number.
bool allJudged(const ACJudgementList& judgements)
{
    if (judgements.isEmpty())
        return false;
    for (const ACJudgementData& judgement : judgements) {
        if (judgement.Gericht == 0)
            return false;
    }
    return true;
}

// The frame lines of a page whose longer side is this many device units.
int lineWidthFor(const QRectF& page)
{
    const int longer = page.height() > page.width() ? int(page.height()) : int(page.width());
    return longer > 1499 ? longer / 1500 : 1;
}

// The pages' type sizes are those of A4: a content rectangle of at least
// this size (millimetres, the longer side first; A4 within margins of up
// to 15 mm, either way round) keeps them. On smaller paper they shrink with the
// page, so that the page keeps the proportions of its A4 layout.
const QSizeF fullSizeContent(260, 175);

qreal typeScaleOf(const QPainter* painter, const QRectF& content)
{
    const QPaintDevice* device = painter->device();
    const qreal width = content.width() / device->logicalDpiX() * 25.4;
    const qreal height = content.height() / device->logicalDpiY() * 25.4;
    const qreal longer = qMax(width, height);
    const qreal shorter = qMin(width, height);
    return qMin(qreal(1), qMin(longer / fullSizeContent.width(), shorter / fullSizeContent.height()));
}

// Splits an address text at its commas; empty parts are dropped, the rest
// stays as written.
void appendAddresses(QStringList& out, const QString& text)
{
    out << text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace

void ACCompetitorSheet::print(QPrinter* printer, int form)
{
    if (!printer || !printer->isValid())
        return;
    if (form != 0) {
        const QPageLayout::Orientation wanted = form == 1 ? QPageLayout::Portrait : QPageLayout::Landscape;
        const QPageLayout::Orientation current = printer->pageLayout().orientation();
        if (current != wanted) {
            // The printer would take the change in the middle of a print,
            // turning the following pages only.
            if (printer->paintingActive())
                qWarning("ACCompetitorSheet::print: Page orientation does not match formular ( %d, %d)",
                         int(current), form);
            else
                printer->setPageOrientation(wanted);
        }
    }
    QPainter painter;
    if (!painter.begin(printer))
        return;
    int pageCounter = 0;
    printPages(&painter, &pageCounter, form);
    painter.end();
}

void ACCompetitorSheet::printPages(QPainter* painter, int* pageCounter, int form)
{
    QPaintDevice* device = painter ? painter->device() : nullptr;
    if (!device || device->devType() != QInternal::Printer)
        return;
    QPrinter* printer = static_cast<QPrinter*>(device);
    if (!printer->isValid())
        return;
    int ownCounter = 0;
    int* counter = pageCounter ? pageCounter : &ownCounter;
    const QRectF viewport = JorvPrint::viewPortF(printer);
    do {
        const bool firstPage = *counter < 1;
        ++*counter;
        if (!firstPage && !printer->newPage())
            break;
        paint(painter, viewport, form);
    } while (!judgements.isEmpty());
}

void ACCompetitorSheet::paint(QPainter* painter, const QRectF& pageRect, int form)
{
    QFont font = painter->font();
    font.setPointSize(8);
    painter->setFont(font);

    const QString rules = reglement ? reglement->version() : tr("KEIN Reglement");
    painter->drawText(pageRect, Qt::AlignLeft | Qt::AlignBottom, rules);
    QRectF dateRect;
    painter->drawText(pageRect, Qt::AlignRight | Qt::AlignBottom, dateText(currentDay()), &dateRect);
    const QRectF content(pageRect.x(), pageRect.y(), pageRect.width(), pageRect.height() - dateRect.height());

    lineWidth = lineWidthFor(pageRect);
    typeScale = typeScaleOf(painter, content);

    if (pageRect.width() <= pageRect.height()) {
        printPortrait(painter, content);
        return;
    }
    switch (landscapeKind(form)) {
    case Landscape::ResultOrTraining:
        if (allJudged(judgements))
            printResult(painter, content);
        else
            printTraining(painter, content);
        break;
    case Landscape::Result:
        printResult(painter, content);
        break;
    case Landscape::Training:
        printTraining(painter, content);
        break;
    }
}

QStringList ACCompetitorSheet::mailAddresses()
{
    QStringList addresses;
    if (competitor.team.ID > 0) {
        appendAddresses(addresses, competitor.team.Email);
    } else if (competitor.getDisci() == 1 && competitor.getAgeClass() > 5) {
        JorvDBList<ExpandedAthlete> regulars;
        team.expandedAthletes(regulars, 0, false);
        if (!regulars.isEmpty())
            appendAddresses(addresses, regulars.first().Email);
    }
    if (!meldeDB)
        return addresses;
    for (int clubId : team.clubIds(0)) {
        Club club;
        if (meldeDB->getVerein(club, clubId, false) && !club.contact.Email.isEmpty())
            appendAddresses(addresses, club.contact.Email);
    }
    return addresses;
}
