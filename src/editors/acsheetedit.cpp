// The score-sheet editor: opening, building the window, the field slots.
// The input updates live in acsheeteditinput.cpp, checks, saving, database
// changes and printing in acsheeteditsave.cpp.
#include "acsheetedit.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/reglementdb.h"
#include "core/usermessages.h"
#include "editors/acfigureselectiontable.h"
#include "editors/acteamselector.h"
#include "editors/athleteselectiontable.h"
#include "editors/disziplinartselector.h"
#include "editors/reglementviewer.h"
#include "frame/iconprovider.h"
#include "frame/jorvdateedit.h"
#include "frame/jorvdecimalbox.h"
#include "frame/jorvdbselector.h"
#include "frame/jorvtoucharea.h"
#include "model/meldelistedb.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The most the record's 16-bit best-points field holds, in points.
const double maxBestPoints = 655.35;

// The object name lets code find the field with findChild(); it is read as Latin-1, so plain ASCII
// names are the ones to pass.
QLineEdit* plainEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setInputMethodHints(Qt::ImhNoPredictiveText);
    return edit;
}

QLabel* rightLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

// Looks for an open editor only for a stored sheet opened as itself: a new sheet or a copy has no
// ID to look for, so each such call makes another window. When an open editor is raised,
// handwertung is ignored and the window keeps the mode it was built in.
ACSheetEdit* ACSheetEdit::open(MeldeListeDB* db, ReglementDB* reglement, int sheetId, bool copy, bool handwertung)
{
    if (sheetId != 0 && !copy) {
        if (auto* open = qobject_cast<ACSheetEdit*>(findDialog("ACSheetEdit", sheetId))) {
            open->bringToFront();
            return open;
        }
    }
    auto* editor = new ACSheetEdit(db, reglement, sheetId, copy, handwertung);
    editor->bringToFront();
    return editor;
}

ACSheetEdit::ACSheetEdit(MeldeListeDB* db, ReglementDB* rules, int sheetId, bool copy, bool handwertung)
    : JorvDialog(nullptr, db, rules, QPixmap()), m_db(db),
      m_sheet(db, rules, ACCompetitorSheet::defaultWettkampf), m_handwertung(handwertung)
{
    // A stored sheet that cannot be read, or an ID given without a database, leaves the default
    // record, whatever the failed read had put into m_loaded. The window then opens on that record
    // instead of failing.
    if (sheetId > 0 && !(db && db->getACCompetitorById(m_loaded, sheetId)))
        m_loaded = ACCompetitorData();
    // The copy keeps everything but the ID and the name. With ID 0 it counts as modified() from
    // the start, even if nothing is typed. This has to happen before buildWindow(), which takes
    // m_edited from m_loaded.
    if (copy) {
        m_loaded.ID = 0;
        m_loaded.setName(QStringLiteral("Kopie ") + m_loaded.WbName);
    }
    buildWindow();
}

// The editor gets a sheet of its own on the same two databases, so the imported sheet is not
// touched while the user types. m_handwertung keeps its default false here, so an imported entry
// gets the exercise table and not the typed points.
ACSheetEdit::ACSheetEdit(ACCompetitorSheet* imported)
    : JorvDialog(nullptr, imported->meldeDB, imported->reglement, QPixmap()), m_db(imported->meldeDB),
      m_sheet(imported->meldeDB, imported->reglement, ACCompetitorSheet::defaultWettkampf), m_imported(imported)
{
    m_loaded = imported->competitor;
    buildWindow();
}

ACSheetEdit::~ACSheetEdit()
{
    // For an editor that shows no import m_imported is null, and nothing is handed back.
    releaseImported();
}

void ACSheetEdit::releaseImported()
{
    // The import goes on with the entry as last saved here.
    if (m_imported)
        m_imported->setCompetitor(m_loaded);
    // Clearing the pointer makes a second call, such as the destructor's after an earlier release,
    // hand back nothing, so the import's sheet is not overwritten later. If the import deletes its
    // sheet first, the QPointer is already null and the hand-back is skipped.
    m_imported = nullptr;
    m_importedStore = nullptr;
    m_idle = true;
}

bool ACSheetEdit::worksOn(const ACCompetitorSheet* sheet) const
{
    // Compares the database objects themselves, not their contents: the selectors and signal
    // connections were made for exactly these objects when the window was built. A null sheet
    // gives false.
    return sheet && sheet->meldeDB == m_db && sheet->reglement == reglement;
}

void ACSheetEdit::loadImported(ACCompetitorSheet* imported)
{
    // Must come before m_loaded is replaced, or the previous sheet would be handed the new entry's
    // record. It also sets m_idle, which is why the flag is cleared after it, and drops the
    // import's store, so setImportedStore() has to be called after loadImported() and not before.
    releaseImported();
    m_idle = false;
    m_imported = imported;
    m_loaded = imported->competitor;
    m_edited = m_loaded;
    m_trainingForm = false;
    // What the window takes from the record when it is built, each without
    // announcing it, as then.
    const int disci = m_edited.getDisci();
    // The athletes offered as by a new table: of every club, until the
    // refresh narrows them to the entry's.
    m_athletes->setSingleTeam(0);
    m_athletes->setRowsInUse(ReglementDB::athletesPerDiszi(disci));
    if (m_diszi) {
        // Without the blocker, setDiszi() could announce a change and run slotDisziChanged() as if
        // the user had picked another discipline for the entry.
        const QSignalBlocker blocker(m_diszi);
        m_diszi->setDiszi(disci);
    }
    {
        // The teams stored since (by the import's earlier entries, or
        // elsewhere) are offered too.
        const QSignalBlocker blocker(m_team);
        // With the discipline unchanged the list is only refreshed; otherwise the selector is
        // switched to the new discipline. The team is selected after either step, so that one
        // stored since the last entry is already in the list.
        if (m_team->diszi() == disci)
            m_team->updateStarter();
        else
            m_team->setDiszi(DISZIPLINART(disci));
        m_team->setCurrentId(m_edited.team.ID);
    }
    {
        const QSignalBlocker blocker(m_sg);
        m_sg->setChecked(false);
    }
    // Text typed for the previous entry and never taken would otherwise still be held by the
    // fields, and modified() would report the new entry as changed.
    m_bestPoints->dropTyped();
    m_bestDate->dropTyped();
    if (m_given)
        m_given->dropTyped();
    updateAll();
}

int ACSheetEdit::id()
{
    // Taken from the loaded record, not the edited one: it is the ID of the sheet as stored, and 0
    // for a sheet that has none yet.
    return m_loaded.ID;
}

bool ACSheetEdit::modified()
{
    // A best date typed and not taken yet is input too, and so are best or
    // declared points typed that are no number.
    return m_loaded.ID == 0 || m_edited != m_loaded || m_bestDate->holdsTyped()
           || m_bestPoints->holdsTyped() || (m_given && m_given->holdsTyped());
}

void ACSheetEdit::loadSheet()
{
    // The default competition is read at each call, so a change of it since the editor was built
    // takes effect here. setCompetitor() then replaces the sheet's record with m_edited; later
    // changes of m_edited need another call to get into the sheet.
    m_sheet.setWettkampf(ACCompetitorSheet::defaultWettkampf);
    m_sheet.setCompetitor(m_edited);
}

// ---------------------------------------------------------------------------
// The window

void ACSheetEdit::buildWindow()
{
    // Has to come before the widgets are built: the header and the athlete table read the
    // discipline and the team from m_edited. It also makes a stored sheet start as unmodified.
    m_edited = m_loaded;
    setWindowTitle(tr("Wertungsbogen"));
    // Typed-in points only while there are no exercises to add up.
    if (!m_edited.hasNoFigures())
        m_handwertung = false;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* area = new JorvTouchArea(this);
    outer->addWidget(area, 1);

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setAlignment(Qt::AlignTop);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    auto* athleteColumn = new QVBoxLayout;
    m_athletes = new ACAthleteSelectionTable(m_db, 6, content);
    m_athletes->setObjectName(QStringLiteral("athletes"));
    m_athletes->setRowHeightFromFont(true);
    m_athletes->setRowsInUse(ReglementDB::athletesPerDiszi(m_edited.getDisci()));
    // Connected after the rows are set up, so that building the table does not run the slot while
    // the rest of the window is still missing.
    connect(m_athletes, &ComboBoxDelegateTable::valuesChanged, this, &ACSheetEdit::slotAhleteSelected);
    athleteColumn->addWidget(m_athletes);
    athleteColumn->addStretch(10);
    top->addLayout(athleteColumn);
    top->addSpacing(20);
    top->addStretch(10);
    // The header must be built before the exercise panel, because it creates m_diszi, which the
    // panel passes on to the rules search.
    top->addWidget(buildHeader(content));
    column->addLayout(top);

    // Only one of the two branches runs, so m_given is null with the exercise table, while
    // m_figures, m_checkSum and m_points are null in manual mode. Code that uses them has to check
    // first, as modified() does for m_given.
    if (m_handwertung) {
        column->addLayout(buildManualRow(content));
    } else {
        column->addSpacing(10);
        column->addWidget(buildExercisePanel(content), 10);
    }
    // The buttons stay below the scrolling content, in view however much
    // the content grows; the same margins as the content's around them.
    createButtons(this, outer,
                  m_handwertung ? TestButton | UndoButton | SaveButton
                                : PrintButton | TestButton | UndoButton | SaveButton | PreviewButton);
    // Relies on createButtons() having added the button row to outer as its last item, and as a
    // widget. Anything added to outer between the two statements would be taken for the buttons.
    m_buttonRow = outer->itemAt(outer->count() - 1)->widget();
    const QMargins margins = column->contentsMargins();
    m_buttonRow->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());

    // Needs every widget built above, and runs before the sizes are measured, so that the
    // measuring sees the filled content.
    updateAll();

    area->setWidget(content);
    m_area = area;
    adjustSize();
    // The content's height with the whole exercise table, which may shrink
    // from here on.
    m_fullHeight = area->sizeHint().height();
    // From here on the layout disregards the table's own height hint, which is why m_fullHeight
    // had to be measured before. The table can shrink on a small screen, but the maximum keeps it
    // from growing beyond its rows.
    if (m_figures) {
        m_figures->setMinimumWidth(m_athletes->sizeHint().width());
        m_figures->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        m_figures->setMaximumHeight(m_figures->sizeHint().height());
    }
    // A first estimate; the tables know their column widths only once
    // shown, and showEvent() fits the window again then.
    resize(openingSize(availableArea()));

    // Connected last, so that no change announced by the database reaches a half-built window.
    // Without a database there is nothing to follow.
    if (m_db) {
        connect(m_db, &MeldeListeDB::signalStarterChanged, this, &ACSheetEdit::slotSheetChanged);
        connect(m_db, &MeldeListeDB::signalStarterRemoved, this, &ACSheetEdit::slotSheetRemoved);
        connect(m_db, &MeldeListeDB::signalTeamChanged, this, &ACSheetEdit::slotTeamChanged);
    }
}

QRect ACSheetEdit::availableArea() const
{
    // With no screen at all the content's own size stands in for the area, so openingSize() still
    // has something to work with.
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    return shownOn ? shownOn->availableGeometry() : QRect(QPoint(), m_area->sizeHint());
}

QSize ACSheetEdit::openingSize(const QRect& available)
{
    // The layouts take up what their widgets ask for now.
    if (QLayout* layout = m_area->widget()->layout())
        layout->activate();
    // As wide as the content asks for now, as high as with the whole
    // exercise table; the height leaves room for the window's frame and the
    // desktop's panels, and for the buttons below the content.
    const QSize wanted = m_area->sizeHint().expandedTo(QSize(0, m_fullHeight));
    // For example, on an area of 1920 x 1040 with a button row of 40 and a spacing of 6, the
    // content may take at most 1040 - 100 - 46 = 894 pixels of height, and the 46 are added back
    // to the result. A layout can report a spacing of -1 when the style sets no single value;
    // qMax() keeps that out of the sum.
    const QSize buttons(0, m_buttonRow->sizeHint().height() + qMax(0, layout()->spacing()));
    return m_area->fittedSize(wanted, available.size() - QSize(0, 100) - buttons) + buttons;
}

void ACSheetEdit::showEvent(QShowEvent* event)
{
    JorvDialog::showEvent(event);
    if (m_fitted)
        return;
    // Set at the first show, so that hiding and showing the window again keeps the size the user
    // gave it.
    m_fitted = true;
    // The zero timer waits until control is back in the event loop, when the tables have been laid
    // out. With this as context the call is dropped if the editor is destroyed before.
    QTimer::singleShot(0, this, [this] { resize(openingSize(availableArea())); });
}

QWidget* ACSheetEdit::buildHeader(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;

    grid->addWidget(rightLabel(baseText(6), panel), 0, 1);
    // No best points (0) show as an empty box, as on the printed sheet.
    m_bestPoints = new JorvDecimalBox(panel);
    m_bestPoints->setObjectName(QStringLiteral("bestPoints"));
    m_bestPoints->setAccessibleName(baseText(6));
    m_bestPoints->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_bestPoints->setDecimals(2);
    // slotPbBest() stores hundredths: 204.40 becomes 20440, and the upper limit 655.35 becomes
    // 65535, the largest value of a quint16. A higher limit here would let the box show points
    // that the record cuts off.
    m_bestPoints->setRange(0, maxBestPoints);
    m_bestPoints->setBlankMinimum(true);
    connect(m_bestPoints, &JorvDecimalBox::valueChanged, this, &ACSheetEdit::slotPbBest);
    grid->addWidget(m_bestPoints, 0, 2, left);
    grid->addWidget(new QLabel(baseText(8) + QLatin1Char(' '), panel), 0, 3, left);
    m_bestDate = new JorvDateEdit(panel);
    m_bestDate->setObjectName(QStringLiteral("bestDate"));
    // A sheet without best date shows an empty field.
    m_bestDate->setBlankAllowed(true);
    // Must precede the next line: calendarWidget() returns null while the calendar popup is off.
    m_bestDate->setCalendarPopup(true);
    m_bestDate->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    m_bestDate->setMinimumWidth(m_bestDate->sizeHint().width() + 20);
    connect(m_bestDate, &JorvDateEdit::dateChanged, this, &ACSheetEdit::slotPbDate);
    grid->addWidget(m_bestDate, 0, 4, 1, 2, left);

    grid->addWidget(rightLabel(baseText(9), panel), 1, 1);
    m_bestPlace = plainEdit(panel, "bestPlace");
    // The field asks for no width of its own and fills the columns it spans, so it does not widen
    // the window; the vertical policy stays as it was.
    m_bestPlace->setSizePolicy(QSizePolicy::Ignored, m_bestPlace->sizePolicy().verticalPolicy());
    // textEdited() comes only from the user's typing, so filling the field with setText() does not
    // write back into the record.
    connect(m_bestPlace, &QLineEdit::textEdited, this, &ACSheetEdit::slotPbPlace);
    grid->addWidget(m_bestPlace, 1, 2, 1, 4);

    grid->addWidget(rightLabel(baseText(11), panel), 2, 1);
    m_clubs = new QLabel(panel);
    m_clubs->setObjectName(QStringLiteral("clubs"));
    m_clubs->setWordWrap(true);
    grid->addWidget(m_clubs, 2, 2, 1, 3, left);
    m_sg = new QCheckBox(QStringLiteral("SG"), panel);
    m_sg->setObjectName(QStringLiteral("sg"));
    m_sg->setToolTip(tr("Startgemeinschaft.\n Dies erlaubt, Mannschaften mit Sportlern verschiedener Vereine."));
    // clicked() is not emitted by setChecked(), so the program can set the box without starting
    // the update.
    connect(m_sg, &QCheckBox::clicked, this, [this]() { updateAgeClassesAndGender(); });
    grid->addWidget(m_sg, 2, 5, Qt::AlignRight | Qt::AlignVCenter);

    grid->addWidget(rightLabel(baseText(15), panel), 3, 1);
    // Without a rules database m_diszi and m_ageClasses stay null, and code that uses them has to
    // check, as loadImported() does.
    if (reglement) {
        m_diszi = new DisziplinArtSelector(panel, reglement->getDisziplinen(), m_edited.getDisci(), true);
        m_diszi->setObjectName(QStringLiteral("diszi"));
        if (QLayout* layout = m_diszi->layout()) {
            layout->setSpacing(0);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        connect(m_diszi, &DisziplinArtSelector::signalDisziChanged, this, &ACSheetEdit::slotDisziChanged);
        grid->addWidget(m_diszi, 3, 2, left);
        m_ageClasses = new JorvDBSelector(panel, 0, 0);
        m_ageClasses->setObjectName(QStringLiteral("ageClasses"));
        connect(m_ageClasses, &JorvDBSelector::entrySelected, this, &ACSheetEdit::slotAgeSelected);
        grid->addWidget(m_ageClasses, 3, 3, 1, 3, left);
    }

    grid->addWidget(rightLabel(QStringLiteral("Team:"), panel), 4, 1);
    m_team = new ACTeamSelector(panel, m_db, m_edited.getDisci());
    m_team->setObjectName(QStringLiteral("team"));
    // The team is selected before the signal is connected, so showing the stored team does not
    // count as a choice by the user.
    m_team->setCurrentId(m_edited.team.ID);
    m_team->setSizePolicy(QSizePolicy::Ignored, m_team->sizePolicy().verticalPolicy());
    connect(m_team, &JorvDBSelector::entrySelected, this, &ACSheetEdit::slotTeamSelected);
    grid->addWidget(m_team, 4, 2, 1, 4);

    grid->addWidget(rightLabel(baseText(44), panel), 5, 1);
    m_name = plainEdit(panel, "sheetName");
    m_name->setSizePolicy(QSizePolicy::Ignored, m_name->sizePolicy().verticalPolicy());
    connect(m_name, &QLineEdit::textChanged, this, &ACSheetEdit::slotName);
    grid->addWidget(m_name, 5, 2, 1, 4);
    return panel;
}

QWidget* ACSheetEdit::buildExercisePanel(QWidget* parent)
{
    auto* splitter = new QSplitter(Qt::Horizontal, parent);
    splitter->setHandleWidth(10);
    splitter->setStyleSheet(QStringLiteral(
        "QSplitter::handle:horizontal { background: solid #ccc;  border: 1px solid #777;  margin-bottom: 170px;  "
        "margin-top:    150px;  border-radius: 4px; } "));

    auto* leftPart = new QWidget(splitter);
    auto* leftColumn = new QVBoxLayout(leftPart);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    // The table shows and changes m_sheet, not m_edited. A change made in it is announced by
    // valuesChanged() and reaches the editor through slotFiguresChanged(); a change of m_edited
    // shows here only once it is in m_sheet too, as after loadSheet().
    m_figures = new ACFigureSelectionTable(&m_sheet, leftPart);
    m_figures->setObjectName(QStringLiteral("figures"));
    connect(m_figures, &ComboBoxDelegateTable::valuesChanged, this, &ACSheetEdit::slotFiguresChanged);
    leftColumn->addWidget(m_figures, 10);
    auto* sums = new QHBoxLayout;
    sums->addWidget(new QLabel(baseText(45), leftPart));
    m_checkSum = new QLabel(leftPart);
    m_checkSum->setObjectName(QStringLiteral("checkSum"));
    sums->addWidget(m_checkSum);
    sums->addStretch();
    sums->addWidget(new QLabel(baseText(43), leftPart));
    m_points = new QLabel(QStringLiteral(" 204,40 "), leftPart);
    m_points->setObjectName(QStringLiteral("points"));
    sums->addWidget(m_points);
    leftColumn->addLayout(sums);
    splitter->addWidget(leftPart);
    // Only the left part gets a stretch factor, so the extra width of a larger window goes to the
    // exercise table.
    splitter->setStretchFactor(0, 2);

    auto* rightPart = new QWidget(splitter);
    auto* rightRow = new QHBoxLayout(rightPart);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    auto* insert = new QPushButton(IconProvider::getIcon(IconInsertRow), QString(), rightPart);
    insert->setObjectName(QStringLiteral("insertRow"));
    insert->setToolTip(tr("Fügt eine Leerzeile über der aktuellen Übung ein und verschiebt alle Übungen nach "
                          "unten.<br>Das gleiche erfolgt mit der <b>Taste &lt;Einfg&gt;</b>"));
    // The button calls the table directly; the editor learns of the change from the table's
    // valuesChanged(), just as for the key. pressed() acts when the mouse button goes down, not
    // when it is released.
    connect(insert, &QPushButton::pressed, m_figures, &ACFigureSelectionTable::insertRow);
    buttons->addWidget(insert);
    buttons->addSpacing(20);
    auto* remove = new QPushButton(IconProvider::getIcon(IconDeleteRow), QString(), rightPart);
    remove->setObjectName(QStringLiteral("deleteRow"));
    remove->setToolTip(tr("Löscht die aktuelle Übung und verschiebt alle Übungen nach oben.<br>Das gleiche "
                          "erfolgt mit der <b>Taste &lt;Entf&gt;</b>"));
    connect(remove, &QPushButton::pressed, m_figures, &ACFigureSelectionTable::delRow);
    buttons->addWidget(remove);
    buttons->addStretch();
    rightRow->addLayout(buttons);
    rightRow->addSpacing(20);

    auto* search = new QVBoxLayout;
    search->addSpacing(10);
    search->addWidget(new QLabel(QStringLiteral("<b>") + baseText(80) + QStringLiteral(":</b>"), rightPart));
    // The search works on the same m_sheet as the table, so both see the same entry. m_diszi is
    // null here when there is no rules database.
    auto* viewer = new ReglementViewer(rightPart, &m_sheet, m_diszi);
    viewer->setObjectName(QStringLiteral("rules"));
    search->addWidget(viewer);
    search->addSpacing(10);
    auto* helpRow = new QHBoxLayout;
    helpRow->addStretch();
    auto* helpButton = new QPushButton(IconProvider::getIcon(IconHelp), baseText(76), rightPart);
    helpButton->setObjectName(QStringLiteral("help"));
    connect(helpButton, &QPushButton::clicked, this, &JorvDialog::help);
    helpRow->addWidget(helpButton);
    helpRow->addStretch();
    search->addLayout(helpRow);
    rightRow->addLayout(search);
    splitter->addWidget(rightPart);
    return splitter;
}

QLayout* ACSheetEdit::buildManualRow(QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(baseText(43), parent));
    m_given = new JorvDecimalBox(parent);
    m_given->setObjectName(QStringLiteral("given"));
    m_given->setDecimals(2);
    // Set before the connection below: the box starts at 0 and is pulled up to 0.1, which must not
    // reach slotGiven() as typed points.
    m_given->setRange(0.1, 250);
    m_given->setSingleStep(0.1);
    connect(m_given, &JorvDecimalBox::valueChanged, this, &ACSheetEdit::slotGiven);
    row->addWidget(m_given);
    row->addStretch(10);
    return row;
}

// ---------------------------------------------------------------------------
// The fields that write the edited record only

void ACSheetEdit::slotPbBest(double value)
{
    // The box holds nothing beyond the 16-bit field.
    m_edited.team.Best = quint16(qBound(0, qRound(value * 100), 65535));
}

// Runs when the field takes a date, not at each key; text not taken yet stays in the field, and
// modified() asks for it with holdsTyped().
void ACSheetEdit::slotPbDate(QDate date)
{
    m_edited.team.BestDatum = date;
}

void ACSheetEdit::slotPbPlace(QString text)
{
    m_edited.setBestOrt(text);
}

// Connected to textChanged(), unlike the place: a name the program puts into the field gets here
// as well and so lands in the edited record.
void ACSheetEdit::slotName(QString text)
{
    m_edited.setName(text);
}
