/*
 * Binds the static property store to this bed's own database in open(), reads it back through that
 * binding in stored(), and unbinds it on destruction.
 */
#include "recordsbed.h"

#include "core/jorvprops.h"
#include "rulesfixture.h"
#include "running/duvuvsettings.h"
#include "testsupport.h"

RecordsBed::RecordsBed() = default;

RecordsBed::~RecordsBed()
{
    // Runs before the members are destroyed, so the store is not left pointing at a dead
    // office.db.
    JorvProps::setDB(nullptr);
}

bool RecordsBed::open(const QString& name)
{
    if (!office.open(name + QStringLiteral(".db")))
        return false;
    JorvProps::setDB(&office.db);
    setCurrentWettkampf(office.competition);
    rulesFile = createRulesFile(tempFilePath(name + QStringLiteral(".ldb")));
    // An empty path counts as failure, and reglement is then not opened.
    return !rulesFile.isEmpty() && reglement.open(rulesFile, true);
}

QMap<QString, QString> RecordsBed::stored() const
{
    QMap<QString, QString> keys;
    QueryResult result;
    JorvProps::database()->query(QStringLiteral("SELECT key, value FROM JorvProps;"), result);
    for (const QStringList& row : result.rows) {
        if (row.value(0).startsWith(QLatin1String("Record")))
            keys.insert(row.value(0), row.value(1));
    }
    return keys;
}
