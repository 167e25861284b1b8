/*
 * Names commissaires in lettered rows and puts those letters into the blocks of each area's start
 * list, then stores both as one assignment. The dialog reads the settings in one go and builds the
 * grids only when that read succeeds; until then there is nothing to edit and a save is refused.
 * Letters are matched by position throughout: a row's index gives its letter, and a field's place
 * in its block gives its place in the stored string, so blanks are kept as placeholders. What the
 * widgets show right after loading or saving is the baseline for telling whether the user changed
 * something.
 */
#include "duvuvkampfrichteredit.h"

#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "core/usermessages.h"
#include "frame/applicationwindow.h"
#include "frame/iconprovider.h"
#include "frame/jorvdblisting.h"
#include "frame/jorvdbselector.h"
#include "frame/jorvtoucharea.h"
#include "frame/tabstops.h"
#include "model/rorezarivivezedb.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Rows offered when the file holds no assignment to show: 5 empty ones, A to E.
const int initialCommissaires = 5;
// As many rows as the grids' one-letter fields can name.
const int maxCommissaires = JudgeAssignment::maxNames;
const int letters = 26;
const int menuTextNew = 1;

// Removes the item from the grid and deletes it with its widget.
void removeCell(QGridLayout* grid, int row, int column)
{
    QLayoutItem* item = grid->itemAtPosition(row, column);
    if (!item)
        return;
    // removeItem only takes the item out of the layout and hands it to the caller, so the widget
    // and the item are both deleted here. The widget goes first because it is reached through the
    // item.
    grid->removeItem(item);
    delete item->widget();
    delete item;
}

// A blank stands for an empty field.
QChar fieldLetter(const QLineEdit* field)
{
    // The blank keeps the field's place: without it, the letters after an empty field would move
    // one place forward in the block's string.
    const QString text = field->text().trimmed();
    return text.isEmpty() ? QLatin1Char(' ') : text.at(0);
}

} // namespace

CommissairSelection::CommissairSelection(QWidget* parent, AddressDB* db) : QWidget(parent), m_db(db)
{
    auto* layout = new QVBoxLayout(this);
    m_grid = new QGridLayout();
    m_grid->setVerticalSpacing(0);
    layout->addLayout(m_grid);
    layout->addStretch(10);
    auto* bottom = new QHBoxLayout();
    layout->addLayout(bottom);
    bottom->addWidget(new QLabel(tr("Anzahl:"), this));
    m_countBox = new QSpinBox(this);
    // The upper bound keeps the rows within what a one-letter field can name. The value is already
    // 0 when the signal is connected below, which matches the empty grid.
    m_countBox->setRange(0, maxCommissaires);
    m_countBox->setValue(0);
    bottom->addWidget(m_countBox);
    bottom->addStretch(10);
    auto* add = new QPushButton(IconProvider::getIcon(IconNew), ApplicationWindow::actionText(menuTextNew), this);
    add->setObjectName(QStringLiteral("neu"));
    bottom->addWidget(add);
    connect(m_countBox, qOverload<int>(&QSpinBox::valueChanged), this, &CommissairSelection::changeCount);
}

int CommissairSelection::rowCount() const
{
    // A row is two cells, the letter and the selector. The grid must hold nothing else, or this
    // count and the row indexes built on it go wrong.
    return m_grid->count() / 2;
}

QString CommissairSelection::rowLetter(int row)
{
    QString letter;
    // Counts A to Z and then AA, with no digit for zero, hence the "- 1" in both places. Row 0
    // gives A and row 25 gives Z; row 26 starts with rest 27, which gives A, leaves rest 1 and
    // gives A again: AA.
    for (int rest = row + 1; rest > 0; rest = (rest - 1) / letters)
        letter.prepend(QChar('A' + (rest - 1) % letters));
    return letter;
}

// One entry per row, empty where no name is entered. Rows are not skipped, since the index of a
// name decides its letter.
QStringList CommissairSelection::names() const
{
    QStringList shown;
    for (int row = 0; row < rowCount(); ++row) {
        QLayoutItem* item = m_grid->itemAtPosition(row, 1);
        auto* selector = item ? qobject_cast<NamenSelector*>(item->widget()) : nullptr;
        shown << (selector ? selector->currentText().trimmed() : QString());
    }
    return shown;
}

// Replaces the rows with the given names. Names past the maximum are dropped, and surplus rows are
// removed from the end.
void CommissairSelection::setNames(const QStringList& names)
{
    const int count = qMin(int(names.size()), maxCommissaires);
    m_countBox->setValue(count);
    // The spin box signals only when its value changes. The direct call makes sure the rows exist
    // before they are filled, and does nothing if the signal has already built them.
    changeCount(count);
    for (int row = 0; row < count; ++row) {
        QLayoutItem* item = m_grid->itemAtPosition(row, 1);
        if (auto* selector = item ? qobject_cast<NamenSelector*>(item->widget()) : nullptr)
            selector->setCurrentText(names.at(row), true);
    }
}

// Only rows with a name count: names in the first and third row with an empty second give A and C,
// so a B in a field is then reported as unknown.
QSet<QString> CommissairSelection::namedLetters() const
{
    QSet<QString> letters;
    const QStringList shown = names();
    for (int row = 0; row < shown.size(); ++row) {
        if (!shown.at(row).isEmpty())
            letters.insert(rowLetter(row));
    }
    return letters;
}

// Rows are added and removed at the end only, so the remaining ones keep their letter and name. A
// row that was removed comes back empty when the count goes up again.
void CommissairSelection::changeCount(int newCount)
{
    while (rowCount() < newCount) {
        const int row = rowCount();
        m_grid->addWidget(new QLabel(QStringLiteral("<b>%1:</b>").arg(rowLetter(row)), this), row, 0);
        m_grid->addWidget(new NamenSelector(this, m_db, QString()), row, 1);
    }
    while (rowCount() > newCount && rowCount() > 0) {
        // Taken once before both removals: after the first, the odd cell count already makes
        // rowCount() one smaller. With 3 rows, 6 cells become 5, and 5 / 2 is 2.
        const int row = rowCount() - 1;
        removeCell(m_grid, row, 1);
        removeCell(m_grid, row, 0);
    }
}

// Lays out one area. A block takes two grid rows: begin and title, then end and the letter fields.
// Column 2 holds a single field, and jury j has a gap in column 3j and fields in 3j + 1 and 3j +
// 2. With 3 juries the fields are in columns 2, 4, 5, 7, 8, 10 and 11, and column 12 takes the
// spare width.
CommissairAssign::CommissairAssign(QWidget* parent, AddressDB* db, int area,
                                   const QList<StartlistScheduleItem>& schedule, int juryCount)
    : QWidget(parent), m_db(db), m_area(area)
{
    const int juries = qBound(1, juryCount, 3);
    const int w = fontMetrics().horizontalAdvance(QLatin1Char('W'));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    // Texts of the data stay plain, whatever they hold.
    auto label = [this](const QString& text) {
        auto* shown = new QLabel(text, this);
        shown->setTextFormat(Qt::PlainText);
        return shown;
    };
    // A time keeps the width of a "W" from the caption beside it.
    auto time = [&label, w](const QTime& t) {
        QLabel* shown = label(t.toString(QStringLiteral("hh:mm")));
        shown->setContentsMargins(0, 0, w, 0);
        return shown;
    };
    int row = 0;
    if (schedule.isEmpty()) {
        grid->addWidget(label(QCoreApplication::translate("CommissairAssign",
                                                          "Für Fläche %1 ist keine Starterliste gespeichert.")
                                  .arg(area)),
                        row++, 0, 1, 3 * (juries + 1) + 1);
    }
    for (const StartlistScheduleItem& item : schedule) {
        grid->addWidget(time(item.begin), row, 0);
        grid->addWidget(label(item.title.trimmed()), row++, 1, 1, 3 * (juries + 1));
        // A pause shows only its begin and title. It gets no fields and no entry in m_blocks, so
        // it is neither stored nor matched.
        if (item.kind == StartlistScheduleItem::Pause)
            continue;
        grid->addWidget(time(item.end()), row, 0);
        Block block{ item.begin, item.title.trimmed(), {} };
        // The lambda copies row after it has moved to the block's second line, so the fields stand
        // beside the end time. It fills the local block through a reference, which is why the
        // block is appended only once its fields exist.
        auto field = [this, grid, w, row, &block](int column) {
            auto* edit = new QLineEdit(this);
            edit->setMaxLength(1);
            edit->setFixedWidth(2 * w);
            grid->addWidget(edit, row, column);
            block.fields << edit;
        };
        // The order of these calls is the order of letters in the stored string: the single field
        // first, then two per jury, so 7 letters with 3 juries. Changing it would put stored
        // letters into other fields.
        field(2);
        for (int j = 1; j <= juries; ++j) {
            field(3 * j + 1);
            field(3 * j + 2);
        }
        m_blocks << block;
        ++row;
    }
    grid->setColumnMinimumWidth(1, w);
    for (int j = 1; j <= juries; ++j)
        grid->setColumnMinimumWidth(3 * j, w);
    grid->setColumnStretch(3 * (juries + 1), 10);
    grid->setRowStretch(row, 10);
}

// Each string has one character per field, blanks included: fields holding A, nothing and C give
// "A C".
QList<JudgeAssignmentBlock> CommissairAssign::blocks() const
{
    QList<JudgeAssignmentBlock> shown;
    for (const Block& block : m_blocks) {
        QString letters;
        for (const QLineEdit* field : block.fields)
            letters += fieldLetter(field);
        shown << JudgeAssignmentBlock{ block.title, letters };
    }
    return shown;
}

// Matches stored blocks to the shown ones by title, searching forward from the last match. Blocks
// with equal titles thus take their letters in stored order: with X, Y, X stored and X, X shown,
// the second X gets the third entry. A block without a match is cleared and leaves the search
// position where it was.
void CommissairAssign::setBlocks(const QList<JudgeAssignmentBlock>& stored)
{
    int next = 0;
    for (const Block& block : qAsConst(m_blocks)) {
        int found = next;
        while (found < stored.size() && stored.at(found).title != block.title)
            ++found;
        const QString letters = found < stored.size() ? stored.at(found).letters : QString();
        if (found < stored.size())
            next = found + 1;
        for (int i = 0; i < block.fields.size(); ++i) {
            // A stored string may be shorter than the fields, for instance after the jury count
            // went up; the remaining fields stay empty. Surplus letters are ignored.
            const QChar letter = letters.size() > i ? letters.at(i) : QLatin1Char(' ');
            block.fields.at(i)->setText(letter.isSpace() ? QString() : QString(letter));
        }
    }
}

QStringList CommissairAssign::unknownLetters(const QSet<QString>& letters) const
{
    QStringList lines;
    for (const Block& block : m_blocks) {
        QStringList unknown;
        for (const QLineEdit* field : block.fields) {
            const QChar letter = fieldLetter(field);
            // Compared in upper case because row letters are capitals: a typed "b" is accepted for
            // row B. The message shows the letter as typed.
            if (!letter.isSpace() && !letters.contains(QString(letter.toUpper())))
                unknown << QString(letter);
        }
        if (!unknown.isEmpty()) {
            // All three texts go into one arg() call, so a "%3" inside a title is not taken for a
            // placeholder. The line is plain text; the caller must escape it before showing it as
            // HTML.
            lines << QStringLiteral("%1 %2: %3")
                         .arg(block.begin.toString(QStringLiteral("hh:mm")), block.title,
                              unknown.join(QStringLiteral(", ")));
        }
    }
    return lines;
}

DuvuvKampfrichterEdit::DuvuvKampfrichterEdit(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement)
    : JorvDialog(parent, db, reglement, QPixmap()), m_db(db)
{
    setWindowTitle(tr("Kommissäre einteilen"));
    // A long day's grids scroll where the window has too little room for
    // them; the buttons below stay in view.
    auto* layout = new QVBoxLayout(this);
    m_readNotice = newReadNotice(this);
    layout->addWidget(m_readNotice);
    auto* area = new JorvTouchArea(this);
    layout->addWidget(area, 10);
    m_content = new QWidget;
    new QGridLayout(m_content);
    // Created before the first read, because readAssignment() puts these buttons at the end of the
    // tab chain.
    m_buttons = createButtons(this, layout, TestButton | SaveButton | HelpButton);
    area->setWidget(m_content);
    readAssignment();
    // What the file would not give is read once it is free.
    if (m_db) {
        // The m_unread test lets a later signal pass without effect once a read has succeeded;
        // reading again would build a second set of grids over the first.
        connect(m_db, &JorvDB::freeAgain, this, [this] {
            // The grids built now want the room they would have had.
            if (m_unread && readAssignment())
                fitToContent();
        });
    }
}

DuvuvKampfrichterEdit::~DuvuvKampfrichterEdit() = default;

// Returns false, with the notice shown and no grids built, when the file does not give the
// settings. On success it builds and fills the grids, so it must succeed only once per dialog.
bool DuvuvKampfrichterEdit::readAssignment()
{
    // The area and jury counts, the stored start list and the assignment as
    // one state of the file.
    int areas = 0;
    int juries = 0;
    QVector<QList<StartlistScheduleItem>> schedule;
    JudgeAssignment stored;
    QString unreadable;
    bool found = false;
    const FileRead read = readSettings([&] {
        // Areas are numbered from 1 and index m_assign directly, so the count must not exceed
        // maxAreas.
        areas = qBound(1, getAreaCount(), maxAreas);
        juries = getJuryCount();
        schedule = storedStartlistSchedule(m_db, reglement, areas);
        found = getJudgeAssignment(stored, &unreadable);
        return true;
    }, m_db);
    m_unread = !read.read();
    if (m_unread) {
        // Nothing to edit that a save could store over the file's.
        showUnreadNotice(m_readNotice, read, tr("Die Einteilung kann gerade nicht gelesen werden: %1"),
                         tr("Sie wird gelesen, sobald die Datei frei ist."),
                         tr("Die Einteilung kann nicht gelesen werden: %1"));
        return false;
    }
    m_readNotice->hide();

    auto* grid = static_cast<QGridLayout*>(m_content->layout());
    grid->addWidget(new QLabel(tr("Kommissäre"), m_content), 0, 0);
    for (int a = 1; a <= areas; ++a)
        grid->addWidget(new QLabel(tr("Fläche <b>%1</b>").arg(a), m_content), 0, a, Qt::AlignCenter);
    m_selection = new CommissairSelection(m_content, m_db);
    grid->addWidget(m_selection, 1, 0);
    for (int a = 1; a <= areas; ++a) {
        m_assign[a] = new CommissairAssign(m_content, m_db, a, schedule.at(a - 1), juries);
        m_assign[a]->setObjectName(QStringLiteral("area%1").arg(a));
        grid->addWidget(m_assign[a], 1, a);
    }
    // Built after the buttons below them (once the file gave them): Tab
    // reaches the commissaires and the areas first, then the buttons.
    QList<QWidget*> chain{m_selection};
    for (int a = 1; a <= areas; ++a)
        chain << m_assign[a];
    setTabChain(chain << m_buttons);
    if (found) {
        m_selection->setNames(stored.names);
        for (int a = 1; a <= areas; ++a)
            m_assign[a]->setBlocks(stored.areas.value(a - 1));
    } else {
        // Changing the spin box from 0 makes it signal, and changeCount() then builds the empty
        // rows.
        m_selection->countBox()->setValue(initialCommissaires);
    }
    if (!unreadable.isEmpty()) {
        UserPrompt prompt;
        prompt.title = windowTitle();
        prompt.parent = parentWidget();
        prompt.icon = QMessageBox::Warning;
        // The text is shown as HTML, so the file name and the reason are escaped before they are
        // inserted.
        prompt.text = tr("Die in <b>%1</b> gespeicherte Einteilung kann nicht gezeigt werden.<br><br>%2<br><br>"
                         "<b>Speichern</b> ersetzt sie.")
                          .arg(QDir::toNativeSeparators(m_db->fileName).toHtmlEscaped(), unreadable.toHtmlEscaped());
        askUser(prompt);
    }
    // Taken from the widgets, not from what was read: names are trimmed and blocks without a match
    // are left out, and such differences must not count as a change by the user.
    m_unchanged = shown();
    return true;
}

// Null for a number out of range and for an area that has no grid.
CommissairAssign* DuvuvKampfrichterEdit::assign(int area) const
{
    return area >= 1 && area <= maxAreas ? m_assign[area] : nullptr;
}

JudgeAssignment DuvuvKampfrichterEdit::shown() const
{
    JudgeAssignment assignment;
    // Before a successful read there are no widgets to ask, so the assignment is empty.
    if (!m_selection)
        return assignment;
    assignment.names = m_selection->names();
    for (int a = 1; a <= maxAreas; ++a) {
        if (m_assign[a])
            assignment.areas[a - 1] = m_assign[a]->blocks();
    }
    return assignment;
}

bool DuvuvKampfrichterEdit::modified()
{
    return shown() != m_unchanged;
}

// Only reports and changes nothing; saving does not depend on its result.
void DuvuvKampfrichterEdit::test()
{
    const QSet<QString> letters = m_selection ? m_selection->namedLetters() : QSet<QString>();
    QStringList lines;
    for (int a = 1; a <= maxAreas; ++a) {
        if (!m_assign[a])
            continue;
        for (const QString& line : m_assign[a]->unknownLetters(letters))
            lines << tr("Fläche %1").arg(a) + QStringLiteral(", ") + line.toHtmlEscaped();
    }
    UserPrompt prompt;
    prompt.title = windowTitle();
    prompt.parent = this;
    if (lines.isEmpty()) {
        prompt.icon = QMessageBox::Information;
        prompt.text = tr("Alle eingetragenen Buchstaben bezeichnen einen Kommissär.");
    } else {
        prompt.icon = QMessageBox::Warning;
        prompt.text = tr("Diese Buchstaben bezeichnen <b>keinen Kommissär</b> (keine Zeile oder kein Name):")
                      + QStringLiteral("<br><br>") + lines.join(QStringLiteral("<br>"));
    }
    askUser(prompt);
}

// Stores names and areas together. On failure the baseline stays as it was, so the changes still
// count as unsaved.
bool DuvuvKampfrichterEdit::save()
{
    UserPrompt prompt;
    prompt.title = windowTitle();
    prompt.parent = this;
    prompt.icon = QMessageBox::Critical;
    if (m_unread) {
        // An assignment not read is not stored over the file's.
        prompt.text = tr("Die Einteilung wurde <b>nicht gespeichert</b>.") + QStringLiteral("<br><br>")
                      + m_readNotice->text().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        askUser(prompt);
        return false;
    }
    JudgeAssignment assignment = shown();
    // An area whose grid shows no start list, or that has no grid, keeps the
    // blocks stored for it: read in the transaction that stores, so that a
    // read the file refused stores nothing.
    QString refusal;
    const bool stored = m_db && m_db->inSavepoint("save_assignment", [&] {
        JudgeAssignment before;
        const FileRead read = m_db->read([&before] {
            getJudgeAssignment(before);
            return true;
        });
        if (!read.read()) {
            // Kept for the message below, which otherwise falls back on the last error of the
            // settings.
            refusal = read.reason;
            return false;
        }
        for (int a = 1; a <= maxAreas; ++a) {
            // Tests for a grid without blocks, not for blank letters: when the user clears all
            // fields of an area, its blocks still exist and are stored blank.
            if (!m_assign[a] || m_assign[a]->blocks().isEmpty())
                assignment.areas[a - 1] = before.areas.value(a - 1);
        }
        return setJudgeAssignment(assignment);
    });
    if (!stored) {
        prompt.text = tr("Die Einteilung wurde <b>nicht gespeichert</b>.") + QStringLiteral("<br><br>")
                      + (refusal.isEmpty() ? JorvProps::lastError() : refusal).toHtmlEscaped();
        askUser(prompt);
        return false;
    }
    // Uses shown() rather than the stored assignment, which may also hold blocks kept for areas
    // without a start list. modified() compares against shown(), so those blocks would make the
    // dialog look changed right after saving.
    m_unchanged = shown();
    return true;
}
