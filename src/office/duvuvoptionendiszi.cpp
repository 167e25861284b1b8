/*
 * Builds a grid of check boxes, one per class, and writes each change to the settings. A box
 * carries its discipline, gender and age class as one combined id, so input() can serve every box
 * by asking for its sender. When input() changes further boxes it is entered again through their
 * signals, and so those changes are stored by the same path. Changes also set a flag that the
 * destructor evaluates; the work that follows runs in a helper object belonging to the database,
 * because it may have to wait longer than the page exists.
 */
#include "duvuvoptionendiszi.h"

#include "core/helpers.h"
#include "core/usermessages.h"
#include "frame/settingsread.h"
#include "model/rorezarivivezedb.h"
#include "running/duvuvsettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSignalBlocker>

#include <memory>

bool DuvuvOptionenDiszi::u13TeamsConfirmed = false;

namespace {

// The combined id a cell carries; 0 for a widget without one.
int cellId(const QObject* cell)
{
    return cell ? cell->property("combinedID").toInt() : 0;
}

// What a change of the offered classes asks for once the page is gone,
// decided from the file's counts: entries to be adapted (the flag
// "DuvuvForceDisziAdapt") and a start list to be made again (the warning).
// Counts another program's hold would not give are counted once the file is
// free; a file that cannot be counted at all gets both, as one whose counts
// are unknown.
class DisciplinesChanged : public QObject
{
public:
    // The database is the parent, so a helper still waiting is deleted along with it and does not
    // outlive the pointer it uses.
    explicit DisciplinesChanged(RorezarivIvezeDB* db) : QObject(db), db(db) {}

    // A held file leaves the helper alive for another attempt; after a successful or a finally
    // failed read it goes on to the decision and ends itself.
    void follow()
    {
        int starters = 0;
        int startList = 0;
        const FileRead read = db->read([this, &starters, &startList] {
            starters = db->count("starter");
            startList = db->count("starterliste");
            return true;
        });
        if (read.held()) {
            qWarning("Disziplinen: entries and start list not counted, again once the file is free: %s",
                     qPrintable(read.reason));
            // The next attempt starts follow() afresh with both counts at 0, so nothing of this
            // one carries over.
            whenFreeAgain(db, this, [this] { follow(); });
            return;
        }
        if (!read.read()) {
            qWarning("Disziplinen: entries and start list cannot be counted: %s", qPrintable(read.reason));
            // The value 1 merely stands for "some": the tests below ask only whether a count is
            // above zero, so both consequences follow.
            starters = startList = 1;
        }
        // Deletion is deferred because the object is still inside its own function. Nothing below
        // uses a member.
        deleteLater();
        if (starters > 0)
            setForceDisziAdapt(true);
        if (startList > 0) {
            // The page is gone with its dialog: the box stands on the active
            // window.
            UserPrompt prompt;
            // The helper has no Q_OBJECT, so its own tr() would search the context of QObject; the
            // page's tr() finds the texts under the page.
            prompt.title = DuvuvOptionenDiszi::tr("Disziplinen");
            prompt.text = DuvuvOptionenDiszi::tr("Die erlaubten Disziplinen wurden geändert.<br><br>Sie müssen die "
                                                 "<b>Starterliste neu erstellen</b>, damit die Änderungen wirksam "
                                                 "werden.");
            prompt.icon = QMessageBox::Warning;
            prompt.buttons = QMessageBox::Ok;
            prompt.defaultButton = QMessageBox::Ok;
            askUser(prompt);
        }
    }

private:
    RorezarivIvezeDB* db;
};

} // namespace

DuvuvOptionenDiszi::DuvuvOptionenDiszi(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement)
    : DuvuvOptionenDisziTable(parent, db, reglement)
{
    withGender = true;
    // Called here and not in the base constructor, since a virtual call made there would not reach
    // this class's createCell().
    buildGrid(true);

    // Taken once before the rows below are added, because rowCount() grows with them and r has to
    // remain the reference for their positions.
    const int r = grid->rowCount();
    const int c = grid->columnCount();
    grid->setRowMinimumHeight(r, 20);

    autoAdapt = new QCheckBox(tr("autom. Anpassung"), this);
    autoAdapt->setObjectName(QStringLiteral("autoAdapt"));
    autoAdapt->setToolTip(
        tr("erlaubt dem Programm die Altersklassen der Meldungen an die hier gewählten anzupassen."));
    connect(autoAdapt, &QCheckBox::stateChanged, this, &DuvuvOptionenDiszi::inputAutoAdapt);
    grid->addWidget(autoAdapt, r + 1, 0);

    // Connected before the stored state is set: a stored strict switch
    // forces and locks automatic adaptation right away.
    QCheckBox* strictAk = new QCheckBox(tr("strikte Alterklassen"), this);
    strictAk->setObjectName(QStringLiteral("strictAk"));
    connect(strictAk, &QCheckBox::stateChanged, this, &DuvuvOptionenDiszi::inputStrictAk);
    strictAk->setToolTip(tr("Erzwingt die strenge Einhaltung der Altersklasse. Ein Start in einer höheren "
                            "Alterklasse wird verhindert.<br><b>Ausnahme:</b> Schüler U15+U13 können als "
                            "Schüler starten"));
    grid->addWidget(strictAk, r + 1, 3, 1, 5);

    grid->addWidget(new QLabel(QStringLiteral("<br>") +
                                   tr("Bitte beachten Sie die Hinweise für die Zuordnung weiblicher<br>und "
                                      "männlicher Starter in den Mannschaftsdisziplinen!"),
                               this),
                    r + 2, 0, 1, c, Qt::AlignCenter);
    grid->setRowStretch(r + 3, 10);

    struct Stored
    {
        QHash<int, bool> offered;
        bool autoAdapt = false;
        bool strict = false;
    };
    const auto stored = std::make_shared<Stored>();
    readSettings(
        [this, stored] {
            for (const QWidget* cell : qAsConst(cells)) {
                const int id = cellId(cell);
                stored->offered.insert(id, isDisziIncluded(id));
            }
            stored->autoAdapt = isAutoDisziAdapt();
            stored->strict = isForceStrictAk();
            return true;
        },
        [this, stored, strictAk] {
            for (QWidget* cell : qAsConst(cells)) {
                if (auto* box = qobject_cast<QCheckBox*>(cell)) {
                    // Without the blocker stateChanged would run input(), which stores the class,
                    // may ask the question about pupils' teams and may uncheck other boxes, all
                    // while merely showing.
                    const QSignalBlocker blocker(box);
                    box->setChecked(stored->offered.value(cellId(box)));
                }
            }
            {
                const QSignalBlocker blocker(autoAdapt);
                autoAdapt->setChecked(stored->autoAdapt);
            }
            // Showing what is stored is no change of the user's.
            const bool changedBefore = changed;
            // Signals stay on here because inputStrictAk() has to do the locking. The switch must
            // follow autoAdapt: in the reverse order a stored "off" for autoAdapt would undo the
            // check that the strict switch had just forced.
            strictAk->setChecked(stored->strict);
            changed = changedBefore;
        });
}

DuvuvOptionenDiszi::~DuvuvOptionenDiszi()
{
    // No pointer to the helper is kept; it deletes itself when done.
    if (changed && db)
        (new DisciplinesChanged(db))->follow();
}

void DuvuvOptionenDiszi::resetU13TeamsConfirmed()
{
    u13TeamsConfirmed = false;
}

QWidget* DuvuvOptionenDiszi::createCell(int diszi, int ak, int gender)
{
    // Mind the order of arguments: age class comes before gender in createCell(), but after it in
    // the combined id functions.
    const int id = makeCombinedID(diszi, gender, ak);
    QCheckBox* box = new QCheckBox;
    box->setAutoExclusive(false);
    box->setProperty("combinedID", id);
    // stateChanged also fires for changes made by program, which input() relies on when it
    // unchecks other boxes.
    connect(box, &QCheckBox::stateChanged, this, &DuvuvOptionenDiszi::input);
    return box;
}

void DuvuvOptionenDiszi::input(int state)
{
    // sender() is set only while a box's signal is being delivered, so a direct call of this slot
    // names no class.
    QCheckBox* box = qobject_cast<QCheckBox*>(sender());
    const int id = cellId(box);
    int diszi = 0;
    int gender = 0;
    int ak = 0;
    if (!splitCombinedID(diszi, gender, ak, id))
        return;

    // Discipline 4 with age class 4 comes in here, discipline 3 or age class 5 does not. After the
    // confirmation the block is skipped, and these classes take the general path below.
    if (!u13TeamsConfirmed && diszi >= 4 && ak <= 4) {
        // Taking a class back needs no confirmation and is stored at once.
        if (state != Qt::Checked) {
            changed = true;
            setDisziIncluded(id, state != Qt::Unchecked);
            return;
        }
        UserPrompt prompt;
        prompt.kind = UserPrompt::Question;
        prompt.parent = this;
        prompt.title = tr("U13/U11 Mannschaften");
        prompt.text = tr("Die Altersklasse <b>U13/U11</b> sind für <b>Mannschaften</b> z.Z. nur vom "
                         "<b>Bayrischen Radsportverband</b> freigegeben!<br><br>In einer <b>4er</b> "
                         "Mannschaft:<ul><li>U13 darf ein Sportler U15 starten</li>    <li>U11 darf ein Sportler "
                         "U13 starten</li></ul>In einer <b>6er</b> Mannschaft:<ul><li>U13 dürfen zwei Sportler "
                         "U15 starten</li>    <li>U11 dürfen zwei Sportler U13 starten</li></ul><br><b>Wollen Sie "
                         "die Alterklasse wirklich erlauben?</b></html>");
        prompt.icon = QMessageBox::Warning;
        prompt.buttons = QMessageBox::Yes | QMessageBox::No;
        prompt.defaultButton = QMessageBox::No;
        if (askUser(prompt).button != QMessageBox::Yes) {
            // Runs input() again, which stores the class as not offered.
            box->setChecked(false);
            return;
        }
        // Set only after a Yes, so a No makes the next attempt ask again.
        u13TeamsConfirmed = true;
        changed = true;
        setDisziIncluded(id, true);
        return;
    }

    changed = true;
    setDisziIncluded(id, state != Qt::Unchecked);
    // Only checking a class with discipline up to 3 and age class up to 5 goes on to the loop.
    // Unchecking returns here, which also ends the nested calls the loop sets off.
    if (state != Qt::Checked || diszi > 3 || ak > 5)
        return;

    // The pupils taken together and the single pupils' classes of one
    // discipline and gender exclude each other.
    for (QWidget* cell : qAsConst(cells)) {
        int cellDiszi = 0;
        int cellGender = 0;
        int cellAk = 0;
        splitCombinedID(cellDiszi, cellGender, cellAk, cellId(cell));
        // The last test passes over the box that was just checked, which would otherwise uncheck
        // itself when age class 5 is chosen.
        if (cellDiszi != diszi || cellGender != gender || cellAk > 5 || cellAk == ak)
            continue;
        // Checking age class 5 unchecks 1 to 4; checking 3 unchecks only 5, while 1, 2 and 4 keep
        // their state.
        if (ak == 5 || cellAk == 5) {
            if (QCheckBox* other = qobject_cast<QCheckBox*>(cell))
                other->setChecked(false);
        }
        cell->update();
    }
}

void DuvuvOptionenDiszi::inputAutoAdapt(int state)
{
    setAutoDisziAdapt(state != Qt::Unchecked);
}

void DuvuvOptionenDiszi::inputStrictAk(int state)
{
    changed = true;
    setForceStrictAk(state != Qt::Unchecked);
    if (state == Qt::Unchecked) {
        autoAdapt->setEnabled(true);
    } else {
        // If the box was off, this stores the adaptation through inputAutoAdapt(). Releasing the
        // strict switch later only unlocks the box; the earlier choice is not restored.
        autoAdapt->setChecked(true);
        autoAdapt->setEnabled(false);
    }
}
