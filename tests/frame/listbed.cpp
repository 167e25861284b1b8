/*
 * Sets up two databases in temporary files for tests of lists, a writable one for entries and a
 * read-only one with the rules, and fills the first with short calls. The ids these calls return
 * feed the next ones: a club's id goes into a person, the person's into a sheet, the sheet's into
 * a judgement. The functions at the end read a tree widget back as plain texts for comparison.
 */
#include "listbed.h"

#include "entriesfixture.h"
#include "model/acjudgementdata.h"
#include "rulesfixture.h"
#include "testsupport.h"

#include "core/jorvprops.h"

#include <QTreeWidget>

ListBed::ListBed()
{
    const DebugLog quiet; // new files report the tables they create
    const QString rulesPath = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    // The steps stop at the first failure, so tests must look at ok before they use the databases.
    ok = !rulesPath.isEmpty() && db.open(tempFilePath(QStringLiteral("Velto.ldb")), false)
         && rules.open(rulesPath, true);
    JorvProps::setDB(&db);
}

ListBed::~ListBed()
{
    // JorvProps holds a pointer to a member of this object, so it is cleared here, before the
    // members are destroyed.
    JorvProps::setDB(nullptr);
}

int ListBed::club(const QString& name, const QByteArray& logoPng)
{
    Club c = newClub(name);
    c.Verband = QStringLiteral("BDR");
    if (!logoPng.isEmpty())
        c.logo.setPng(logoPng);
    return db.insertVerein(c);
}

int ListBed::person(const QString& first, const QString& last, int club, int roles, const QString& uciId)
{
    Athlete a = newPerson(first, last, club);
    a.attributes = roles;
    a.birthDate = QDate(1990, 5, 4);
    a.Nation = QStringLiteral("GER");
    a.uciId.setText(uciId);
    return db.insertSportler(a);
}

int ListBed::sheet(const QString& name, int discipline, const QList<int>& regulars, int ownClub,
                   const QList<int>& substitutes, int declared, const QStringList& codes)
{
    ACCompetitorData entry;
    entry.team.discipline = discipline;
    entry.team.ageClass = 7;
    entry.team.gender = 2;
    entry.team.regulars = regulars;
    // Only a sheet with substitutes gets a stored team. They go into the copy; the sheet itself
    // keeps the regulars and refers to the team by its ID.
    if (!substitutes.isEmpty()) {
        ACTeamData team = entry.team;
        team.setName(name);
        for (int id : substitutes)
            team.addSubstitute(id);
        entry.team.ID = db.insertTeam(team);
    }
    entry.Verein = ownClub;
    entry.setName(name);
    for (int i = 0; i < codes.size(); ++i)
        entry.setFigure(i, codes.at(i));
    entry.setGiven(declared);
    return db.insertStarter(entry);
}

int ListBed::single(const QString& name, int club, int declared, const QStringList& codes)
{
    // "Anna Berg" gives the first name "Anna", while the whole name is passed on as the last name
    // and as the name of the sheet.
    const QString first = name.section(QLatin1Char(' '), 0, 0);
    return sheet(name, 1, { person(first, name, club) }, club, {}, declared, codes);
}

bool ListBed::judge(int sheetId)
{
    ACJudgementData judgement;
    judgement.WbID = sheetId;
    judgement.WettID = 1;
    judgement.Gericht = 1;
    judgement.State = JudgementFinal;
    return db.insertJudgement(judgement) > 0;
}

bool ListBed::rename(int sheetId, const QString& name)
{
    ACCompetitorData entry;
    // Reads the whole entry first, so that writing it back changes only the name. An unknown id
    // gives false.
    if (!db.getACCompetitorById(entry, sheetId))
        return false;
    entry.setName(name);
    return db.updateStarter(entry);
}

// Accepts null as not ticked, so the result of rowNamed can be passed in directly.
bool isTicked(const QTreeWidgetItem* item)
{
    return item && item->checkState(0) == Qt::Checked;
}

QStringList rowNames(const QTreeWidget* tree)
{
    QStringList names;
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        names << tree->topLevelItem(row)->text(0);
    return names;
}

// Looks at top-level rows only and returns the first match, or null if there is none. The item
// still belongs to the tree.
QTreeWidgetItem* rowNamed(const QTreeWidget* tree, const QString& name)
{
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        if (tree->topLevelItem(row)->text(0) == name)
            return tree->topLevelItem(row);
    }
    return nullptr;
}

QStringList headerTexts(const QTreeWidget* tree)
{
    QStringList texts;
    const QTreeWidgetItem* header = tree->headerItem();
    for (int column = 0; column < tree->columnCount(); ++column)
        texts << header->text(column);
    return texts;
}
