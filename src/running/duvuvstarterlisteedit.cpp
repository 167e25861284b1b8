/*
 * Builds the start list: starters lie in a pool, tree 0, and are spread over one tree per
 * competition area, as blocks, lone starters and pauses. Opening runs in stages, each of which may
 * wait for the file: readOpening() lays out the areas, readLists() adapts age classes if asked,
 * and readStartlist() rebuilds the trees from the stored template and start numbers. m_opened,
 * m_adapting and m_unread record the stage, so that a freed file resumes there. save() turns the
 * trees back into template rows and start numbers in one savepoint, and refuses while m_unread is
 * set.
 */
#include "running/duvuvstarterlisteedit.h"

#include "core/helpers.h"
#include "core/reglementdb.h"
#include "core/usermessages.h"
#include "frame/iconprovider.h"
#include "frame/jorvdblisting.h"
#include "frame/tabstops.h"
#include "model/rorezarivivezedb.h"
#include "model/starter_t.h"
#include "running/doppelstarttable.h"
#include "running/duvuvsettings.h"
#include "running/duvuvstartlisttree.h"
#include "running/officeservices.h"
#include "running/startlistschedule.h"
#include "sheets/wertungsbogen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVector>

#include <cstring>

namespace {

// Starters an area may hold: its start numbers stay within its hundred.
const int maxStartersPerArea = 99;

// Row 2 of the grid lies below the captions in row 0 and the lists in row 1, so each strip stands
// under the list of its column.
QHBoxLayout* strip(QGridLayout* grid, int column)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(10, 0, 10, 0);
    grid->addLayout(layout, 2, column);
    return layout;
}

// A lone starter counts 1, a pause 0 and a block its children: a block of five, a pause and a lone
// starter make 6.
int starterCount(const QTreeWidget* tree)
{
    int count = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree->topLevelItem(i);
        count += isStartlistStarter(item) ? 1 : (isStartlistPause(item) ? 0 : item->childCount());
    }
    return count;
}

} // namespace

DuvuvStarterlisteEdit::DuvuvStarterlisteEdit(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules)
    : JorvDialog(parent, db, rules, QPixmap()), m_db(db), m_rules(rules)
{
    setWindowTitle(tr("Starterliste erstellen"));

    auto* mainLayout = new QVBoxLayout(this);
    m_readNotice = newReadNotice(this);
    mainLayout->addWidget(m_readNotice);
    m_upper = new QGridLayout;
    mainLayout->addLayout(m_upper, 10);
    m_upper->addWidget(new QLabel(this), 0, 0);
    m_pauseButtons = new QButtonGroup(this);
    // The pool; the areas' lists follow once the area count is read.
    addList(0);
    m_upper->setRowStretch(1, 10);

    QHBoxLayout* boxes = strip(m_upper, 0);
    m_expertBox = new QCheckBox(tr("Experten Modus"), this);
    m_clubBox = new QCheckBox(tr("nach Verein"), this);
    boxes->addWidget(m_expertBox);
    boxes->addStretch(10);
    boxes->addWidget(m_clubBox);
    connect(m_expertBox, &QCheckBox::stateChanged, this, &DuvuvStarterlisteEdit::setExperte);
    connect(m_clubBox, &QCheckBox::stateChanged, this, &DuvuvStarterlisteEdit::switchSorting);
    // The button's id is its area, so pause() gets the area number directly.
    connect(m_pauseButtons, &QButtonGroup::idPressed, this, &DuvuvStarterlisteEdit::pause);

    mainLayout->addSpacing(10);
    auto* lower = new QGridLayout;
    mainLayout->addLayout(lower);
    auto* buttonColumn = new QVBoxLayout;
    lower->addLayout(buttonColumn, 0, 0);
    const auto button = [this, buttonColumn](const QString& text, int icon, void (DuvuvStarterlisteEdit::*slot)()) {
        auto* pushButton = new QPushButton(IconProvider::getIcon(icon), text, this);
        buttonColumn->addWidget(pushButton);
        connect(pushButton, &QPushButton::clicked, this, slot);
    };
    button(tr("reset"), 38, &DuvuvStarterlisteEdit::reset);
    button(tr("verteilen"), 37, &DuvuvStarterlisteEdit::verteilen);
    button(tr("perfekt"), 62, &DuvuvStarterlisteEdit::perfekt);
    button(tr("Zeiten"), 57, &DuvuvStarterlisteEdit::zeiten);
    auto* group = new QGroupBox(tr("Doppelstarts:"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_doppelTable = new DoppelStartTable(group);
    groupLayout->addWidget(m_doppelTable);
    lower->addWidget(group, 0, 2);
    lower->setColumnStretch(2, 10);

    createButtons(this, mainLayout, TestButton | SaveButton | HelpButton);

    // Comes last because it may add the areas, read the lists and check boxes, for which the
    // widgets above must exist. If the file refuses, the window opens with an empty pool and a
    // notice.
    readOpening();
    // What the file refused is read once it is free.
    connect(m_db, &JorvDB::freeAgain, this, [this] {
        // The areas' lists laid out now want the room they would have had.
        if (!m_opened) {
            // The branches follow the stages of the opening: without areas everything is read,
            // with an adaptation pending it is made before the lists, and otherwise only the lists
            // are read again. When nothing is outstanding the signal does nothing.
            if (readOpening())
                fitToContent();
        } else if (m_adapting)
            readLists();
        else if (m_unread)
            readStartlist();
    });
}

// Must be called for 0, 1, 2 and so on without a gap: the area is the index into m_trees, and area
// - 1 the index into m_endLabels. The pool has neither caption, end label nor pause button and
// returns early.
void DuvuvStarterlisteEdit::addList(int area)
{
    auto* tree = new DuvuvStartlistTree(area, this);
    tree->setObjectName(QStringLiteral("startlist%1").arg(area));
    m_trees.append(tree);
    m_upper->addWidget(tree, 1, area);
    connect(tree, &DuvuvStartlistTree::endeChanged, this, &DuvuvStarterlisteEdit::setEnde);
    connect(tree, &DuvuvStartlistTree::deleteStarter, this, &DuvuvStarterlisteEdit::deleteStarter);
    if (area == 0)
        return;
    auto* caption = new QLabel(tr("Fläche <b>%1</b>").arg(area), this);
    caption->setAlignment(Qt::AlignCenter);
    m_upper->addWidget(caption, 0, area);
    QHBoxLayout* bottom = strip(m_upper, area);
    auto* ende = new QLabel(this);
    m_endLabels.append(ende);
    bottom->addWidget(ende, 1);
    bottom->addStretch(100);
    bottom->addSpacing(50);
    auto* pauseButton = new QPushButton(tr("Pause"), this);
    bottom->addWidget(pauseButton, 2);
    m_pauseButtons->addButton(pauseButton, area);
    // Made after the rest of the window, the list and its button take their
    // places in the way of Tab as they stand: the lists side by side, then
    // the row below them.
    QList<QWidget*> chain(m_trees.cbegin(), m_trees.cend());
    // The whole chain is set again with each area, so after the last one it holds all lists, the
    // two boxes and all pause buttons in that order.
    chain << m_expertBox << m_clubBox;
    for (int shown = 1; shown <= area; ++shown)
        chain << m_pauseButtons->button(shown);
    setTabChain(chain);
}

bool DuvuvStarterlisteEdit::readOpening()
{
    // The settings of the opening as one state of the file. Settings the
    // file would not give lay out no areas and ask for no adaptation: the
    // window waits for the file.
    int areas = 0;
    bool byClub = false;
    bool adapt = false;
    const FileRead settings = m_db->read([&] {
        areas = getAreaCount();
        byClub = isSortByClub();
        // The forced adaptation counts only together with the automatic one, while the strict age
        // class asks for it alone.
        adapt = (isForceDisziAdapt() && isAutoDisziAdapt()) || isForceStrictAk();
        return true;
    });
    // m_opened stays false here, so the next attempt starts over; the areas are added only past
    // this point and therefore just once.
    if (!showRead(settings))
        return false;
    m_opened = true;
    for (int area = 1; area <= areas; ++area)
        addList(area);
    if (adapt) {
        tell(tr("Update Disziplinen"),
             tr("Es werden jetzt die Altersklassen aller Starter an die ausgewählten Disziplinen angepaßt.<br><b<>Je "
                "nach Anzahl der Starter kann dies etwas dauern..."),
             QMessageBox::Information);
        // Set after the message, so a freeAgain arriving while the message is open finds neither
        // an adaptation nor an unread list and does not start the work early.
        m_adapting = true;
    }

    // The sorting as stored; with its box switchSorting() reads the lists.
    {
        // Without the blocker, setChecked() would call switchSorting() before m_sortedByClub is
        // set.
        const QSignalBlocker blocker(m_clubBox);
        m_clubBox->setChecked(byClub);
    }
    m_sortedByClub = byClub;
    readLists();
    return true;
}

// Also the way back in when an adaptation had to wait. It ends in exactly one reading of the
// lists: switchSorting() returns true when it has read them itself, otherwise readStartlist() is
// called here.
void DuvuvStarterlisteEdit::readLists()
{
    if (m_adapting) {
        // The request stays stored until the entries were moved: while
        // another program holds the file, no list shows entries in classes
        // the adaptation would still change, and it is made once the file
        // is free. One the file refuses for good is told, and asked for
        // again at the next opening.
        const FileRead adapted = officeServices().adaptAll(m_db, m_rules);
        // m_adapting stays true, which makes the freed file come back to this method; m_unread
        // keeps save() from storing the empty lists meanwhile.
        if (adapted.held()) {
            m_unread = true;
            showUnreadNotice(m_readNotice, adapted,
                             tr("Die Altersklassen der Starter können gerade nicht angepaßt werden: %1"),
                             tr("Sie werden angepaßt und die Starterliste gelesen, sobald die Datei frei ist."),
                             QString());
            return;
        }
        // Cleared after a success and after a lasting failure alike, so that the lists are read in
        // both cases and later retries do not adapt again.
        m_adapting = false;
        if (adapted.read())
            setForceDisziAdapt(false);
        else
            tell(tr("Update Disziplinen"),
                 tr("Die Altersklassen der Starter wurden nicht angepaßt: %1").arg(adapted.reason.toHtmlEscaped()),
                 QMessageBox::Warning);
    }
    if (!switchSorting(m_sortedByClub))
        readStartlist();
}

// The common end of the opening's and the start list's read: it sets m_unread, which save() relies
// on, and returns whether the caller may go on.
bool DuvuvStarterlisteEdit::showRead(const FileRead& read)
{
    m_unread = !read.read();
    if (!m_unread) {
        m_readNotice->hide();
        return true;
    }
    // Nothing of lists the file did not give whole.
    for (DuvuvStartlistTree* tree : qAsConst(m_trees)) {
        // The emptied trees are marked unmodified, so modified() does not report the clearing as a
        // change by the user.
        tree->clear();
        tree->updateToplevel();
        tree->m_modified = false;
    }
    showUnreadNotice(m_readNotice, read, tr("Die Starterliste kann gerade nicht gelesen werden: %1"),
                     tr("Sie wird wieder gelesen, sobald die Datei frei ist."),
                     tr("Die Starterliste kann nicht gelesen werden: %1"));
    return false;
}

DuvuvStarterlisteEdit::~DuvuvStarterlisteEdit() = default;

// The pool is not an area. Before the opening was read the result is 0, and loops over the areas
// then do nothing.
int DuvuvStarterlisteEdit::areaCount() const
{
    return int(m_trees.size()) - 1;
}

bool DuvuvStarterlisteEdit::modified()
{
    for (const DuvuvStartlistTree* tree : qAsConst(m_trees)) {
        if (tree->m_modified)
            return true;
    }
    return false;
}

void DuvuvStarterlisteEdit::updateAllTimes()
{
    for (DuvuvStartlistTree* tree : qAsConst(m_trees))
        tree->updateToplevel();
}

// The titles kept from the last read hold only for the sorting they were read with, as the same
// entries are grouped under other keys by club. A key not among them, or a changed sorting, is
// looked up in the file.
QString DuvuvStarterlisteEdit::blockTitle(int key)
{
    const bool byClub = m_clubBox->isChecked();
    const auto known = m_blockTitles.constFind(key);
    if (known != m_blockTitles.constEnd() && m_titlesByClub == byClub)
        return *known;
    return startlistBlockTitle(m_db, m_rules, key, byClub);
}

// A record with an id below 1 becomes a heading, either a pause (combinedID -1) or a block, and
// any other a starter. An item made without a parent belongs to the caller until it is put into a
// tree. The record is only read, so the caller may delete it afterwards.
QTreeWidgetItem* DuvuvStarterlisteEdit::createItem(const StartErgebnisList_t* entry, QTreeWidgetItem* parent)
{
    auto* item = new QTreeWidgetItem;
    if (entry->WbID < 1) {
        item->setText(1, entry->combinedID == -1 ? tr("Pause") : StartErgebnisList::getDisziName(entry));
        QFont bold = item->font(1);
        bold.setBold(true);
        item->setFont(1, bold);
        item->setFont(2, bold);
        item->setTextAlignment(2, Qt::AlignCenter);
        // Headings stay on the top level, whatever parent was given.
        parent = nullptr;
    } else {
        item->setText(1, fromText(entry->WbName, int(sizeof(entry->WbName))));
        item->setText(2, QString::fromLatin1(formatPoints(entry->aufgestellt, m_mark)));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(1, fromText(entry->club, int(sizeof(entry->club))) + QLatin1Char('\n')
                                + fromText(entry->Verband, int(sizeof(entry->Verband))));
    }
    // These three numbers are what the rest of the class works with: the starter's id, the block
    // key, and the value, which for a pause is its length. The visible texts are never read back
    // for storing.
    item->setData(0, Qt::UserRole, entry->WbID);
    item->setData(1, Qt::UserRole, entry->combinedID);
    item->setData(2, Qt::UserRole, entry->aufgestellt);
    setStartlistFlags(item, entry->WbID < 1);
    if (parent)
        parent->addChild(item);
    return item;
}

QTreeWidgetItem* DuvuvStarterlisteEdit::createBlockItem(int key)
{
    // The zeroed record has id 0, so createItem() treats it as a heading, and the zeroes also end
    // the copied texts.
    StartErgebnisList_t entry;
    std::memset(&entry, 0, sizeof(entry));
    entry.combinedID = key;
    char title[128];
    toCString(title, blockTitle(key), int(sizeof(title)));
    const int length = int(std::strlen(title));
    // One byte of each field is left for the closing zero. A title longer than the name field
    // continues in the club field, and what exceeds both is dropped.
    const int first = int(sizeof(entry.WbName)) - 1;
    std::memcpy(entry.WbName, title, size_t(qMin(length, first)));
    if (length > first)
        std::memcpy(entry.club, title + first, size_t(qMin(length - first, int(sizeof(entry.club)) - 1)));
    return createItem(&entry, nullptr);
}

// The caller owns the returned record. The key is the discipline id or the club key, depending on
// the sorting; the discipline text is kept in the record either way.
StartErgebnisList_t* DuvuvStarterlisteEdit::entryRecord(Starter_t& starter, int key)
{
    auto* entry = new StartErgebnisList_t;
    std::memset(entry, 0, sizeof(*entry));
    entry->StartNr = starter.StartNr;
    entry->aufgestellt = starter.aufgestellt;
    entry->combinedID = key;
    entry->WbID = starter.ID;
    toCharBuffer(entry->WbName, fromText(starter.WbName, int(sizeof(starter.WbName))), int(sizeof(entry->WbName)));
    // The club text from the sheet without rules; the discipline text once
    // per combination, as looking it up reads the rules' age classes.
    Wertungsbogen sheet(m_db, &starter, nullptr, nullptr);
    WertungsbogenHeader header;
    sheet.getHeader(header, nullptr);
    toCString(entry->club, header.vereine, int(sizeof(entry->club)));
    const int combination = makeCombinedID(starter.Diszi, starter.m_w, starter.AK);
    // Keyed by discipline, gender and age class, not by the block key, so the texts are found when
    // sorted by club too.
    auto known = m_disziTexts.constFind(combination);
    if (known == m_disziTexts.constEnd()) {
        Starter_t blank;
        std::memset(&blank, 0, sizeof(blank));
        blank.Diszi = starter.Diszi;
        blank.m_w = starter.m_w;
        blank.AK = starter.AK;
        Wertungsbogen disziSheet(nullptr, &blank, m_rules, nullptr);
        disziSheet.getHeader(header, nullptr); // fails for the clubs only: no entries database
        known = m_disziTexts.insert(combination, header.disziAk);
    }
    toCString(entry->Verband, *known, int(sizeof(entry->Verband)));
    return entry;
}

// Works in two halves. Within one read it collects entries, titles and template rows into locals;
// only when that succeeded does it touch the trees. Entries are then moved out of the working list
// into the areas as the rows ask for them, and what remains goes to the pool. Returns false, with
// the trees emptied by showRead(), when the file refused.
bool DuvuvStarterlisteEdit::readStartlist()
{
    const int n = areaCount();
    const bool byClub = m_clubBox->isChecked();
    const QList<JorvDBString> disciplines = m_rules ? m_rules->getDisziplinen() : QList<JorvDBString>();
    StartErgebnisList working;
    working.autoDelete = true;
    QString report;
    // Emptied for each read, since the texts depend on rules that may have changed since the last
    // one.
    m_disziTexts.clear();
    PointerList<Vorlage_t> rows;
    rows.autoDelete = true;
    bool autoAdapt = false;
    QHash<int, QString> titles;
    char mark = m_mark;

    // The entries, the stored start list, the titles of its blocks and the
    // settings it is shown with as one state of the file; the box about
    // entries of disciplines not allowed after the read.
    const FileRead read = m_db->read([&] {
        autoAdapt = isAutoDisziAdapt();
        mark = JorvProps::getDezimalSeparation();
        // The loop order sets the order of an unnumbered list: discipline, then age class, then
        // gender. For discipline 1 the ids come as 33 (24 + 8 + 1), 41 (24 + 16 + 1), 34, 42 and
        // so on.
        for (int d = 1; d <= 7; ++d) {
            for (int a = 1; a <= 7; ++a) {
                for (int g = 1; g <= 2; ++g) {
                    const int id = makeCombinedID(d, g, a);
                    PointerList<Starter_t> entries;
                    entries.autoDelete = true;
                    if (!m_db->getStarter(entries, id, 3))
                        return false;
                    if (entries.isEmpty())
                        continue;
                    if (isDisziIncluded(id)) {
                        // Club keys are negative and start at -10, so club 5 gets -15. That keeps
                        // them apart from the positive discipline ids and from -1, the key of a
                        // pause.
                        for (Starter_t* starter : qAsConst(entries.items))
                            working.append(entryRecord(*starter, byClub ? -10 - starter->Verein : id));
                        continue;
                    }
                    // The introduction is written once, at the first discipline that has entries
                    // but is not allowed. Such entries are only reported and do not enter the
                    // lists.
                    if (report.isEmpty())
                        report = tr("Für die folgenden Disziplinen liegen Meldungen vor, aber sie sind nicht im "
                                    "Wettkampf erlaubt.")
                                 + QStringLiteral("<br>");
                    PointerList<Altersklasse_t> classes;
                    classes.autoDelete = true;
                    if (m_rules)
                        m_rules->getAltersklassenList(classes, d, a);
                    if (!classes.isEmpty()) {
                        report += QStringLiteral("<br><b>");
                        for (const JorvDBString& discipline : disciplines) {
                            if (discipline.id == d) {
                                report += discipline.text.toHtmlEscaped() + QLatin1Char(' ');
                                break;
                            }
                        }
                        const Altersklasse_t* first = classes.at(0);
                        report += fromText(g == 1 ? first->nameM : first->nameW, 32).toHtmlEscaped();
                        report += QStringLiteral("</b> ") + tr("(%1 Starter)").arg(entries.size())
                                  + QStringLiteral("<br>");
                    }
                    for (const Starter_t* starter : qAsConst(entries.items))
                        report += isolatedNameHtml(fromText(starter->WbName, int(sizeof(starter->WbName))))
                                  + QStringLiteral(", ");
                }
            }
        }
        // One title per key, read here so that the blocks built later need no further read of the
        // file.
        for (const StartErgebnisList_t* entry : qAsConst(working.items)) {
            if (!titles.contains(entry->combinedID))
                titles.insert(entry->combinedID, startlistBlockTitle(m_db, m_rules, entry->combinedID, byClub));
        }
        return m_db->getStartlistTemplate(rows);
    });
    if (!showRead(read))
        return false;
    // Members change only now, so a refused read leaves the former decimal mark and titles in
    // place.
    m_mark = mark;
    m_blockTitles = titles;
    m_titlesByClub = byClub;
    if (!report.isEmpty()) {
        report += QStringLiteral("<br><br>");
        report += autoAdapt ? tr("Diese Starter konnten nicht automatisch angepasst werden oder wurden "
                                 "manuell verändert!")
                            : tr("Passen Sie die Disziplinen der betroffenen Starter bitte an.");
        tell(tr("Disziplinen"), report, QMessageBox::Information);
    }

    // Entries that had no start number yet go to the pool behind the others.
    QList<StartErgebnisList_t*> newEntries;
    // One start number is enough to treat the list as made before. Without any, no entry counts as
    // new and all keep the order of the loops above.
    bool numbered = false;
    for (const StartErgebnisList_t* entry : qAsConst(working.items))
        numbered = numbered || entry->StartNr != 0;
    if (numbered) {
        qDebug("prev_starterlist found ...");
        for (int i = 0; i < working.size();) {
            StartErgebnisList_t* entry = working.at(i);
            if (entry->StartNr != 0) {
                ++i;
                continue;
            }
            qDebug("moving %d - %s to unassigned", entry->StartNr, entry->WbName);
            // Taking an entry moves the next one to index i, so i advances only past entries that
            // stay.
            newEntries.append(working.items.takeAt(i));
        }
        // The template names blocks by key and count, not by starter, so the entries must be in
        // the order of their start numbers for each block to get its own ones back.
        StartErgebnisList::sortByStartNr(working);
    }

    bool lone = false;
    for (int area = 1; area <= n; ++area) {
        QList<QTreeWidgetItem*> built;
        for (const Vorlage_t* row : qAsConst(rows.items)) {
            // The hundreds of a row's id are its area: row 203 is the third row of area 2, as
            // save() numbers them.
            if (row->ID / 100 != area)
                continue;
            if (row->WbId == -1) {
                StartErgebnisList_t pause;
                std::memset(&pause, 0, sizeof(pause));
                pause.combinedID = -1;
                // For a pause the row's value is its length, which createItem() keeps like a
                // starter's value.
                pause.aufgestellt = row->value;
                built.append(createItem(&pause, nullptr));
            } else if (row->WbId > 0) {
                // A row for a single starter. The entry is taken out of the working list so that
                // it cannot appear twice; a starter no longer among the entries leaves no item
                // behind.
                for (int i = 0; i < working.size(); ++i) {
                    if (working.at(i)->WbID == row->WbId) {
                        StartErgebnisList_t* entry = working.items.takeAt(i);
                        built.append(createItem(entry, nullptr));
                        delete entry;
                        lone = true;
                        break;
                    }
                }
            } else {
                // A block takes its entries from the front of the working list, up to the row's
                // count, or all that are left if the count is 0. With ten entries of key 33 and
                // the rows 33/4 and 33/0, the first block gets four and the second six. The item
                // is made with the first entry found, so a block without entries does not appear.
                QTreeWidgetItem* block = nullptr;
                for (int i = 0; i < working.size();) {
                    if (working.at(i)->combinedID != row->value) {
                        ++i;
                        continue;
                    }
                    if (!block) {
                        block = createBlockItem(row->value);
                        built.append(block);
                    }
                    StartErgebnisList_t* entry = working.items.takeAt(i);
                    createItem(entry, block);
                    delete entry;
                    if (row->count != 0 && block->childCount() == row->count)
                        break;
                }
            }
        }
        DuvuvStartlistTree* tree = m_trees.at(area);
        tree->clear();
        tree->addTopLevelItems(built);
        tree->updateToplevel();
        tree->m_modified = false;
    }

    // The working list now holds only what no row claimed; the new entries set aside above follow
    // it.
    working.items.append(newEntries);
    DuvuvStartlistTree* pool = m_trees.at(0);
    pool->clear();
    int previousKey = 0;
    for (const StartErgebnisList_t* entry : qAsConst(working.items)) {
        // A heading goes before each run of equal keys. Starting from 0 gives the first entry one
        // too, as 0 is neither a discipline id nor a club key.
        if (entry->combinedID != previousKey)
            pool->addItem(createBlockItem(entry->combinedID));
        previousKey = entry->combinedID;
        pool->addItem(createItem(entry, nullptr));
    }
    pool->updateToplevel();
    pool->m_modified = false;

    // Lone starters need the expert mode; checking the box runs setExperte(), which switches all
    // trees.
    if (lone)
        m_expertBox->setChecked(true);
    return true;
}

// Spreads the pool in two passes. First, items whose key already lies in an area join that block,
// or stay in the pool when the place is not clear. Then the remaining items go out, the longest
// first, each to the area with the least load.
void DuvuvStarterlisteEdit::verteilen()
{
    qDebug("Verteilen()");
    const int n = areaCount();
    QVector<double> load(n + 1, 0.0);
    DuvuvStartlistTree* pool = m_trees.at(0);
    QList<QTreeWidgetItem*> aside;
    // The planned minutes of the pool's items as one state of the file:
    // riding times it would not give distribute nothing.
    QHash<const QTreeWidgetItem*, double> planned;
    // The times are kept per item before anything moves, so a refused read returns with the lists
    // untouched. Items merged in the first pass are no longer looked up.
    const FileRead times = m_db->read([&] {
        for (int i = 0; i < pool->topLevelItemCount(); ++i)
            planned.insert(pool->topLevelItem(i), startlistMinutes(pool->topLevelItem(i)));
        return true;
    });
    if (!times.read()) {
        tell(tr("verteilen"),
             tr("Die Starter wurden nicht verteilt: die Fahrzeiten können nicht gelesen werden.") + QStringLiteral("<br>")
                 + (times.held() ? JorvDB::busyText() : times.reason).toHtmlEscaped(),
             QMessageBox::Information);
        return;
    }

    for (int i = 0; i < pool->topLevelItemCount();) {
        QTreeWidgetItem* item = pool->topLevelItem(i);
        const int key = startlistValue(item, 1);
        QTreeWidgetItem* found = nullptr;
        bool conflict = false;
        for (int area = 1; area <= n; ++area) {
            const DuvuvStartlistTree* tree = m_trees.at(area);
            for (int k = 0; k < tree->topLevelItemCount(); ++k) {
                QTreeWidgetItem* candidate = tree->topLevelItem(k);
                if (startlistValue(candidate, 1) != key)
                    continue;
                // A second block with the key, or a lone starter of it, leaves no single target.
                // Once conflict is set it wins over a block already found.
                if (found || isStartlistStarter(candidate))
                    conflict = true;
                else
                    found = candidate;
            }
        }
        if (!found && !conflict) {
            ++i;
            continue;
        }
        // The following item moves to index i, so i is not advanced after taking one.
        pool->takeTopLevelItem(i);
        if (!conflict) {
            qDebug("single diziblock found  --> merging .");
            mergeIntoBlock(found, item);
            continue;
        }
        qDebug("multiple block or expert mode");
        tell(tr("verteilen"),
             tr("Die Disziplin <b>'%1'</b> ist in <b>mehrere Blöcke</b> aufgeteilt oder einzelne Sportler im "
                "<b>Expertenmodus</b> verteilt.<br><br>Bitte ordnen sie die Starter manuell zu.")
                 .arg(item->text(1).toHtmlEscaped()),
             QMessageBox::Information);
        // Kept out of the pool during the second pass, which would otherwise hand these items to
        // an area, and put back at the end.
        aside.append(item);
    }

    while (pool->topLevelItemCount() > 0) {
        qDebug("Anzahl Disziplinen: %d", pool->topLevelItemCount());
        // With 50, 40, 30 and 20 minutes and two areas, area 1 gets 50 and area 2 gets 40, then
        // area 2 gets 30 (70) and area 1 gets 20 (70). The strict comparisons let the first item
        // and the lowest area win a tie.
        int longest = 0;
        double longestMinutes = -1.0;
        for (int i = 0; i < pool->topLevelItemCount(); ++i) {
            const double minutes = planned.value(pool->topLevelItem(i));
            if (minutes > longestMinutes) {
                longestMinutes = minutes;
                longest = i;
            }
        }
        qDebug().noquote() << QStringLiteral("Längste Disziplin: %1").arg(longest);
        int shortest = 0;
        double bound = 99999.0;
        for (int area = 1; area <= n; ++area) {
            if (load.at(area) < bound) {
                bound = load.at(area);
                shortest = area;
            }
        }
        qDebug().noquote() << QStringLiteral("Kürzeste Fläche: %1").arg(shortest);
        // Without areas there is no target; leaving here keeps the items in the pool and ends a
        // loop that would not empty it.
        if (shortest == 0)
            break;
        m_trees.at(shortest)->addItem(pool->takeTopLevelItem(longest));
        // The load counts the minutes handed out by this call, not what the areas held before.
        load[shortest] += longestMinutes;
    }

    for (QTreeWidgetItem* item : qAsConst(aside))
        pool->addItem(item);
    updateAllTimes();
}

// Brings everything back to the pool. Pauses are deleted, as they mean nothing outside an area,
// and blocks move with their starters.
void DuvuvStarterlisteEdit::reset()
{
    QList<QTreeWidgetItem*> collected;
    for (int area = 1; area <= areaCount(); ++area) {
        DuvuvStartlistTree* tree = m_trees.at(area);
        while (tree->topLevelItemCount() > 0) {
            QTreeWidgetItem* item = tree->takeTopLevelItem(0);
            if (isStartlistPause(item)) {
                delete item;
            } else if (isStartlistBlock(item)) {
                collected.append(item);
            } else {
                // A lone starter has no heading of its own, so it is wrapped in a block of its key
                // and the pool receives blocks only.
                QTreeWidgetItem* block = createBlockItem(startlistValue(item, 1));
                block->addChild(item);
                collected.append(block);
            }
        }
        tree->updateToplevel();
    }
    m_trees.at(0)->addItems(collected);
}

// Called by the box and by readLists(). True means that the lists were read again here; false
// means that they are as before and the caller has to read them if it needs them.
bool DuvuvStarterlisteEdit::switchSorting(int byClub)
{
    // The box sends its check state, 0 or 2, while readLists() passes a bool; both come down to
    // zero or not zero.
    const bool club = byClub != 0;
    if (!m_opened) {
        // No lists without the areas: the sorting waits for the opening.
        const QSignalBlocker blocker(m_clubBox);
        // The box has already changed when this slot runs, so it is set back, with its signal
        // blocked to avoid a second call.
        m_clubBox->setChecked(m_sortedByClub);
        return false;
    }
    bool common = false;
    bool stored = false;
    const FileRead settings = m_db->read([&] {
        common = useCommonRidingTime();
        stored = isSortByClub();
        return true;
    });
    if (!settings.read()) {
        // Settings the file would not give switch nothing: the lists stay
        // as they are sorted.
        {
            const QSignalBlocker blocker(m_clubBox);
            m_clubBox->setChecked(m_sortedByClub);
        }
        tell(tr("Starterliste"),
             tr("Die Sortierung wurde nicht gewechselt: %1")
                 .arg((settings.held() ? JorvDB::busyText() : settings.reason).toHtmlEscaped()),
             QMessageBox::Information);
        return false;
    }
    // With riding times per discipline the message is given and the lists are read even if the
    // sorting by club is already stored. In the other cases an unchanged sorting ends here.
    if (club && !common) {
        tell(tr("Zeiten"),
             tr("Sie erstellen die Starterliste nach Vereinen, haben jedoch unterschiedliche Fahrzeiten pro "
                "Disziplin. Die <b>Zeitangaben</b> bei der Erstellung der Starterliste können dadurch von der "
                "tatsächlichen Starterliste <b>abweichen</b>!<p>Wählen Sie einheitliche Zeit <b>für alle "
                "Disziplinen</b> unter <b>'Optionen' - 'Zeiten'</b> um dies zu vermeiden."),
             QMessageBox::Information);
    } else if (club == stored) {
        qDebug("DuvuvStarterlisteEdit::switchSorting --> no switch");
        return false;
    }
    setSortByClub(club);
    {
        // readStartlist() takes the sorting from the box, so the box must be right before it runs.
        // The call may come from readLists() instead of the box.
        const QSignalBlocker blocker(m_clubBox);
        m_clubBox->setChecked(club);
    }
    m_sortedByClub = club;
    // The lists are rebuilt from what is stored under the new keys; an arrangement not yet saved
    // is not carried over.
    for (DuvuvStartlistTree* tree : qAsConst(m_trees))
        tree->clear();
    readStartlist();
    return true;
}

// Tells whether another block of the key exists behind this position in the area or anywhere in
// the other areas, earlier ones included. save() uses it to decide whether a block must store its
// size.
bool DuvuvStarterlisteEdit::keyFollows(int area, int position, int key)
{
    for (int other = 1; other <= areaCount(); ++other) {
        const DuvuvStartlistTree* tree = m_trees.at(other);
        for (int i = other == area ? position + 1 : 0; i < tree->topLevelItemCount(); ++i) {
            if (startlistValue(tree->topLevelItem(i), 1) == key)
                return true;
        }
    }
    return false;
}

// Checks first, stores last: unread lists, an overfull area, a failed test of the double starts or
// a refusal by the user each return false before the file is changed.
bool DuvuvStarterlisteEdit::save()
{
    if (m_unread) {
        // Empty lists stored would take every start number away.
        tell(tr("Starterliste"),
             tr("Die Starterliste wurde nicht gespeichert: sie konnte nicht gelesen werden.") + QStringLiteral("<br>")
                 + m_readNotice->text().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")),
             QMessageBox::Critical);
        return false;
    }
    const int n = areaCount();
    for (int area = 1; area <= n; ++area) {
        // Area 1 numbers its starters from 101, so the 99th gets 199; one more would get 200 and
        // run into the hundred of area 2.
        const int count = starterCount(m_trees.at(area));
        if (count > maxStartersPerArea) {
            tell(tr("Starterliste"),
                 tr("Fläche %1 hat %2 Starter, eine Fläche kann höchstens %3 Starter aufnehmen. Die Starterliste "
                    "wurde nicht gespeichert.")
                     .arg(area)
                     .arg(count)
                     .arg(maxStartersPerArea),
                 QMessageBox::Critical);
            return false;
        }
    }

    testDoppelStarts(true);
    // A test that could not read said so: nothing is stored unchecked.
    if (!m_testRead)
        return false;
    if (!m_testOk) {
        const QString text = tr("Die Starterliste enthält <b>Doppel- bzw. Mehrfachstarts</b>.<br><br>Wollen Sie "
                                "trotzdem speichern?");
        if (!askYesNo(tr("Fehlerhafte Liste"), text, QMessageBox::Critical, false, this))
            return false;
    }

    // Both lists are built completely before the savepoint, so that writing needs nothing more
    // from the trees.
    QList<Vorlage_t> template_;
    QList<StarterIdPair> numbers;
    for (int area = 1; area <= n; ++area) {
        const DuvuvStartlistTree* tree = m_trees.at(area);
        // Two counters run side by side: id moves on with each top-level item, startNr with each
        // starter. In area 2 a block of three, a pause and a lone starter make rows 201, 202 and
        // 203 and the start numbers 201 to 203 and 204.
        int id = area * 100 + 1;
        int startNr = area * 100 + 1;
        for (int i = 0; i < tree->topLevelItemCount(); ++i, ++id) {
            const QTreeWidgetItem* item = tree->topLevelItem(i);
            const int key = startlistValue(item, 1);
            if (isStartlistPause(item)) {
                // The last field holds the start number of the next starter after the pause, 204
                // in that example; reading the list back uses only the length.
                template_.append(Vorlage_t{id, -1, startlistValue(item, 2), startNr});
            } else if (isStartlistBlock(item)) {
                // The size is stored only if the key occurs again. Otherwise 0 lets
                // readStartlist() give the block all entries of the key that have a start number.
                template_.append(Vorlage_t{id, 0, key, keyFollows(area, i, key) ? item->childCount() : 0});
                for (int k = 0; k < item->childCount(); ++k)
                    numbers.append(StarterIdPair{startlistValue(item->child(k), 0), startNr++});
            } else {
                template_.append(Vorlage_t{id, startlistValue(item, 0), 0, 0});
                numbers.append(StarterIdPair{startlistValue(item, 0), startNr++});
            }
        }
    }

    // Old rows and numbers are cleared before the new ones are written, so the steps must succeed
    // or fail together. Starters still in the pool get no number and come back to the pool at the
    // next read.
    const bool stored = m_db->inSavepoint("saveStartlist", [&]() {
        if (!m_db->clearTemplate() || !m_db->clearStartlist())
            return false;
        for (const Vorlage_t& row : qAsConst(template_)) {
            if (!m_db->addTemplateEntry(row))
                return false;
        }
        for (const StarterIdPair& number : qAsConst(numbers)) {
            if (!m_db->setStartNr(number))
                return false;
        }
        return true;
    });
    if (!stored) {
        tell(tr("Starterliste"), m_db->lastError, QMessageBox::Critical);
        return false;
    }
    // Only after the file took everything; a failed save leaves the changes marked.
    for (DuvuvStartlistTree* tree : qAsConst(m_trees))
        tree->m_modified = false;
    return true;
}

// For messages that leave nothing to decide: the answer is ignored. The text is shown as markup,
// so callers escape what comes from the data.
void DuvuvStarterlisteEdit::tell(const QString& title, const QString& text, int icon)
{
    UserPrompt prompt;
    prompt.title = title;
    prompt.text = text;
    prompt.icon = icon;
    prompt.parent = this;
    askUser(prompt);
}

void DuvuvStarterlisteEdit::test()
{
    testDoppelStarts(false);
}

void DuvuvStarterlisteEdit::perfekt()
{
    qDebug("perfekt()");
}

void DuvuvStarterlisteEdit::zeiten()
{
    QWidget* page = officeServices().optionenZeiten(nullptr, m_db, m_rules);
    WidgetDialog dialog(page, this, Qt::WindowFlags());
    dialog.setModal(true);
    runDialog(dialog);
    // The page can change the riding times, from which the trees work out their times.
    updateAllTimes();
}

// The range check keeps out the pool and any area without a tree.
void DuvuvStarterlisteEdit::pause(int area)
{
    if (area >= 1 && area < m_trees.size())
        m_trees.at(area)->insertPause();
}

void DuvuvStarterlisteEdit::setEnde(int area, QTime& time)
{
    // The pool has no end label, so area 0 is ignored; area 1 uses label 0.
    if (area < 1 || area > m_endLabels.size())
        return;
    m_endLabels.at(area - 1)->setText(tr("Ende: <b>%1</b>").arg(time.toString(QStringLiteral("hh:mm"))));
}

// Any state but unchecked switches the mode on, in the pool as well as in the areas.
void DuvuvStarterlisteEdit::setExperte(int state)
{
    for (DuvuvStartlistTree* tree : qAsConst(m_trees))
        tree->m_expert = state != 0;
}

void DuvuvStarterlisteEdit::deleteStarter(bool& ok, int WbID)
{
    // The outcome goes back through the reference, so the signal must be connected directly: the
    // sending tree can then read ok as soon as its emit returns.
    ok = m_db->deleteStarter(WbID);
    if (!ok)
        tell(tr("Starter löschen"), m_db->lastError, QMessageBox::Information);
}
