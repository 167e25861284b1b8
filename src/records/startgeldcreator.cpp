/*
 * Charges the starts of a competition to clubs and start communities and gives the result as one
 * receipt per record or as an overview table. computeFees() reads the start list, narrows it to
 * the selected club and fills the records and the competition line through chargeStarts();
 * create(), overviewHtml() and paint() all work from these. The overview goes into the body as
 * HTML, while the receipts are drawn by paint(), up to two on a page. A refused read is kept as a
 * reason text, which callers have to test before they use the records.
 */
#include "startgeldcreator.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/usermessages.h"
#include "documents/paperscale.h"
#include "documents/tablecolumns.h"
#include "frame/jorvdbselector.h"
#include "model/acjudgementdata.h"
#include "model/competition.h"
#include "model/meldelistedb.h"
#include "running/duvuvsettings.h"
#include "sheets/acstartresultlist.h"
#include "sheets/jorvprint.h"
#include "sheets/printtable.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>

namespace {

// An amount as "%5.2f " with a decimal point whatever the locale says.
QString amount(double value)
{
    // The width counts the decimals too: 7.5 becomes " 7.50 " and 12 becomes "12.00 ", each with
    // the blank that parts it from the currency.
    return QString::asprintf("%5.2f ", value);
}

// Sets the painter's font to the size on A4 at the paper's scale (and the
// weight) and gives its line height.
int useFont(QPainter* painter, const PaperScale& paper, int points, bool bold = false, bool underline = false)
{
    QFont font = painter->font();
    font.setPointSizeF(paper.points(points));
    font.setBold(bold);
    font.setUnderline(underline);
    painter->setFont(font);
    return QFontMetrics(font, painter->device()).height();
}

} // namespace

StartgeldCreator::StartgeldCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId)
    : JorvDocCreator(db, reglement, competitionId)
{
    // The current competition as the file names it; one it would not give
    // leaves the competition given, which the owner hands on anew.
    int current = competitionId;
    if (db) {
        const FileRead read = db->read([&current] { return readCurrentWettkampf(current); });
        if (!read.read()) {
            qDebug("StartgeldCreator: current competition not read: %s", qPrintable(read.reason));
            // The lambda may have written to the variable before the read was refused, so the
            // given id is set again.
            current = competitionId;
        }
    }
    // No selector exists yet, so this only passes the id on; the club list is filled when
    // optionsWidget() creates the selector.
    StartgeldCreator::setCompetition(current);
    if (db) {
        connect(db, &JorvDB::freeAgain, this, [this] {
            // Only a list whose last read was refused is filled again; otherwise the user's
            // selection is left alone.
            if (clubsUnread)
                fillClubSelector();
        });
    }
    QFont font = body.defaultFont();
    font.setPointSize(12);
    body.setDefaultFont(font);
    font = header.defaultFont();
    font.setPointSize(14);
    header.setDefaultFont(font);
}

StartgeldCreator::~StartgeldCreator() = default;

void StartgeldCreator::setCompetition(int id)
{
    // The base has to take the id first, because filling the selector reads the starts of
    // competitionId.
    JorvDocCreator::setCompetition(id);
    fillClubSelector();
}

QString StartgeldCreator::title()
{
    return tr("Nenngeldquittungen");
}

QWidget* StartgeldCreator::optionsWidget(QWidget* parent)
{
    // The widget is made once; a later call gives the same one back, whatever parent it names.
    if (options)
        return options;
    auto* widget = new QWidget(parent);
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    certificateBox = new QCheckBox(tr("kein Nengeld bei Attest"), widget);
    certificateBox->setObjectName(QStringLiteral("certificateBox"));
    row->addWidget(certificateBox);
    clubSelector = new JorvDBSelector(widget, 0, -1);
    clubSelector->setObjectName(QStringLiteral("clubSelector"));
    row->addWidget(clubSelector);
    options = widget;
    fillClubSelector();
    return widget;
}

int StartgeldCreator::supportedOutputs()
{
    return PrintOutput | PreviewOutput | PdfOutput;
}

// Offers the two fixed choices and then the clubs of the start list. Each club has the id 0 and is
// told apart by its text alone; computeFees() takes an id of 0 or more as one club, so the ids of
// the fixed choices have to stay negative.
void StartgeldCreator::fillClubSelector()
{
    if (!clubSelector)
        return;
    QList<JorvDBString> entries{JorvDBString(tr("alle Vereine"), AllClubs), JorvDBString(tr("Übersicht"), Overview)};
    QStringList clubs;
    const ACStartResultlist list(db, reglement, competitionId, -1);
    // Clubs the file would not give are read again once it is free.
    clubsUnread = !list.readError.isEmpty();
    list.getVereine(clubs);
    for (const QString& club : qAsConst(clubs))
        entries.append(JorvDBString(club, 0));
    clubSelector->setEntries(entries);
}

// Before the options widget exists there is no box to tick, so no start is exempt.
bool StartgeldCreator::exempt(const ACStartResult& entry) const
{
    return entry.state == JudgementAttest && certificateBox && certificateBox->isChecked();
}

void StartgeldCreator::computeFees()
{
    // Records and reason are emptied first, so that neither the clubs nor the refusal of an
    // earlier run can be taken for the result of this one.
    records.clear();
    feesUnread.clear();
    ACStartResultlist list(db, reglement, competitionId, -1);
    if (!list.readError.isEmpty()) {
        // Starts the file would not give are no club without fees.
        feesUnread = list.readError;
        header.clear();
        return;
    }
    if (clubSelector && clubSelector->currentId() >= 0)
        list = list.getVerein(clubSelector->currentText());
    if (!db)
        return;
    // The fees of the settings and the competition as one state of the file.
    const FileRead read = db->read([&] {
        chargeStarts(list);
        return true;
    });
    if (!read.read()) {
        feesUnread = read.reason;
        // Records that chargeStarts() may have added before the refusal are dropped, so no partial
        // bill is shown or printed.
        records.clear();
        header.clear();
    }
}

// Makes one record per club for the starts of a single club, then one per group of clubs that
// start together, and last the competition line for the header. It changes the list it is given by
// taking the communities out of it. Called inside the read of computeFees(), so that fees and
// competition belong to one state of the file.
void StartgeldCreator::chargeStarts(ACStartResultlist& list)
{
    QList<ACStartResult> communities;
    for (int i = 0; i < list.entries.size();) {
        if (list.entries.at(i).clubs.size() >= 2)
            communities.append(list.entries.takeAt(i));
        else
            ++i;
    }

    QStringList clubs;
    list.getVereine(clubs);
    for (const QString& club : qAsConst(clubs)) {
        ACStartResultlist clubList = list.getVerein(club);
        // The loop below ends a group where the next combined id differs, so starts of one class
        // have to stand next to each other; unsorted, a class would be split over several lines.
        clubList.sortByResult();
        Record record;
        record.name = club;
        record.clubs = QStringList{club};
        int count = 0;
        const QList<ACStartResult>& entries = clubList.entries;
        for (int i = 0; i < entries.size(); ++i) {
            const ACStartResult& entry = entries.at(i);
            if (!exempt(entry))
                ++count;
            // An exempt start is not counted but can still be the last of its group, so this test
            // comes after the count. Three starts of a class with one exempt, at a fee of 8, give
            // the line "2x" and add 16; a class with exempt starts only gives "0x" and adds
            // nothing.
            if (i + 1 < entries.size() && entries.at(i + 1).combinedId == entry.combinedId)
                continue;
            record.total += count * getStartgeld(entry.combinedId);
            record.lines.append(QStringLiteral("%1x %2").arg(count).arg(entry.disciplineTitle));
            count = 0;
        }
        records.append(record);
    }

    for (int i = 0; i < communities.size(); ++i) {
        const ACStartResult& first = communities.at(i);
        // An empty club list marks a start that was already charged with an earlier one of the
        // same clubs.
        if (first.clubs.isEmpty() || exempt(first))
            continue;
        Record record;
        record.name = first.clubs.join(QStringLiteral(" / "));
        record.clubs = first.clubs;
        record.total = getStartgeld(first.combinedId);
        record.lines.append(QStringLiteral("1x ") + first.disciplineTitle);
        for (int j = i + 1; j < communities.size(); ++j) {
            ACStartResult& other = communities[j];
            if (other.clubs.size() != first.clubs.size() || exempt(other))
                continue;
            // With equal numbers of clubs, finding each club of the first in the other means the
            // same group in whatever order: "A / B" and "B / A" share one receipt, which bears the
            // order of the first.
            const bool same = std::all_of(first.clubs.cbegin(), first.clubs.cend(),
                                          [&other](const QString& club) { return other.clubs.contains(club); });
            if (!same)
                continue;
            record.total += getStartgeld(other.combinedId);
            record.lines.append(QStringLiteral("1x ") + other.disciplineTitle);
            // Marks the start as charged, so the outer loop passes over it and it gets no second
            // receipt.
            other.clubs.clear();
        }
        records.append(record);
    }

    Competition competition;
    QString text;
    if (db && db->getWettkampf(competition, competitionId))
        text = competition.Name + QLatin1Char(' ') + baseText(8) + QLatin1Char(' ')
               + dateText(competition.date) + QLatin1Char(' ') + baseText(9)
               + QLatin1Char(' ') + competition.Ort;
    else
        text = tr("Wettkampfdaten nicht gefunden!") + QStringLiteral("  ID=%1").arg(competitionId);
    // Besides heading the page, this text is read back as plain text by drawReceipt() for the line
    // below the title.
    header.setHtml(QStringLiteral("<p align=\"center\">") + text.toHtmlEscaped() + QStringLiteral("<br></p>"));
}

void StartgeldCreator::create()
{
    const bool overview = clubSelector && clubSelector->currentId() == Overview;
    // overviewHtml() computes the fees itself, so they are computed here only for the receipts.
    // Either way this has to happen before the reason and the records are tested below.
    const QString html = overview ? overviewHtml() : QString();
    if (!overview)
        computeFees();
    if (!feesUnread.isEmpty()) {
        refuse(feesUnread);
        return;
    }
    // Nothing to charge: the page says why instead of staying white. The
    // competition line stays the page header.
    if (records.isEmpty()) {
        body.setHtml(noStartersHtml());
        return;
    }
    if (overview) {
        // Long names beside two values: on a smaller paper the type is set
        // smaller rather than the rows taller.
        body.setHtml(html);
        TableColumns::keepRowLines(&body);
    } else {
        // The receipts are drawn by paint() straight from the records, so the body has to hold no
        // table of an earlier overview.
        body.clear();
    }
}

QString StartgeldCreator::overviewHtml()
{
    const QString currency = getStartgeldValuta();
    computeFees();
    QString html = QStringLiteral("<table width=\"100%\" cellpadding=\"7\">\n<thead><tr>\n<th>%1</th>  <th "
                                  "align=\"right\">%2</th>  \n<th align=\"right\">%5</th> \n</tr></thead>\n")
                       .arg(baseText(11), tr("Nenngeld"))
                       .replace(QStringLiteral("%5"), tr("gezahlt"));
    double sum = 0;
    for (const Record& record : qAsConst(records)) {
        html += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td><td "
                               "align=\"right\">&nbsp;_______&nbsp;</td></tr>\n")
                    .arg(record.name.toHtmlEscaped(), amount(record.total) + currency.toHtmlEscaped());
        sum += record.total;
    }
    html += QStringLiteral("<tr><td align=\"right\">%1</td><td  align=\"right\">%2</td><td>&nbsp;</td></tr>\n")
                .arg(QStringLiteral("<b>") + tr("Gesamt:") + QStringLiteral("</b>"),
                     QStringLiteral("<b><u>") + amount(sum) + currency.toHtmlEscaped() + QStringLiteral("</u></b>"));
    html += QStringLiteral("</table>");
    return html;
}

// Computes the fees anew instead of using those of create(), then lays the receipts into the upper
// and lower half of the pages. Returns false, with nothing drawn, when the fees cannot be read or
// the first page cannot be begun.
bool StartgeldCreator::paint(QPainter* painter)
{
    const QString currency = getStartgeldValuta();
    // Everything read before the first page is drawn.
    computeFees();
    if (!feesUnread.isEmpty()) {
        showMessage(tr("Die Nenngelder können nicht gelesen werden:<br>%1").arg(feesUnread.toHtmlEscaped()),
                    QMessageBox::Critical);
        return false;
    }
    JorvPrint print;
    int pages = 0;
    QRect viewport;
    if (!print.newPage(painter, &pages, &viewport))
        return false;
    // The receipts are laid out for A4, and drawn at the paper's scale.
    const PaperScale paper(painter, viewport);
    paper.apply(painter);
    const QRect page = paper.page();

    const double dpmm = painter->device()->logicalDpiX() / 25.4;
    // The distance kept from the middle of the page, at least 10 mm; at 300 dpi that is int(118.1)
    // = 118 units.
    const int gap = qMax(int(10 * dpmm), page.top());
    const int half = (page.bottom() - page.top() + 1) / 2;
    int y = page.top();
    for (int i = 0; i < records.size(); ++i) {
        y = drawReceipt(painter, paper, records.at(i), page, y, half, gap, dpmm, currency);
        if (i + 1 == records.size())
            break;
        // y is now the signature line of the receipt just drawn. With half 1000 and gap 100 the
        // limit is 1620: a line at 800 leaves the lower half to the next receipt, one at 1850
        // starts a new page. A long receipt whose amount block moved to the page foot therefore
        // gets no second one below it.
        if (y <= 1.8 * (half - gap)) {
            // Width 0 gives a line one device pixel thick at whatever scale the painter has.
            QPen pen = painter->pen();
            pen.setWidth(0);
            painter->setPen(pen);
            painter->drawLine(page.left(), page.top() + half, page.right(), page.top() + half);
            y = page.top() + half + gap;
        } else {
            print.newPage(painter, &pages, &viewport);
            y = page.top();
        }
    }
    return true;
}

// Draws one receipt from y downwards: title, competition, clubs, lines of starts, then the amount
// block with the signature. Returns the height of the signature line, from which paint() chooses
// the place of the next receipt.
int StartgeldCreator::drawReceipt(QPainter* painter, const PaperScale& paper, const Record& record, const QRect& page,
                                  int y, int half, int gap, double dpmm, const QString& currency)
{
    const auto mm = [dpmm](int millimetres) { return int(millimetres * dpmm); };
    const auto line = [&page](int top, int height) {
        return QRect(page.left(), top, page.width(), height);
    };

    // The texts of the receipt take as many lines as they need.
    const int start = y;
    const int h14 = useFont(painter, paper, 14);
    painter->drawText(line(y, h14), Qt::AlignHCenter | Qt::AlignTop, tr("Nenngeldquittung"));
    y += int(1.5 * h14);
    y += drawWrapped(painter, line(y, h14), Qt::AlignHCenter, header.toPlainText().trimmed());
    // The height added before already holds one line, so one is taken off again: with h14 = 20 a
    // single line of text moves y by 20 + 40, two steps of 1.5 lines.
    y += int(2 * (1.5 * h14)) - h14;

    // The name, which spans the width, takes the room above the amount
    // block: smaller type and more lines where a start community's clubs
    // need them, never over the amount the receipt is for. The block stands
    // where a receipt of this half whose texts end above its foot has it,
    // or lower.
    const int h12 = useFont(painter, paper, 12);
    // Has to follow the same rule as the anchor further down, which is not known until the lines
    // are drawn; if the two differ, the name can run into the amount.
    const int blockTop = (start < half - gap ? page.top() + half - gap : page.bottom()) - mm(50);
    const int h20 = useFont(painter, paper, 20);
    const int x = mm(25);
    // At least 1 high, even where the texts above already reach the amount block.
    const QRectF nameRoom(x, y, page.right() - x, qMax(1, blockTop - h12 / 2 - y));
    y += int(std::ceil(drawFittedLines(painter, nameRoom, Qt::AlignLeft,
                                       FieldText::list(QString(), record.clubs, QStringLiteral(" / ")))));
    y += int(1.5 * h20) - h20;

    useFont(painter, paper, 10);
    // Ends 10 mm left of the amount box, which begins 60 mm from the right edge, so long lines
    // wrap beside it.
    const int linesRight = page.right() - mm(70);
    for (const QString& text : record.lines)
        y += drawWrapped(painter, QRect(x, y, qMax(1, linesRight - x), 1), Qt::AlignLeft, text);

    useFont(painter, paper, 12);
    // Texts that end above the foot of the upper half keep the block there; longer ones, or a
    // receipt in the lower half, put it at the foot of the page. With half 1000 and gap 100 the
    // change comes at y = 900.
    const int anchor = y < half - gap ? page.top() + half - gap : page.bottom();
    // Only the left and right edges of this box are used; boxLine() supplies the height of each
    // row.
    const QRect box(QPoint(page.right() - mm(60), 0), QPoint(page.right() - mm(10), 0));
    const auto boxLine = [&box](int top, int height) { return QRect(box.left(), top, box.width(), height); };
    y = anchor - mm(50);
    painter->drawText(boxLine(y, h12), Qt::AlignRight | Qt::AlignTop, amount(record.total) + currency);
    y += int(1.5 * h12);
    // The postage is a fixed 0.00, so the total below repeats the amount of the record.
    painter->drawText(boxLine(y, h12), Qt::AlignRight | Qt::AlignTop,
                      tr("+ Porto") + QString::asprintf("         %5.2f ", 0.0) + currency);
    y += int(1.5 * h12);
    painter->drawLine(box.left(), y, box.right(), y);
    useFont(painter, paper, 12, true, true);
    painter->drawText(boxLine(y, h12), Qt::AlignRight | Qt::AlignBottom, amount(record.total) + currency);

    // Leaves 4.5 line heights from the rule above the total to the signature line, 90 units with
    // h12 = 20, as room to sign.
    y += int(3 * (1.5 * h12));
    const int h8 = useFont(painter, paper, 8);
    painter->drawLine(box.left(), y, box.right(), y);
    painter->drawText(boxLine(y, h8), Qt::AlignHCenter | Qt::AlignTop, tr("Unterschrift Empfänger"));
    return y;
}
