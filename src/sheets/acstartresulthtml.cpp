// The start and results list as HTML tables for the rich-text documents the
// office prints and exports.

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/jorvprops.h"
#include "model/acjudgementdata.h"
#include "sheets/acstartresultlist.h"

#include <QCoreApplication>

namespace {

// A free function stands in for a QObject's tr here. Translations are looked up by this context
// string together with the source text, so changing either one loses the match.
QString tr(const char* text)
{
    return QCoreApplication::translate("StartErgebnisList", text);
}

// The order is the left-to-right order of the table and also the index into columnAlign,
// oneLineColumn and the widths vector. A new column needs an entry in both arrays as well as a
// case in columnWidths, caption and writeRow.
enum Column {
    FirstColumn,
    NameColumn,
    DisciplineCode,
    Nation,
    Federation,
    Club,
    CheckSum,
    Declared,
    Best,
    Factor,
    Result,
    Marks,
    ColumnCount
};

enum Align { Left, Center, Right };

const Align columnAlign[ColumnCount] = {Center, Left, Center, Center, Center, Left,
                                        Center, Right, Right,  Right,  Right, Right};

// Places, start numbers, codes, points and results stand on one line (the
// printer gives their columns the room they need, and the head's words);
// names, clubs, nations and federations wrap. Their blanks stay plain blanks
// ("pre", not "nowrap", which would make them no-break spaces in the
// exported files); a leading blank, which a wrapping cell drops, is left
// out.
const bool oneLineColumn[ColumnCount] = {true,  false, true, false, false, false,
                                         true,  true,  true, true,  true,  true};
// The leading blank separates this from the align attribute, because it is appended directly after
// that attribute's closing quote.
const QLatin1String oneLine(" style=\"white-space:pre\"");
// The cells' padding keeps neighbouring columns apart on paper, where the
// printer scales it with the fonts (the spacing between cells it does not).
const QLatin1String tableStart("<table width=\"100%\" cellpadding=\"1\">");

QLatin1String alignText(Align align)
{
    switch (align) {
    case Left: return QLatin1String("left");
    case Right: return QLatin1String("right");
    default: return QLatin1String("center");
    }
}

QString withoutColon(QString text)
{
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

// The text goes into the markup without escaping. Marks takes the default and has an empty head; a
// FinishedFirst list gets the "Start" caption, since its first column can hold start numbers.
QString caption(int column, int listType)
{
    switch (column) {
    case FirstColumn: return listType == ACStartResultlist::ResultList ? tr("Platz") : tr("Start");
    case NameColumn: return baseText(62);
    case DisciplineCode: return tr("Diszi");
    case Nation: return baseText(63);
    case Federation: return withoutColon(baseText(10));
    case Club: return withoutColon(baseText(11));
    case CheckSum: return tr("Prüfs.");
    case Declared: return tr("Aufg.");
    case Best: return tr("Bestl.");
    case Factor: return tr("x Multi");
    case Result: return tr("Ausgef.");
    default: return QString();
    }
}

QVector<int> columnWidths(int listType, int flags)
{
    using L = ACStartResultlist;
    // Widths are percentages, and 0 means the column is not shown: heads, spans and rows all skip
    // it. The nation column displaces the federation column, and the factor column displaces the
    // best column.
    QVector<int> widths(ColumnCount, 0);
    widths[FirstColumn] = 8;
    widths[DisciplineCode] = flags & L::DisciplineColumn ? 10 : 0;
    widths[Nation] = flags & L::NationColumn ? 10 : 0;
    widths[Federation] = (flags & L::FederationColumn) && !(flags & L::NationColumn) ? 10 : 0;
    widths[CheckSum] = flags & L::CheckSumColumn ? 10 : 0;
    widths[Declared] = flags & L::NoDeclaredColumn ? 0 : 8;
    widths[Best] = (flags & L::BestColumn) && !(flags & L::FactorColumn) ? 8 : 0;
    widths[Factor] = flags & L::FactorColumn ? 8 : 0;
    widths[Result] = 10;
    // The BestColumn flag counts here even when the factor column has taken the place of the best
    // column.
    widths[Marks] = listType == L::ResultList && (flags & (L::BestColumn | L::QualiPoints)) ? 4 : 0;
    int fixed = 0;
    for (int w : qAsConst(widths))
        fixed += w;
    // Names and clubs share what the fixed columns leave. At most 68 is fixed
    // (8+10+10+10+8+8+10+4), so at least 32 remains.
    const int rest = 100 - fixed;
    if (flags & L::ClubColumn) {
        // With nation and club shown beside place, declared and result, 36 is fixed and 64
        // remains: 37 for the name, 27 for the club. Taking the club as the difference keeps the
        // total at 100 when the rest is odd.
        widths[NameColumn] = rest / 2 + 5;
        widths[Club] = rest - widths[NameColumn];
    } else {
        widths[NameColumn] = rest;
    }
    return widths;
}

// The short code of a combined discipline, e.g. "1erSWB".
QString disciplineCode(int combinedId)
{
    int discipline = 0, gender = 0, ageClass = 0;
    splitCombinedID(discipline, gender, ageClass, combinedId);
    static const char* const words[] = {"???", "1er", "2er", "???", "4KR", "4ER", "6KR", "6ER"};
    const char* word = discipline >= 1 && discipline <= 7 ? words[discipline] : words[0];
    // Age classes up to 5 give S, 6 gives J and higher ones E; only 1 to 4 add a letter.
    // Discipline 1 with gender 1 and age class 4 gives "1erSMA", while class 5 gives "1erSM".
    const char category = ageClass <= 5 ? 'S' : ageClass == 6 ? 'J' : 'E';
    // Disciplines 6 and 7 are marked M whatever the gender says.
    const char sex = gender == 1 || discipline == 6 || discipline == 7 ? 'M' : 'W';
    static const char* const letters[] = {"", "D", "C", "B", "A"};
    const char* letter = ageClass >= 1 && ageClass <= 4 ? letters[ageClass] : "";
    return QString::asprintf("%s%c%c%s", word, category, sex, letter);
}

// Appends one list to the output in a single pass over the entries, which must already be in print
// order because tables are split by comparing neighbours. It keeps references to the list and the
// output string, so both must outlive it.
class HtmlWriter
{
public:
    // A table already in the output means that another list precedes this one in the document,
    // which lets write() put a page break before the first entry too.
    HtmlWriter(ACStartResultlist& list, QString& out, int listType, int flags)
        : list(list), out(out), listType(listType), flags(flags), widths(columnWidths(listType, flags)),
          disciplineColumn(flags & ACStartResultlist::DisciplineColumn),
          earlierTable(out.contains(QLatin1String("<table"))), dayReference(list.dayReference()),
          mark(decimalMark())
    {
        if (flags & ACStartResultlist::AthleteNames)
            surnameFirst = JorvProps::getNameFormat();
    }

    // For each entry the order is: page break, pause, table change, row. Each step looks at
    // tableOpen as the step before left it.
    void write()
    {
        using L = ACStartResultlist;
        const QList<ACStartResult>& entries = list.entries;
        for (int n = 0; n < entries.size(); ++n) {
            const ACStartResult& entry = entries.at(n);
            const ACStartResult* previous = n > 0 ? &entries.at(n - 1) : nullptr;
            const bool sameDiscipline = previous && previous->combinedId == entry.combinedId;
            // In a start list each change of the hundreds begins a new page: 199 followed by 201
            // goes from 1 to 2. The first entry is compared with 1, so a list beginning at 101
            // gets no break in front.
            if (listType == L::StartList && entry.startNumber / 100 != (previous ? previous->startNumber / 100 : 1)) {
                if (tableOpen)
                    closeTable();
                // A list printed alone starts without an empty page.
                if (earlierTable)
                    out += QLatin1String("<p style='page-break-before:always'>\n");
            }
            bool opened = false;
            // A pause is written only between rows of an open table. The first entry, or one just
            // moved to a new page, therefore has no pause above it.
            if ((flags & L::PlannedTimes) && tableOpen) {
                auto planned = list.times.constFind(entry.startNumber);
                if (planned != list.times.constEnd() && planned->pauseMinutes > 0) {
                    writePause(entry, planned.value(), sameDiscipline);
                    // writePause leaves a new table open for this entry. Without this flag a
                    // change of discipline would close that table again while it is still empty.
                    opened = true;
                }
            }
            if (!tableOpen) {
                openTable(entry);
            } else if (!opened && !disciplineColumn && !sameDiscipline) {
                closeTable();
                openTable(entry);
            }
            writeRow(entry);
        }
        // An empty list opens no table, yet the jury below can still be printed.
        if (tableOpen)
            closeTable();
        if ((flags & L::JuryNames) && !list.juryNames.isEmpty())
            writeJury();
    }

private:
    void columnHead() { ACStartResultlist::htmlColumnHead(out, listType, widths); }

    // Points with the decimal separator read once for the whole list.
    QString points(int hundredths) const { return QString::fromLatin1(formatPoints(hundredths, mark)); }

    // The table's head is its header row, which a printed table repeats on
    // every page: the group head (not in one table for all disciplines) and
    // the column heads.
    void openTable(const ACStartResult& first)
    {
        out += tableStart + QLatin1Char('\n');
        const bool group = !disciplineColumn && (flags & ACStartResultlist::GroupHead);
        const bool columns = flags & ACStartResultlist::ColumnHead;
        // With neither head wanted, the thead element is left out altogether.
        if (group || columns) {
            out += QLatin1String("<thead>");
            if (group)
                groupHead(first);
            if (columns)
                columnHead();
            out += QLatin1String("</thead>");
        }
        tableOpen = true;
        earlierTable = true;
    }

    void closeTable()
    {
        out += QLatin1String("</table><br>\n");
        tableOpen = false;
    }

    // Counts the visible columns from "from" up to but not including "to". The result serves as a
    // colspan, so columns of width 0, which have no cells, must not count.
    int shownBetween(int from, int to) const
    {
        int count = 0;
        for (int c = from; c < to; ++c)
            count += widths.at(c) > 0 ? 1 : 0;
        return count;
    }

    void headCell(int span, const char* align, const QString& text)
    {
        // A span of 0 arises when no visible column is left for this part of the head; no cell is
        // written then.
        if (span < 1)
            return;
        out += QStringLiteral("<th colspan=\"%1\" align=\"").arg(span) + QLatin1String(align)
               + QLatin1String("\">") + text + QLatin1String("</th>");
    }

    void groupHead(const ACStartResult& first)
    {
        using L = ACStartResultlist;
        int qualiStart = ColumnCount;
        int qualiSpan = 0;
        if (flags & L::QualiPoints) {
            int sum = 0;
            // Walks from the right until the qualification text has more than 16 percent of the
            // width. With marks 4, result 10 and factor 8 the sum reaches 22, so it spans three
            // columns and starts at Factor.
            for (int c = Marks; c >= 0 && sum <= 16; --c) {
                if (widths.at(c) == 0)
                    continue;
                sum += widths.at(c);
                ++qualiSpan;
                qualiStart = c;
            }
        }
        int titleSpan;
        int beginSpan = 0;
        if (flags & L::PlannedTimes) {
            int sum = 0;
            int c = 0;
            // The title takes columns from the left until it has more than 41 percent, and the
            // start time gets those up to qualiStart. With 8 for the number and 37 for the name,
            // the title spans two columns. The bound by qualiStart also keeps the index inside
            // widths.
            while (c < qualiStart && sum <= 41)
                sum += widths.at(c++);
            titleSpan = shownBetween(0, c);
            beginSpan = shownBetween(c, qualiStart);
        } else {
            titleSpan = shownBetween(0, (flags & L::QualiPoints) ? qualiStart : Marks);
        }
        out += QLatin1String("<tr>");
        headCell(titleSpan, "left", first.disciplineTitle.toHtmlEscaped());
        if (flags & L::PlannedTimes)
            headCell(beginSpan, "left", beginText(first));
        if (flags & L::QualiPoints) {
            // -1 stands for a discipline without qualification points, since 0 is a valid value.
            // The cell is written even when empty, so that the row keeps its span.
            const int quali = list.qualiPoints.value(first.combinedId, -1);
            headCell(qualiSpan, "right", quali >= 0 ? tr("Quali: %1").arg(points(quali)) : QString());
        }
        out += QLatin1String("</tr>\n");
    }

    QString beginText(const ACStartResult& first) const
    {
        // A start number without a planned time yields a default entry whose start is invalid, and
        // the text stays empty.
        const QDateTime start = list.times.value(first.startNumber).start;
        if (!start.isValid())
            return QString();
        QString text = tr("Beginn:") + QLatin1Char(' ') + start.toString(QStringLiteral("hh:mm"));
        // Days count from 1 at the reference day, which itself gets no addition; a start on the
        // following day reads "(2. ", then the word for day.
        if (dayReference.isValid() && start.date() != dayReference.date())
            text += QString::asprintf(" (%d. ", int(dayReference.date().daysTo(start.date())) + 1) + tr("Tag")
                    + QLatin1Char(')');
        return text;
    }

    void writePause(const ACStartResult& entry, const ACPlannedStart& planned, bool sameDiscipline)
    {
        // The caller must have a table open. The pause stands as a paragraph between two tables,
        // and this method leaves a new one open in either branch below.
        closeTable();
        out += QLatin1String("<p align=\"center\"><b>");
        const int minutes = planned.pauseMinutes;
        // The pause runs across midnight if its beginning, the start less the pause, falls on an
        // earlier date. A start at 08:00 after 840 minutes began its pause at 18:00 the day
        // before.
        const bool nextDay = planned.start.isValid()
                             && planned.start.addSecs(-60 * qint64(minutes)).date() < planned.start.date();
        const bool goesOn = sameDiscipline && !nextDay;
        // An overnight gap is named as a new day instead of by its length. Otherwise 59 gives "59
        // min" and 65 gives "1:05 h", the minutes padded to two digits.
        if (nextDay)
            out += QLatin1String("-------- ") + tr("nächster Tag") + QLatin1String(" --------<br>");
        else if (minutes <= 59)
            out += tr("Pause: %1 min").arg(minutes);
        else
            out += tr("Pause: %1:%2 h").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
        // The time is given here when no new group head follows that could show it: in the single
        // table for all disciplines, or when the same discipline goes on the same day.
        if (disciplineColumn || goesOn)
            out += QLatin1String(", ") + tr("Beginn:") + QLatin1Char(' ')
                   + planned.start.toString(QStringLiteral("hh:mm"));
        out += QLatin1String("</b></p>");
        // A discipline that goes on after the pause repeats only the column heads, not its title.
        // earlierTable needs no setting here, because a table was open before the pause.
        if (goesOn && (flags & ACStartResultlist::ColumnHead)) {
            out += tableStart + QLatin1String("<thead>");
            columnHead();
            out += QLatin1String("</thead>");
            tableOpen = true;
        } else {
            openTable(entry);
        }
    }

    // The text is inserted as markup, so callers escape names and clubs themselves and may pass
    // tags.
    void cell(int column, QString text)
    {
        out += QLatin1String("<td align=\"") + alignText(columnAlign[column]) + QLatin1Char('"');
        if (oneLineColumn[column]) {
            out += oneLine;
            // firstCell, for one, returns " AK" with a leading blank when there is no number or
            // place before it.
            while (text.startsWith(QLatin1Char(' ')))
                text.remove(0, 1);
        }
        out += QLatin1String(" >") + text + QLatin1String("</td>");
    }

    QString firstCell(const ACStartResult& entry) const
    {
        using L = ACStartResultlist;
        QString text;
        // A place counts only once the judgement is final. The result list then shows it plain,
        // and FinishedFirst shows "( 3 )" for third place, or the start number while the judgement
        // is not final.
        const bool ranked = entry.state == JudgementFinal && entry.place > 0;
        if (listType == L::StartList)
            text = QString::number(entry.startNumber);
        else if (listType == L::ResultList)
            text = ranked ? QString::number(entry.place) : QString();
        else if (entry.state != JudgementFinal)
            text = QString::number(entry.startNumber);
        else if (ranked && !entry.outOfCompetition)
            text = QStringLiteral("( ") + QString::number(entry.place) + QStringLiteral(" )");
        // Entries out of competition show no place once final, just the AK mark; in a start list
        // the mark follows the start number.
        if (entry.outOfCompetition) {
            if (listType != L::StartList && entry.state == JudgementFinal)
                text.clear();
            text += QLatin1Char(' ') + tr("AK");
        }
        return text;
    }

    QString nameCell(const ACStartResult& entry) const
    {
        QString text;
        // Names are escaped before any tags are put around them; escaping afterwards would print
        // the tags as text.
        if (flags & ACStartResultlist::AthleteNames) {
            // The name order read once for the whole list.
            text = ACStartResultlist::athleteNames(entry, flags & ACStartResultlist::UpperCaseSurnames, surnameFirst)
                       .toHtmlEscaped();
            if (entry.names.size() > 1)
                text = QLatin1String("<small>") + text + QLatin1String("</small>");
        } else {
            text = entry.sheetName.toHtmlEscaped();
        }
        if (entry.state == JudgementAttest || entry.state == JudgementAbsent)
            text = QLatin1String("<s>") + text + QLatin1String("</s>");
        return text;
    }

    QString resultText(const ACStartResult& entry) const
    {
        using L = ACStartResultlist;
        const QString field = QStringLiteral("_____,___");
        // The state decides first, so these words replace the result in a start list too. The
        // blank field for writing appears for other states in a start list, and for state 7 in
        // every list but FinishedFirst.
        switch (entry.state) {
        case JudgementAborted: return tr("Abbruch");
        case JudgementAttest: return tr("Attest");
        case JudgementAbsent: return tr("Fehlt");
        case 7:
            if (listType != L::FinishedFirst)
                return field;
            break;
        default:
            if (listType == L::StartList)
                return field;
            break;
        }
        // Negative results are shown as zero points. A result of exactly 0 is printed in the
        // result list but leaves the cell empty elsewhere.
        if (entry.result > 0)
            return points(entry.result);
        if (entry.result < 0)
            return points(0);
        return listType == L::ResultList ? points(0) : QString();
    }

    QString marksText(const ACStartResult& entry) const
    {
        QString text;
        // Equalling the best result earns no B, whereas reaching the qualification points exactly
        // does earn the Q.
        if (entry.result > entry.best)
            text += QLatin1String("<b>B</b>");
        const int quali = list.qualiPoints.value(entry.combinedId, -1);
        if (quali >= 0 && entry.result >= quali)
            text += QLatin1String("<b>Q</b>");
        return text;
    }

    void writeRow(const ACStartResult& entry)
    {
        out += QLatin1String("<tr>");
        for (int c = 0; c < ColumnCount; ++c) {
            // The same test as in htmlColumnHead keeps the cells under their heads.
            if (widths.at(c) == 0)
                continue;
            switch (c) {
            case FirstColumn: cell(c, firstCell(entry)); break;
            case NameColumn: cell(c, nameCell(entry)); break;
            case DisciplineCode: cell(c, disciplineCode(entry.combinedId)); break;
            case Nation: cell(c, entry.nations.join(QLatin1String(" / ")).toHtmlEscaped()); break;
            case Federation: cell(c, entry.federations.join(QLatin1String(" / ")).toHtmlEscaped()); break;
            case Club:
                // With more than two athletes named in the name column, this column carries the
                // sheet name instead of the joined clubs.
                cell(c, ((flags & ACStartResultlist::AthleteNames) && entry.names.size() > 2
                             ? entry.sheetName
                             : entry.clubs.join(QLatin1String(" / ")))
                            .toHtmlEscaped());
                break;
            case CheckSum:
                // Written without cell(), but with the same one-line style. The number is padded
                // to eight hexadecimal digits, so 1A2B appears as 00001A2B.
                out += QLatin1String("<td align=\"center\"") + oneLine
                       + QString::asprintf(" ><small>%08X</small></td>", entry.checkSum);
                break;
            case Declared: cell(c, points(entry.declared)); break;
            case Best: cell(c, points(entry.best)); break;
            case Factor: {
                // Declared points are in hundredths: 12000 with a factor of 1.25 gives 15000,
                // shown as 150 points. A missing or zero factor leaves the cell empty.
                const double factor = list.factors.value(entry.combinedId, 0.0);
                cell(c, factor > 0 ? points(roundHalfEven(entry.declared * factor / 100.0 * 100.0)) : QString());
                break;
            }
            case Result:
                // The no-break space keeps the cell from being empty when resultText returns
                // nothing.
                out += QLatin1String("<td align=\"right\"") + oneLine + QLatin1String(" >&nbsp;") + resultText(entry)
                       + QLatin1String("</td>");
                break;
            default: cell(c, marksText(entry)); break;
            }
        }
        out += QLatin1String("</tr>\n");
    }

    void writeJury()
    {
        out += QLatin1String("<p></p><p></p><b>") + tr("Jury") + QLatin1String("</b>\n");
        out += QLatin1String("<table width=\"100%\">\n");
        const QStringList& names = list.juryNames;
        // Three names to a row; the row closes after the third or after the last name, so four
        // names give a second row with one cell.
        for (int i = 0; i < names.size(); ++i) {
            if (i % 3 == 0)
                out += QLatin1String("<tr>");
            out += QLatin1String("<td>") + names.at(i).toHtmlEscaped() + QLatin1String("</td>");
            if (i % 3 == 2 || i + 1 == names.size())
                out += QLatin1String("</tr>\n");
        }
        out += QLatin1String("</table>\n");
    }

    ACStartResultlist& list;
    QString& out;
    const int listType;
    const int flags;
    const QVector<int> widths;
    const bool disciplineColumn;
    bool earlierTable;
    const QDateTime dayReference;
    const char mark;
    bool surnameFirst = false;
    // True from the opening of a table until closeTable; writePause also sets it when it opens a
    // table itself.
    bool tableOpen = false;
};

} // namespace

void ACStartResultlist::htmlColumnHead(QString& out, int listType, const QVector<int>& widths)
{
    out += QLatin1String("<tr>");
    // A vector shorter than ColumnCount simply yields fewer heads. Only these cells carry the
    // percentages, so a table without column heads has no widths set.
    for (int c = 0; c < ColumnCount && c < widths.size(); ++c) {
        const int width = widths.at(c);
        if (width == 0)
            continue;
        out += QLatin1String("<th align=\"") + alignText(columnAlign[c]) + QLatin1String("\" width=\"")
               + QString::number(width) + QLatin1String("%\">") + caption(c, listType) + QLatin1String("</th>");
    }
    out += QLatin1String("</tr>\n");
}

// Appends to the output. The flags must be settled before the writer is built, because its
// constructor derives the column widths from them, and the sorting must come before write(), which
// compares neighbouring entries.
void ACStartResultlist::toHtml(QString& out, int listType, int flags)
{
    // The mask also drops AthleteNames, so this list shows the sheet names.
    if (listType == FinishedFirst)
        flags &= GroupHead | ColumnHead | ClubColumn | NationColumn | FederationColumn;
    if (listType == ResultList)
        flags &= ~PlannedTimes;
    if (qualiPoints.isEmpty())
        flags &= ~QualiPoints;
    // Dropping the factor column lets the best column appear again if its flag is set.
    if (factors.isEmpty())
        flags &= ~FactorColumn;
    switch (listType) {
    case ResultList: sortByResult(); break;
    case StartList: sortByStartNr(); break;
    case FinishedFirst: sortFinishedFirst(); break;
    // Other list types keep the entries in the order they already have.
    default: break;
    }
    HtmlWriter(*this, out, listType, flags).write();
}
