/*
 * Binds a fresh competition database to the global property store and lets option-page tests read,
 * write and trace its keys. typeIntoOptionBox() joins these: it notes the stored text, types into
 * the box and compares the store again. The remaining functions build a rules file with chosen age
 * classes and translate disciplines and age classes into grid cells.
 */
#include "optionsfixture.h"

#include "core/jorvprops.h"
#include "decimaltyping.h"
#include "rulesfixture.h"
#include "testsupport.h"

#include <QGridLayout>
#include <QRegularExpression>

bool OptionsStore::open(const QString& name)
{
    // Returns before binding, so a failed open leaves the property store as it was.
    if (!office.db.open(tempFilePath(name), false))
        return false;
    JorvProps::setDB(&office.db);
    return true;
}

OptionsStore::~OptionsStore()
{
    // The tracer was made with a pointer to office.db, so it ends first, while that database still
    // exists.
    tracer.reset();
    JorvProps::setDB(nullptr);
}

QMap<QString, QString> OptionsStore::stored()
{
    QMap<QString, QString> values;
    QueryResult result;
    office.db.query("SELECT key, value FROM JorvProps;", result);
    for (const QStringList& row : qAsConst(result.rows))
        values.insert(row.value(0), row.value(1));
    return values;
}

void OptionsStore::store(const QMap<QString, QString>& values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        JorvProps::setString(it.key().toUtf8().constData(), it.value());
}

void OptionsStore::trace()
{
    tracer.reset(new SqlTrace(&office.db));
}

QStringList OptionsStore::writtenKeys() const
{
    // Matches both ways a key is written and captures the quoted key: group 1 is the text after
    // "WHERE key = '" or the first value of the INSERT.
    static const QRegularExpression write(
        QStringLiteral("^(?:UPDATE JorvProps SET .* WHERE key = |INSERT INTO JorvProps VALUES \\( )'([^']*)'"));
    QStringList keys;
    if (!tracer)
        return keys;
    for (const QString& statement : tracer->statements) {
        const QRegularExpressionMatch match = write.match(statement.trimmed());
        if (match.hasMatch())
            keys.append(match.captured(1));
    }
    return keys;
}

void typeIntoOptionBox(OptionsStore& store, JorvDecimalBox* box, const QString& key, int scale, const QString& typed,
                       double meant)
{
    QVERIFY(box && box->isVisible() && box->isEnabled());
    const double before = box->value();
    // A key not stored yet gets the box's value as its expected text: 1.5 with scale 10 gives
    // "15".
    const QString kept = store.stored().value(key, QString::number(qRound(before * scale)));

    typeIntoDecimalBox(box, typed);
    QVERIFY_DECIMAL_ENDED(box, typed, meant, before);
    // A negative meant stands for refused input, which must leave the stored text alone. Otherwise
    // 2.5 with scale 10 must be stored as "25".
    QCOMPARE(store.stored().value(key, kept), meant >= 0 ? QString::number(qRound(meant * scale)) : kept);
}

QString rulesWithAgeClasses(const QStringList& rows, const QStringList& extraStatements)
{
    const QString path = createRulesFile(tempFilePath(QStringLiteral("rules.ldb")));
    if (path.isEmpty())
        return QString();
    QStringList statements{QStringLiteral("DELETE FROM Altersklassen;")};
    for (const QString& row : rows) {
        const QStringList parts = row.split(QLatin1Char('|'));
        // The three-argument arg() fills all places in one pass, so a '%' in a name is not
        // replaced again. The name goes into two columns.
        statements.append(QStringLiteral("INSERT INTO Altersklassen VALUES ('%1', 0, 99, '', 0, '%2', '%2', '%3');")
                              .arg(parts.value(0), parts.value(1), parts.value(2)));
    }
    statements += extraStatements;
    return execOnFile(path, statements) ? path : QString();
}

int blockRow(int diszi)
{
    // Blocks are three rows apart. Discipline 5 comes after 6 in the grid, so the rows do not
    // follow the numbers.
    switch (diszi) {
    case 1: return 2;
    case 2: return 5;
    case 4: return 8;
    case 6: return 11;
    case 5: return 14;
    case 7: return 17;
    default: return -1;
    }
}

int akColumn(int ak)
{
    // The columns run on from 3 to 7 but then go to 9 and 11, so ak + 2 holds for classes 1 to 5
    // only.
    switch (ak) {
    case 1: return 3;
    case 2: return 4;
    case 3: return 5;
    case 4: return 6;
    case 5: return 7;
    case 6: return 9;
    case 7: return 11;
    default: return -1;
    }
}

QWidget* widgetAt(QLayout* layout, int row, int column)
{
    QGridLayout* grid = qobject_cast<QGridLayout*>(layout);
    QLayoutItem* item = grid ? grid->itemAtPosition(row, column) : nullptr;
    return item ? item->widget() : nullptr;
}
