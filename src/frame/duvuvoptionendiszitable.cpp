/*
 * Lays out a grid of setting editors by discipline, age class and gender, leaving the editors
 * themselves to the subclass. buildGrid() sets the captions and headers, then has buildDisziRows()
 * add one block per discipline, which asks createCell() for each position that may be filled. The
 * cells gathered on the way are finally put into a Tab order by their grid position. The rules
 * database, where given, supplies names and decides which age classes a discipline has; fixed
 * values stand in for it otherwise.
 */
#include "frame/duvuvoptionendiszitable.h"

#include "core/reglementdb.h"
#include "frame/settingsread.h"
#include "frame/tabstops.h"
#include "model/rorezarivivezedb.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPair>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The disciplines in the order of their blocks.
const int blockDisziplinen[] = {1, 2, 4, 6, 5, 7};

// The column of the elite, the last of the grid's own columns.
const int lastColumn = 11;

// The age class of a column; 0 for a column without age class.
int akOfColumn(int column)
{
    // Columns 3 to 7 give age classes 1 to 5; the line columns 8 and 10 interrupt the count, so 9
    // and 11 are mapped singly.
    if (column >= 3 && column <= 7)
        return column - 2;
    if (column == 9)
        return 6;
    if (column == 11)
        return 7;
    return 0;
}

bool isLineColumn(int column)
{
    return column == 2 || column == 8 || column == 10;
}

QFrame* line(QFrame::Shape shape)
{
    QFrame* frame = new QFrame;
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

QLabel* label(const QString& text)
{
    return new QLabel(text);
}

QString fixedDisziName(int diszi)
{
    switch (diszi) {
    case 1:
        return QStringLiteral("<html><b>1er Kunst</b></html>");
    case 2:
        return QStringLiteral("<html><b>2er Kunst</b></html>");
    case 4:
        return QStringLiteral("<html><b>4er Kunst</b></html>");
    case 5:
        return QStringLiteral("<html><b>4er Einrad</b></html>");
    case 6:
        return QStringLiteral("<html><b>6er Kunst</b></html>");
    case 7:
        return QStringLiteral("<html><b>6er Einrad</b></html>");
    default:
        return QString();
    }
}

// A category caption: the name for men up to its first comma or blank;
// empty for a row without such a name (the allowance rows of a team class
// carry none).
QString caption(const Altersklasse_t& ageClass)
{
    // The length is bounded by the array, so a name that fills it without a terminating null is
    // not read past its end.
    QString name = fromText(ageClass.nameM, int(qstrnlen(ageClass.nameM, sizeof(ageClass.nameM))));
    for (int i = 0; i < name.size(); ++i) {
        if (name.at(i) == QLatin1Char(',') || name.at(i) == QLatin1Char(' ')) {
            name.truncate(i);
            break;
        }
    }
    if (name.isEmpty())
        return QString();
    return QStringLiteral("<b>&nbsp;") + name.toHtmlEscaped() + QStringLiteral("&nbsp;</b>");
}

} // namespace

// createCell() is pure virtual here, so the grid cannot be filled yet; the subclass calls
// buildGrid() from its own constructor, after setting withGender.
DuvuvOptionenDisziTable::DuvuvOptionenDisziTable(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement)
    : QWidget(parent), db(db), reglement(reglement), placeholder(new QWidget), grid(new QGridLayout),
      withGender(false)
{
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(placeholder);
    layout->addLayout(grid);
}

DuvuvOptionenDisziTable::~DuvuvOptionenDisziTable()
{
    // Drops the pointers only; the widgets are deleted by their parent.
    cells.clear();
}

// Meant to be called once: each call makes another SettingsRead and inserts another notice. The
// cast relies on the vertical layout set in the constructor, whose index 0 lies above the
// placeholder.
void DuvuvOptionenDisziTable::readSettings(std::function<bool()> steps, std::function<void()> show)
{
    settings = new SettingsRead(this, db, std::move(steps), std::move(show));
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, settings->notice());
    settings->guard(this);
    settings->load();
}

void DuvuvOptionenDisziTable::buildGrid(bool namesFromReglement)
{
    // Cells of an earlier call may lie in another grid, where the position lookup below would not
    // find them; only those added from here on are sorted.
    const int before = int(cells.size());
    grid->setContentsMargins(10, 0, 10, 0);
    grid->setVerticalSpacing(0);

    QString pupils = QStringLiteral("<b>&nbsp;Schüler&nbsp;</b>");
    QString juniors = QStringLiteral("<b>&nbsp;Junioren&nbsp;</b>");
    QString elite = QStringLiteral("<b>&nbsp;Elite&nbsp;</b>");
    if (reglement) {
        PointerList<Altersklasse_t> classes;
        // The captions of all blocks come from the classes of discipline 4. Any age class other
        // than 6 and 7 sets the pupils' caption, so the last one with a name wins.
        reglement->getAltersklassenList(classes, 4, 0);
        for (const Altersklasse_t* ageClass : qAsConst(classes.items)) {
            const QString text = caption(*ageClass);
            if (text.isEmpty())
                continue;
            if (ageClass->ak == 6)
                juniors = text;
            else if (ageClass->ak == 7)
                elite = text;
            else
                pupils = text;
        }
    }

    grid->addWidget(label(QStringLiteral("<b>") + tr("Alter:") + QStringLiteral("&nbsp;</b>")), 0, 1,
                    Qt::AlignRight);
    grid->addWidget(line(QFrame::VLine), 0, 2);
    grid->addWidget(label(pupils), 0, 3, 1, 5, Qt::AlignCenter);
    grid->addWidget(line(QFrame::VLine), 0, 8);
    grid->addWidget(label(juniors), 0, 9, Qt::AlignCenter);
    grid->addWidget(line(QFrame::VLine), 0, 10);
    grid->addWidget(label(elite), 0, 11, Qt::AlignCenter);

    grid->addWidget(label(QStringLiteral("<b>") + tr("Art") + QStringLiteral("</b>")), 1,
                    namesFromReglement ? 0 : 1, Qt::AlignCenter);
    grid->addWidget(line(QFrame::VLine), 1, 2);

    // Whether the page has single pupils' classes at all.
    QWidget* probe = createCell(1, 2, 1);
    // Noted before the delete; the answer decides here on the headers and further down on the
    // spacing.
    const bool singlePupils = probe != nullptr;
    delete probe;
    if (singlePupils) {
        const QStringList headers{QStringLiteral("U9"), QStringLiteral("U11"), QStringLiteral("U13"),
                                  QStringLiteral("U15"), QStringLiteral("U9 - U15")};
        // The fifth header, "U9 - U15", lands in column 7, above age class 5.
        for (int i = 0; i < headers.size(); ++i)
            grid->addWidget(label(headers.at(i)), 1, 3 + i, Qt::AlignCenter);
    }
    grid->addWidget(line(QFrame::VLine), 1, 8);
    grid->addWidget(line(QFrame::VLine), 1, 10);

    int row = 2;
    for (int diszi : blockDisziplinen) {
        buildDisziRows(diszi, row, namesFromReglement);
        // A block takes three rows even without genders, so the blocks start at rows 2, 5, 8, 11,
        // 14 and 17; an unused gender row stays empty.
        row += 3;
    }
    // Made column by column, the cells take the keyboard by Tab along the
    // rows, as they stand.
    QList<QWidget*> byRows = cells.mid(before);
    const auto place = [this](QWidget* cell) {
        int cellRow = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        grid->getItemPosition(grid->indexOf(cell), &cellRow, &column, &rowSpan, &columnSpan);
        return qMakePair(cellRow, column);
    };
    // Pairs compare by row first. With genders, the first block is created as (3,3), (4,3), (3,4)
    // and sorted to (3,3), (3,4), (4,3).
    std::stable_sort(byRows.begin(), byRows.end(),
                     [&place](QWidget* a, QWidget* b) { return place(a) < place(b); });
    setTabChain(byRows);

    if (!singlePupils) {
        // The index is one past the last column, so an empty column is added that takes the spare
        // width and keeps the others together.
        grid->setColumnStretch(grid->columnCount(), 10);
        grid->setSpacing(0);
    }
    if (!withGender)
        grid->setRowStretch(grid->rowCount(), 10);
}

void DuvuvOptionenDisziTable::buildDisziRows(int diszi, int row, bool namesFromReglement)
{
    // The captions must already be placed, as they bring the grid to 12 columns. Further columns
    // are crossed by the horizontal line but get no cells.
    const int columns = grid->columnCount();
    grid->addWidget(line(QFrame::HLine), row, 0, 1, columns);

    PointerList<Altersklasse_t> classes;
    if (namesFromReglement) {
        QString name;
        if (reglement) {
            for (const JorvDBString& entry : reglement->getDisziplinen()) {
                if (entry.id == diszi) {
                    name = QStringLiteral("<html><b>") + entry.text.toHtmlEscaped() + QStringLiteral("</b></html>");
                    break;
                }
            }
            reglement->getAltersklassenList(classes, diszi, 0);
        }
        // Reached without a rules database and also when it does not list the discipline.
        if (name.isEmpty())
            name = fixedDisziName(diszi);
        grid->addWidget(label(name), row + 1, 0, 2, 1, Qt::AlignCenter);
    }

    if (withGender) {
        grid->addWidget(label(QStringLiteral("<html><b>m</b></html>")), row + 1, 1, Qt::AlignCenter);
        grid->addWidget(label(QStringLiteral("<html><b>w</b></html>")), row + 2, 1, Qt::AlignCenter);
    }

    for (int column = 2; column < columns && column <= lastColumn; ++column) {
        if (isLineColumn(column)) {
            grid->addWidget(line(QFrame::VLine), row + 1, column, 2, 1);
            continue;
        }
        const int ak = akOfColumn(column);
        if (ak == 0)
            continue;
        bool mayExist = false;
        // An empty list means that names were not asked for or no classes were found, and the
        // fixed pattern decides: discipline 4 is skipped for age class 3 but asked for age class
        // 5, while discipline 2 is asked for both.
        if (!classes.isEmpty()) {
            for (const Altersklasse_t* ageClass : qAsConst(classes.items))
                mayExist = mayExist || ageClass->ak == ak;
        } else {
            mayExist = ak >= 5 || diszi <= 2;
        }
        if (!mayExist)
            continue;
        // The gender is also the row offset below the horizontal line, matching the "m" and "w"
        // labels; without genders only 1 is asked for.
        for (int gender = 1; gender <= (withGender ? 2 : 1); ++gender) {
            QWidget* cell = createCell(diszi, ak, gender);
            // The subclass has the last word: a null leaves the position empty and out of cells,
            // so the Tab order holds no gaps.
            if (!cell)
                continue;
            grid->addWidget(cell, row + gender, column, Qt::AlignCenter);
            cells.append(cell);
        }
    }
}
