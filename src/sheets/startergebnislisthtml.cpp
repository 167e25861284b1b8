// The stations' results list as an HTML document of tables: one table per
// discipline (or one for all), a head per table, pause paragraphs and page
// breaks between the areas of a start list, and the jury at the end.

#include "model/startergebnislist.h"

#include "core/basetext.h"
#include "core/helpers.h"

#include <QCoreApplication>
#include <QTime>

namespace {

using L = StartErgebnisList;

// Looks the text up under the context "StartErgebnisList", since a free function has no class of
// its own to translate in. A new text must be filed under that context to be found.
QString listText(const char* text)
{
    return QCoreApplication::translate("StartErgebnisList", text);
}

QString points(int hundredths)
{
    return QString::fromLatin1(formatPoints(hundredths));
}

// Turns a character field of a list entry into HTML text. The size must be that of the array
// itself, so callers pass sizeof of the member; the result is already escaped and must not be
// escaped again.
QString fieldText(const char* field, int size)
{
    return fromText(field, size).toHtmlEscaped();
}

// Null entries, discipline headers (start number 0) and pauses (negative numbers) are no starters.
bool isStarter(const StartErgebnisList_t* e)
{
    return e && e->StartNr > 0;
}

// The area is the hundreds of the start number: 215 lies in area 2, and 1 to 99 in area 0.
int areaOf(const StartErgebnisList_t* e)
{
    return e->StartNr / 100;
}

// Discipline, category, gender and age class in five or six letters, e.g.
// "1erSWB".
QString disciplineCode(int combinedID)
{
    int discipline = 0, gender = 0, ageClass = 0;
    splitCombinedID(discipline, gender, ageClass, combinedID);
    const char* word = "???";
    switch (discipline) {
    case 1: word = "1er"; break;
    case 2: word = "2er"; break;
    case 4: word = "4KR"; break;
    case 5: word = "4ER"; break;
    case 6: word = "6KR"; break;
    case 7: word = "6ER"; break;
    default: break;
    }
    // Age classes up to 5 give S, 6 gives J and higher ones E; classes 1 to 4 add a letter of
    // their own below. Discipline 1 with gender 2 and age class 3 gives "1er", S, W and B.
    const char category = ageClass <= 5 ? 'S' : ageClass == 6 ? 'J' : 'E';
    // Disciplines 6 and 7 are marked M whatever gender the ID carries.
    const char sex = gender == 1 || discipline == 6 || discipline == 7 ? 'M' : 'W';
    const char* letters[] = { "", "D", "C", "B", "A" };
    const char* letter = ageClass >= 1 && ageClass <= 4 ? letters[ageClass] : "";
    return QString::asprintf("%s%c%c%s", word, category, sex, letter);
}

// Appends the tables to the caller's string and carries the current area, discipline and head
// state from entry to entry. write() leaves its last table open for toHtml() to close. The string
// and the name groups are borrowed and must outlive the writer.
class ListWriter
{
public:
    ListWriter(QString& out, int kind, int flags, int width, const StartErgebnisNameGroups* groups);

    void write(StartErgebnisList& list, int rowLimit);
    void writeJury(const QStringList* juryNames);

private:
    // True when at least one of the given bits is set, so a union such as HtmlBest | HtmlQuali
    // asks for either.
    bool has(int flag) const { return (flags & flag) != 0; }
    QString tableStart() const;
    // A page break when the next starter from index on (before the next
    // header) lies in another area of a start list, then a new table.
    void beginTable(const StartErgebnisList& list, int from);
    void disciplineHead(const StartErgebnisList_t* header);
    void headRow(bool captions);
    void pause(const StartErgebnisList_t* pause);
    void row(const StartErgebnisList_t* e);
    QString firstCell(const StartErgebnisList_t* e) const;
    QString nameCell(const StartErgebnisList_t* e, const QStringList* names) const;
    QString middleText(const StartErgebnisList_t* e) const;
    QString middleCaption() const;
    QString marks(const StartErgebnisList_t* e) const;
    const QStringList* namesOf(const StartErgebnisList_t* e) const;

    QString& out;
    const int kind;
    const int flags;
    const int width;
    const StartErgebnisNameGroups* groups;
    const bool pixelWidth;
    const bool markColumn;
    const bool middle;
    int nameWidth = -1; // -1: the name head has no width
    int clubWidth = 0;
    int columns = 0;

    // Area of the starters now being written; beginTable() and write() move it on in a start list.
    int area = 1;
    qint32 begin = 0;      // begin time of the current discipline
    qint32 qualiPoints = 0;
    // Whether the open table has its column head. beginTable() clears it and headRow() sets it, so
    // that write() knows when a head is still due.
    bool headWritten = false;
    int rowsWritten = 0;
};

// Drops the flags that the kind of list cannot show. With the discipline as a column, write()
// skips the discipline headers, and begin time and qualifying points come from those, so both
// flags go too.
int adjustedFlags(int kind, int flags)
{
    if (kind == L::ResultList)
        flags &= ~L::HtmlTimes;
    else if (kind == L::PlainList)
        flags &= L::HtmlCaptions | L::HtmlClub | L::HtmlNation | L::HtmlFederation;
    if (flags & L::HtmlDiscipline)
        flags &= ~(L::HtmlQuali | L::HtmlTimes);
    return flags;
}

// has() reads the member flags, already adjusted, and not the parameter of the same name. The
// member must therefore stay declared before markColumn and middle, which are initialised through
// it.
ListWriter::ListWriter(QString& out, int kind, int flags, int width, const StartErgebnisNameGroups* groups)
    : out(out), kind(kind), flags(adjustedFlags(kind, flags)), width(width), groups(groups),
      pixelWidth(width >= 1), markColumn(has(L::HtmlBest | L::HtmlQuali)),
      middle(has(L::HtmlDiscipline | L::HtmlNation | L::HtmlFederation))
{
    // First, middle and result column always count.
    int fixed = 28;
    if (markColumn)
        fixed += 5;
    if (!has(L::HtmlNoDeclared))
        fixed += 8;
    if (has(L::HtmlBest))
        fixed += 8;
    if (has(L::HtmlCheckSum))
        fixed += 10;
    // Name and club share what the fixed columns leave. With club, nation and declared points,
    // fixed is 36 and both get 32. Without a middle column the name gets 37 and the club 27, and
    // the middle's 10 go to the first of the two club head cells.
    if (has(L::HtmlClub)) {
        nameWidth = (100 - fixed) / 2 + (middle ? 0 : 5);
        clubWidth = 100 - fixed - nameWidth;
    } else if (width < 1) {
        nameWidth = 100 - fixed;
    }
    // Counts the table's columns for the spans of the discipline head. Where there is no middle
    // column, the club takes two columns, so the 4 holds in that case as well.
    columns = 4 + (markColumn ? 1 : 0) + (has(L::HtmlNoDeclared) ? 0 : 1) + (has(L::HtmlBest) ? 1 : 0)
              + (has(L::HtmlCheckSum) ? 1 : 0) + (has(L::HtmlClub) ? 1 : 0);
}

QString ListWriter::tableStart() const
{
    return width < 1 ? QStringLiteral("<table width=\"100%\">\n") : QString::asprintf("<table width=\"%d\">\n", width);
}

// Looks ahead because the page break must stand before the table that holds the starter, not
// inside it. Null entries and pauses are passed over.
void ListWriter::beginTable(const StartErgebnisList& list, int from)
{
    if (kind == L::StartList) {
        for (int i = from; i < list.size(); ++i) {
            const StartErgebnisList_t* e = list.at(i);
            // The next discipline looks for its own break when its header is reached.
            if (e && e->StartNr == 0)
                break;
            if (!isStarter(e))
                continue;
            if (areaOf(e) != area) {
                out += QLatin1String("<p style='page-break-before:always'>\n");
                // Taken over here, so that write() finds the starter in the current area and does
                // not open yet another table for it.
                area = areaOf(e);
            }
            break;
        }
    }
    out += tableStart() + QLatin1String("<thead>");
    headWritten = false;
}

// Sorts the caller's list in place, by start number or by place; a plain list keeps its order.
// Entries are then told apart by start number: 0 is a discipline header, a negative one a pause, a
// positive one a starter.
void ListWriter::write(StartErgebnisList& list, int rowLimit)
{
    if (kind == L::StartList)
        L::sortByStartNr(list);
    else if (kind == L::ResultList)
        L::sortByPlace(list);

    out += tableStart() + QLatin1String("<thead>");
    for (int i = 0; i < list.size(); ++i) {
        list.current = i;
        const StartErgebnisList_t* e = list.at(i);
        if (!e)
            continue;
        if (e->StartNr == 0) {
            if (has(L::HtmlDiscipline))
                continue;
            // In a header the fields have other meanings than in a starter's row: aufgestellt is
            // the begin in seconds, result the points needed to qualify.
            begin = e->aufgestellt;
            qualiPoints = e->result;
            // While the open table has no head yet, as at the start of the list, the header uses
            // that table instead of leaving an empty one behind.
            if (headWritten) {
                out += QLatin1String("</table><br>\n");
                beginTable(list, i + 1);
            }
            disciplineHead(e);
            headRow(has(L::HtmlCaptions));
            continue;
        }
        if (e->StartNr < 0) {
            // Only start lists with times show pauses; a pause whose place
            // field is a multiple of 100 plus 1 shows nothing, and the rows
            // go on in the same table.
            if (kind == L::StartList && has(L::HtmlTimes) && e->rank % 100 != 1) {
                // pause() closes the table, so a new one must follow for the next rows. Its head
                // has empty captions but keeps the column widths.
                pause(e);
                beginTable(list, i + 1);
                headRow(false);
            }
            continue;
        }
        if (kind == L::StartList && areaOf(e) != area) {
            // A list that starts in a later area begins without an empty page.
            if (rowsWritten > 0) {
                // The search starts at this very entry, so it finds the new area, puts the page
                // break and takes the area over. The head follows below, as headWritten is false
                // again.
                out += QLatin1String("</table><br>\n");
                beginTable(list, i);
            } else {
                area = areaOf(e);
            }
        }
        if (!headWritten)
            headRow(has(L::HtmlCaptions));
        row(e);
        // The limit counts starters over the whole list, not per table, and 0 means no limit.
        if (rowLimit > 0 && rowsWritten >= rowLimit)
            break;
    }
}

// Writes the first row of the table's head and leaves the thead open; headRow() must follow to
// close it.
void ListWriter::disciplineHead(const StartErgebnisList_t* header)
{
    // The three spans add up to the column count: 3 + 2 + 2 for 7 columns, 4 + 2 + 2 for 8.
    out += QStringLiteral("<tr><th rowspan=\"1\" colspan=\"%1\" align=\"left\"><b>").arg(columns < 8 ? 3 : 4);
    out += L::getDisziName(header).toHtmlEscaped();
    out += QLatin1String("</b></th>\n");
    out += QStringLiteral("<th valign=\"bottom\" rowspan=\"1\" colspan=\"%1\">").arg(columns < 8 ? columns - 5
                                                                                                 : columns - 6);
    if (has(L::HtmlTimes) && begin > 0) {
        out += QLatin1String("<b>");
        // Seconds past a full day become a day number: 122400 shows as 10:00 with "(2. Tag)",
        // while a begin on the first day shows the time alone.
        out += listText("Beginn: %1").arg(QTime(0, 0).addSecs(begin % 86400).toString(QStringLiteral("HH:mm")));
        if (begin >= 86400)
            out += QString::asprintf(" (%d. ", begin / 86400 + 1) + listText("Tag") + QLatin1Char(')');
        out += QLatin1String("</b>");
    }
    out += QLatin1String("</th>");
    out += QLatin1String("<th align=\"right\" valign=\"bottom\" colspan=\"2\"><b>");
    if (has(L::HtmlQuali) && qualiPoints > 0)
        out += listText("Quali: %1").arg(points(qualiPoints));
    out += QLatin1String("</b></th></tr>\n");
}

// Discipline goes before nation, and nation before federation. middleText() chooses in the same
// order; change both together, or the caption no longer names what the cells show.
QString ListWriter::middleCaption() const
{
    if (has(L::HtmlDiscipline))
        return listText("Diszi");
    if (!has(L::HtmlNation))
        return L::federationCaption();
    return baseText(63);
}

// Without captions the cells stay, empty, so that a table continued after a pause keeps its
// widths. The cells must match those of row() in order and number.
void ListWriter::headRow(bool captions)
{
    const auto caption = [captions](const QString& text) { return captions ? text : QString(); };
    const QLatin1String close("</b></th>\n");
    out += QLatin1String("<tr  style='page-break-inside:avoid'>\n");
    out += QString::asprintf("<th width=\"%d%%\" align=\"center\"><b>", pixelWidth ? 16 : 8);
    out += caption(kind == L::ResultList ? listText("Platz") : listText("Start")) + close;
    if (nameWidth >= 0)
        out += QStringLiteral("<th width=\"%1%\" align=\"left\"><b>").arg(nameWidth);
    else
        out += QLatin1String("<th align=\"left\"><b>");
    out += caption(baseText(62)) + close;
    if (middle)
        out += QStringLiteral("<th width=\"%1%\" align=\"center\"><b>").arg(10) + caption(middleCaption()) + close;
    if (has(L::HtmlClub)) {
        if (middle) {
            QString text = L::clubCaption();
            if (has(L::HtmlDiscipline))
                text += QLatin1String(" / ") + middleCaption();
            out += QStringLiteral("<th width=\"%1%\" align=\"left\"><b>").arg(clubWidth) + caption(text) + close;
        } else {
            // Without a middle column the club's head is two cells, the caption in the first;
            // row() spans both with one cell.
            out += QStringLiteral("<th align=\"left\" width=\"%1%\"><b>").arg(10) + caption(L::clubCaption())
                   + QLatin1String("</b></th>");
            out += QStringLiteral("<th align=\"left\" width=\"%1%\"><b>").arg(clubWidth) + close;
        }
    }
    if (has(L::HtmlCheckSum))
        out += QStringLiteral("<th width=\"%1%\" align=\"center\"><b>").arg(10) + caption(listText("Prüfs.")) + close;
    if (!has(L::HtmlNoDeclared))
        out += QStringLiteral("<th align=\"right\" width=\"%1%\"><b>").arg(pixelWidth ? 16 : 8)
               + caption(listText("Aufg.")) + close;
    if (has(L::HtmlBest))
        out += QString::asprintf("<th width=\"%d%%\" align=\"right\"><b>", 8)
               + caption(has(L::HtmlMulti) ? listText("x Multi") : listText("Bestl.")) + close;
    // The result and its Q and B marks stand under one caption, so this head spans two columns.
    if (markColumn) {
        QString text = baseText(39);
        out += QLatin1String("<th align=\"right\" rowspan=\"1\" colspan=\"2\"><b>")
               + caption(text.remove(QLatin1Char(':'))) + close;
    } else {
        out += QStringLiteral("<th align=\"right\" width=\"%1%\">").arg(pixelWidth ? 20 : 10) + QLatin1String("<b>")
               + caption(listText("Ausgef.")) + close;
    }
    out += QLatin1String("</tr></thead>\n");
    headWritten = true;
}

void ListWriter::pause(const StartErgebnisList_t* pause)
{
    // A pause may come before any row of its table; the head is then written first, which also
    // closes the open thead.
    if (!headWritten)
        headRow(has(L::HtmlCaptions));
    out += QLatin1String("</table><br>\n");
    // In a pause entry aufgestellt is the length in seconds: 5400 shows as "1:30 h", 2700 as "45
    // min".
    const qint32 length = pause->aufgestellt;
    // When begin and begin plus length fall on different days, the next day is announced instead
    // of a length: 72000 and 43200 make 115200, which is past 86400.
    if (begin / 86400 == (begin + length) / 86400) {
        QString text;
        if (length >= 3600)
            text = listText("Pause: %1:%2 h")
                       .arg(length / 3600)
                       .arg(QString::asprintf("%02d", (length % 3600) / 60));
        else
            text = listText("Pause: %1 min").arg(length / 60);
        out += QStringLiteral("<p align=\"center\"><b>%1</b></p>").arg(text);
    } else {
        out += QLatin1String("<p align=\"center\"><b>------- ") + listText("nächster Tag")
               + QLatin1String(" -------</b></p>");
    }
}

// Returns a pointer into the caller's groups, from the first group with the entry's WbID. Null,
// when names are not wanted or not found, makes nameCell() fall back on the entry's own name.
const QStringList* ListWriter::namesOf(const StartErgebnisList_t* e) const
{
    if (!has(L::HtmlAthleteNames) || !groups)
        return nullptr;
    for (const QPair<int, QStringList>& group : *groups) {
        if (group.first == e->WbID)
            return &group.second;
    }
    return nullptr;
}

QString ListWriter::firstCell(const StartErgebnisList_t* e) const
{
    if (kind == L::ResultList) {
        // Tested before the result, so an entry out of competition shows AK in place of a rank
        // even where its result would leave the cell blank.
        if (e->isOOC)
            return QStringLiteral("AK");
        if (e->result < -99997)
            return QStringLiteral(" ");
        return QString::number(e->rank);
    }
    if (e->isOOC)
        return QString::asprintf("%d AK", e->StartNr);
    return QString::number(e->StartNr);
}

QString ListWriter::middleText(const StartErgebnisList_t* e) const
{
    if (has(L::HtmlDiscipline))
        return disciplineCode(e->combinedID);
    if (!has(L::HtmlNation))
        return fieldText(e->Verband, int(sizeof(e->Verband)));
    return fieldText(e->Nation, int(sizeof(e->Nation)));
}

QString ListWriter::nameCell(const StartErgebnisList_t* e, const QStringList* names) const
{
    QString name;
    if (names) {
        // The names are escaped one by one before the tags are put around them; escaping the
        // joined text later would spoil the tags.
        QStringList escaped;
        for (const QString& n : *names)
            escaped << n.toHtmlEscaped();
        name = escaped.join(QLatin1String(" / "));
        if (names->size() > 1)
            name = QLatin1String("<small>") + name + QLatin1String("</small>");
    } else {
        name = fieldText(e->WbName, int(sizeof(e->WbName)));
    }
    if (e->result == ERGEBNIS_ABSENT || e->result == ERGEBNIS_ATTEST)
        name = QLatin1String("<s>") + name + QLatin1String("</s>");
    return name;
}

// " (federation)" or " (nation)" behind the name or the club when the
// discipline takes the middle column.
QString originSuffix(int flags, const StartErgebnisList_t* e)
{
    if (!(flags & (L::HtmlNation | L::HtmlFederation)) || !(flags & L::HtmlDiscipline))
        return QString();
    const QString origin = flags & L::HtmlNation ? fieldText(e->Nation, int(sizeof(e->Nation)))
                                                 : fieldText(e->Verband, int(sizeof(e->Verband)));
    return QStringLiteral(" (%1)").arg(origin);
}

// Reaching the qualifying points or the best result exactly is enough for the mark. Without
// qualifying points in the header there is no Q.
QString ListWriter::marks(const StartErgebnisList_t* e) const
{
    QString text;
    if (has(L::HtmlQuali) && qualiPoints > 0 && e->result >= qualiPoints)
        text += QLatin1String("<b>Q</b>");
    if (has(L::HtmlBest) && e->result >= e->Bestleistung)
        text += QLatin1String("<b>B</b>");
    return text;
}

void ListWriter::row(const StartErgebnisList_t* e)
{
    const QStringList* names = namesOf(e);
    const QLatin1String close("</td>\n");
    out += QLatin1String("<tr  style='page-break-inside:avoid'>\n");
    out += QStringLiteral("<td align=\"center\">%1 </td>\n").arg(firstCell(e));
    out += QLatin1String("<td align=\"left\">") + nameCell(e, names);
    // The origin goes behind the name when there is no club column, else behind the club, so it
    // appears once in a row.
    if (!has(L::HtmlClub))
        out += originSuffix(flags, e);
    out += close;
    if (middle)
        out += QLatin1String("<td align=\"center\">") + middleText(e) + close;
    if (has(L::HtmlClub)) {
        out += middle ? QLatin1String("<td align=\"left\">") : QLatin1String("<td align=\"left\" colspan=\"2\">");
        // With more than two names the name cell lists the members, so the entry's own name takes
        // the place of the club here.
        if (names && names->size() > 2)
            out += fieldText(e->WbName, int(sizeof(e->WbName)));
        else
            out += fieldText(e->club, int(sizeof(e->club)));
        out += originSuffix(flags, e) + close;
    }
    // Eight hexadecimal digits with leading zeros: 255 shows as 000000FF.
    if (has(L::HtmlCheckSum))
        out += QString::asprintf("<td align=\"center\"><small>%08X</small></td>\n", quint32(e->Prufsumme));
    if (!has(L::HtmlNoDeclared))
        out += QLatin1String("<td align=\"right\">") + points(e->aufgestellt)
               + (width < 0 ? QLatin1String("&nbsp;") : QLatin1String()) + close;
    if (has(L::HtmlBest))
        out += QString::asprintf("<td align=\"right\">%s</td>\n", formatPoints(int(e->Bestleistung)));
    const QString result = L::getResultText(kind, e);
    // A start list gives the result text both columns and shows no marks; the other kinds split
    // them into 10 and 5 per cent.
    if (kind == L::StartList && markColumn) {
        out += QStringLiteral("<td width=\"%1%\" align=\"center\" colspan=\"2\">").arg(15) + result + close;
    } else {
        out += QStringLiteral("<td width=\"%1%\" align=\"right\">").arg(10) + result + close;
        if (markColumn)
            out += QStringLiteral("<td width=\"%1%\" align=\"center\">").arg(5) + marks(e) + close;
    }
    out += QLatin1String("</tr>\n");
    ++rowsWritten;
}

// Writes nothing, not even the heading, without names. Otherwise three names go in a row: four
// names make a row of three and one of a single name.
void ListWriter::writeJury(const QStringList* juryNames)
{
    if (!juryNames || juryNames->isEmpty())
        return;
    out += QLatin1String("<p></p><p></p><b>") + listText("Jury") + QLatin1String("</b>\n");
    out += tableStart();
    for (int i = 0; i < juryNames->size(); ++i) {
        if (i % 3 == 0) {
            if (i > 0)
                out += QLatin1String("</tr>\n");
            out += QLatin1String("<tr>");
        }
        out += QLatin1String("<td>") + juryNames->at(i).toHtmlEscaped() + QLatin1String("</td>");
    }
    out += QLatin1String("</table>\n");
}

} // namespace

// Replaces what the string held. The writer appends to the same string, so the steps must stay in
// document order.
void StartErgebnisList::toHtml(QString& out, StartErgebnisList& list, int kind, int flags, int rowLimit, int width,
                               const QStringList* juryNames, const StartErgebnisNameGroups* nameGroups)
{
    out.clear();
    out += QLatin1String("<html>\n");
    ListWriter writer(out, kind, flags, width, nameGroups);
    // A negative row limit leaves the starters out, and so does a list whose first entry is null;
    // the jury is still written.
    if (!list.isEmpty() && list.at(0) && rowLimit >= 0)
        writer.write(list, rowLimit);
    out += QLatin1String("</table>\n");
    writer.writeJury(juryNames);
    out += QLatin1String("</html>");
}
