/*
 * Prepares a temporary office database and a rules file for a test and answers questions about the
 * sheets stored in it. The property store is global and is given a pointer to the bed's own
 * database, so the destructor unbinds it before the members go. EditorOpenRecorder replaces three
 * global openers with functions that note the call and return null. It keeps the earlier openers
 * and puts them back at its end, so nested recorders must end in reverse order.
 */
#include "adminbed.h"

#include "core/jorvprops.h"
#include "model/acjudgementlist.h"
#include "model/wertung.h"
#include "rulesfixture.h"
#include "running/duvuvsettings.h"
#include "testsupport.h"

#include <QTreeWidget>

#include <cstring>

AdminBed::AdminBed()
{
    const DebugLog quiet; // new files report the tables they create
    const QString rulesPath = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    // The && chain stops at the first failure. ok is then false and no competition or club is set,
    // so tests must check ok first.
    ok = !rulesPath.isEmpty() && office.open(QStringLiteral("admin.ldb")) && rules.open(rulesPath, true);
    JorvProps::setDB(&office.db);
    if (ok) {
        setCurrentWettkampf(office.competition);
        club = office.club(QStringLiteral("RV Halle"), QStringLiteral("BDR"));
    }
}

AdminBed::~AdminBed()
{
    JorvProps::setDB(nullptr);
}

int AdminBed::sheet(const QString& name)
{
    // For "Anna Alt" the first argument is "Anna" and the second the whole name.
    const int rider = office.athlete(name.section(QLatin1Char(' '), 0, 0), name, club);
    return office.entry(name, club, 1, { rider }, 0);
}

int AdminBed::latestState(int sheetId)
{
    ACJudgementList latest;
    int state = 0;
    office.db.getLatestJudgements(latest, sheetId, office.competition, &state);
    return state;
}

int AdminBed::judgementCount(int sheetId)
{
    Wertung_t filter;
    // Zeroes the whole filter, so that just the fields set below carry a chosen value; -1 as
    // WettID takes in every competition.
    std::memset(&filter, 0, sizeof filter);
    filter.WbID = sheetId;
    filter.WettID = -1;
    WertungList list;
    // Every stored row, not only the newest of each jury.
    return office.db.WertungListeDB::getWertung(list, &filter) ? list.count() : -1;
}

EditorOpenRecorder::EditorOpenRecorder()
{
    sheets = setSheetEditorOpener([this](MeldeListeDB*, ReglementDB*, int id, bool, bool handwertung) {
        opened.append({ QStringLiteral("sheet"), id, handwertung });
        return nullptr;
    });
    persons = setPersonEditorOpener([this](AddressDB*, ReglementDB*, int id, bool, int) {
        opened.append({ QStringLiteral("person"), id, false });
        return nullptr;
    });
    clubs = setClubEditorOpener([this](AddressDB*, ReglementDB*, int id, bool) {
        opened.append({ QStringLiteral("club"), id, false });
        return nullptr;
    });
}

EditorOpenRecorder::~EditorOpenRecorder()
{
    setSheetEditorOpener(sheets);
    setPersonEditorOpener(persons);
    setClubEditorOpener(clubs);
}

QTreeWidgetItem* sheetRow(QTreeWidget* tree, int sheetId)
{
    // Looks at top-level items only and compares the id kept under Qt::UserRole in column 0.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == sheetId)
            return item;
    }
    return nullptr;
}
