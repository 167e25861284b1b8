/*
 * Sets two competition databases side by side as an HTML report that can be printed or saved as
 * PDF. The constructor has compare() write the whole report once: clubs are paired by name,
 * clubSection() lists the entries of each pair, and entryCell() renders one entry. The left column
 * comes from m_db, the right one from m_other. Both must be open during construction and are not
 * owned by the dialog; printing uses just the finished document.
 */
#include "duvuvcompare.h"

#include "core/basetext.h"
#include "core/jorvdblist.h"
#include "core/reglementdb.h"
#include "core/usermessages.h"
#include "frame/dateidialog.h"
#include "frame/iconprovider.h"
#include "frame/importformat.h"
#include "frame/printerdialog.h"
#include "model/athlete.h"
#include "model/club.h"
#include "model/rorezarivivezedb.h"
#include "model/starter_t.h"
#include "sheets/wertungsbogen.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Each name is followed by a comma and a space, the last one too: A and B give "A, B, ". An empty
// list gives an empty cell.
QString joinedNames(const QStringList& names)
{
    QString text;
    for (const QString& name : names)
        text += name.toHtmlEscaped() + QStringLiteral(", ");
    return text;
}

} // namespace

DuvuvCompare::DuvuvCompare(QWidget* parent, RorezarivIvezeDB* db, RorezarivIvezeDB* other, ReglementDB* reglement)
    : QDialog(parent), m_db(db), m_other(other), m_reglement(reglement)
{
    setWindowTitle(QStringLiteral("Database Compare"));
    auto* layout = new QVBoxLayout(this);
    m_view = new QTextEdit(this);
    m_view->setReadOnly(true);
    layout->addWidget(m_view);

    auto* row = new QHBoxLayout;
    row->addStretch(10);
    auto* pdfButton = new QPushButton(IconProvider::getIcon(IconPdf), QStringLiteral("PDF"), this);
    pdfButton->setObjectName(QStringLiteral("pdfButton"));
    connect(pdfButton, &QPushButton::clicked, this, &DuvuvCompare::pdf);
    row->addWidget(pdfButton);
    auto* printButton = new QPushButton(IconProvider::getIcon(IconPrint), baseText(77), this);
    printButton->setObjectName(QStringLiteral("printButton"));
    connect(printButton, &QPushButton::clicked, this, &DuvuvCompare::print);
    row->addWidget(printButton);
    row->addStretch(10);
    layout->addLayout(row);
    setMinimumSize(640, 460);
    // Comes last because the report is written into m_view, which has to exist by then.
    compare();
}

// Writes through a cursor of its own, so the position and selection in the view stay as they are.
// Each piece starts a new block, except in an empty document, where that would leave a blank line
// on top.
void DuvuvCompare::append(const QString& html)
{
    QTextCursor cursor(m_view->document());
    cursor.movePosition(QTextCursor::End);
    if (!m_view->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertHtml(html);
}

QString DuvuvCompare::labelTable() const
{
    return QStringLiteral("<table width=100% border=2 cellpadding=10 cellspacing=0><tr><td width=50%><b>%1</b></td>"
                          "<td width=50%><b>%2</b></td></tr></table>")
        .arg(m_leftLabel.toHtmlEscaped(), m_rightLabel.toHtmlEscaped());
}

// Expects finished HTML on both sides, unlike labelTable(), which escapes its labels itself.
// Callers must have escaped any names they pass.
QString DuvuvCompare::rowTable(const QString& left, const QString& right)
{
    return QStringLiteral("<table width=100% border=1 cellpadding=10 cellspacing=0><tr><td width=50%>%1</td>"
                          "<td width=50%>%2</td></tr></table>")
        .arg(left, right);
}

void DuvuvCompare::compare()
{
    m_leftLabel = tr("aktueller Wettkampf");
    // baseName() stops at the first dot, so a file called Cup.2024.ldb is headed "Cup".
    m_rightLabel = QFileInfo(m_other->fileName).baseName();
    m_view->clear();
    append(QStringLiteral("<a name=TOP></a>"));
    append(QStringLiteral("<font size=+2><b>") + tr("Vergleich der Mannschaften") + QStringLiteral("</b></font><br>"));

    JorvDBList<Club> current;
    JorvDBList<Club> others;
    m_db->getVereine(current, nullptr, 0);
    m_other->getVereine(others, nullptr, 0);

    QStringList withoutTeams;
    QStringList onlyHere;
    for (const Club& club : qAsConst(current)) {
        int match = -1;
        for (int i = 0; i < others.size() && match < 0; ++i) {
            if (club.isSameName(others.at(i)))
                match = i;
        }
        if (match < 0) {
            onlyHere << club.Name;
            continue;
        }
        // The match is taken out of the list, so a second club of the same name pairs with another
        // record, and what remains at the end exists only in the other file. With A and B here and
        // B and C there, A goes to onlyHere, B is compared and C is left over.
        const Club other = others.takeAt(match);
        if (!clubSection(club, other))
            withoutTeams << club.Name;
    }

    if (!withoutTeams.isEmpty()) {
        append(QStringLiteral("<br><br><br><font size=+2><b>")
               + tr("%1 Vereine ohne Mannschaften").arg(withoutTeams.size()) + QStringLiteral("</b></font><br>"));
        append(joinedNames(withoutTeams));
    }
    if (!onlyHere.isEmpty() || !others.isEmpty()) {
        QStringList onlyThere;
        for (const Club& club : qAsConst(others))
            onlyThere << club.Name;
        append(QStringLiteral("<br><br><font size=+2><b>") + tr("Vereine nur in einem der Wettkämpfe")
               + QStringLiteral("</b></font><br>"));
        append(labelTable());
        append(rowTable(joinedNames(onlyHere), joinedNames(onlyThere)));
    }
    m_view->scrollToAnchor(QStringLiteral("TOP"));
}

// Returns whether anything was written; false means that neither file has an entry of this club in
// disciplines 4 to 7, and the caller then lists it among the clubs without teams.
bool DuvuvCompare::clubSection(const Club& current, const Club& other)
{
    bool written = false;
    for (int discipline = 4; discipline <= 7; ++discipline) {
        Starter_t filter;
        // Clears the whole filter, so that no field holds a random value when it is passed to
        // getStarter(). This works only as long as Starter_t stays a plain structure without
        // members that need a constructor.
        std::memset(&filter, 0, sizeof filter);
        filter.Diszi = discipline;
        PointerList<Starter_t> left;
        PointerList<Starter_t> right;
        filter.Verein = current.ID;
        m_db->getStarter(left, &filter, 0);
        // The two clubs share a name but not necessarily an ID, so the filter is switched to the
        // other file's own ID before that file is queried.
        filter.Verein = other.ID;
        m_other->getStarter(right, &filter, 0);
        if (left.isEmpty() && right.isEmpty())
            continue;
        // The heading waits for the first discipline with entries, so a club without any leaves no
        // trace in this part of the report.
        if (!written) {
            append(QStringLiteral("<br><br><font size=+1><b>%1 &lt;-&gt; %2</b></font>")
                       .arg(isolatedNameHtml(current.Name), isolatedNameHtml(other.Name)));
            written = true;
        }
        if (m_reglement) {
            const QString name = m_reglement->disziName(discipline);
            if (!name.isEmpty())
                append(QStringLiteral("<br><br><b>%1</b>").arg(name.toHtmlEscaped()));
        }
        append(labelTable());
        // Rows pair entries by position and not by team: the first on the left stands beside the
        // first on the right. With three entries here and one there, three rows appear, two of
        // them with an empty right cell.
        for (int i = 0; i < left.size() || i < right.size(); ++i) {
            const QString leftCell = i < left.size() ? entryCell(m_db, *left.at(i)) : QString();
            const QString rightCell = i < right.size() ? entryCell(m_other, *right.at(i)) : QString();
            append(rowTable(leftCell, rightCell));
        }
    }
    return written;
}

// The database must be the one the entry was read from, since the sheet uses it to find the names
// that go with the entry.
QString DuvuvCompare::entryCell(RorezarivIvezeDB* db, Starter_t& entry)
{
    Wertungsbogen sheet(db, &entry, m_reglement, nullptr);
    WertungsbogenHeader header;
    sheet.getHeader(header, nullptr);
    QString cell = QStringLiteral("<b>") + header.wbName.toHtmlEscaped() + QStringLiteral("<br>")
                   + header.vereine.toHtmlEscaped() + QStringLiteral("</b><br>");
    QList<ExpandedAthlete> athletes;
    sheet.getAthletes(athletes, false, true);
    for (const ExpandedAthlete& athlete : qAsConst(athletes))
        cell += athlete.displayName().toHtmlEscaped() + QStringLiteral(" / ");
    return cell;
}

void DuvuvCompare::print()
{
    printReport(QString());
}

void DuvuvCompare::pdf()
{
    static const DateiFormat formats[] = { { "PDF Dokument", ImportPdf }, { nullptr, 0 } };
    DateiDialog dialog(this, false, formats, ImportPdf, nullptr);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    printReport(dialog.getFilename());
}

// An empty name selects the printer and its dialog, where any result but 1 cancels; a given name
// writes a PDF without asking further.
void DuvuvCompare::printReport(const QString& fileName)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!fileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fileName);
    } else {
        PrinterDialog dialog(&printer, parentWidget());
        if (dialog.exec() != 1)
            return;
    }
    // Set after the dialog, so portrait applies whatever orientation was chosen there.
    printer.setPageOrientation(QPageLayout::Portrait);
    m_view->document()->print(&printer);
}
