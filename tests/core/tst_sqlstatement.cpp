// Store statements with their values kept apart: the text with every value
// as its literal, and the same statement run prepared with the values bound,
// which must store exactly what the text stores.
#include "core/jorvdb.h"
#include "core/sqlstatement.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <sqlite3.h>

namespace tst_sqlstatement {

namespace {

// One column of every type affinity, and one without a type.
const char* const columnsText = "i INTEGER, n NUMERIC, r REAL, x TEXT, v VARCHAR(8), c CHAR, b BLOB, u";
const int columnCount = 8;

struct Value
{
    SqlStatement::Value::Kind kind;
    qint64 number;
    QString text;
};

// "INSERT INTO <table> VALUES ( v, v, ... );" with the value in every column.
SqlStatement insertInto(const char* table, const Value& value)
{
    SqlStatement s(columnCount);
    s.sql("INSERT INTO ");
    s.sql(table);
    s.sql(" VALUES ( ");
    for (int i = 0; i < columnCount; ++i) {
        if (i > 0)
            s.sql(", ");
        switch (value.kind) {
        case SqlStatement::Value::Null: s.null(); break;
        case SqlStatement::Value::Number: s.number(value.number); break;
        case SqlStatement::Value::Text: s.text(value.text); break;
        }
    }
    s.sql(" );");
    return s;
}

// Type and bytes of every column of every row of table.
QStringList storedForm(JorvDB& db, const char* table)
{
    QString sql = QStringLiteral("SELECT ");
    for (const char* column : {"i", "n", "r", "x", "v", "c", "b", "u"})
        sql += QStringLiteral("typeof(%1) || ':' || hex(%1), ").arg(QLatin1String(column));
    sql += QStringLiteral("1 FROM %1 ORDER BY rowid;").arg(QLatin1String(table));
    QueryResult result;
    if (!db.query(sql, result))
        return {db.lastError};
    QStringList out;
    for (const QStringList& row : qAsConst(result.rows))
        out << row.join(QLatin1Char(' '));
    return out;
}

// The prepared statements the connection holds.
int preparedStatements(JorvDB& db)
{
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle, nullptr); s; s = sqlite3_next_stmt(db.handle, s))
        ++n;
    return n;
}

Value number(qint64 n)
{
    return {SqlStatement::Value::Number, n, QString()};
}

Value text(const QString& t)
{
    return {SqlStatement::Value::Text, 0, t};
}

} // namespace

} // namespace tst_sqlstatement

Q_DECLARE_METATYPE(tst_sqlstatement::Value)

namespace tst_sqlstatement {

class TestSqlStatement : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void values_data();
    void values();
    void valueLists();
    void refusesNul();
    void severalStatements();
    void preparedOncePerShape();

private:
    JorvDB* db = nullptr;
};

void TestSqlStatement::init()
{
    db = new JorvDB;
    QVERIFY(db->open(tempFilePath(QStringLiteral("statements.ldb")), false));
    for (const char* table : {"bound", "literal"})
        QVERIFY(db->exec(QStringLiteral("CREATE TABLE %1 ( %2 );").arg(QLatin1String(table), QLatin1String(columnsText))));
}

void TestSqlStatement::cleanup()
{
    delete db;
    db = nullptr;
}

void TestSqlStatement::values_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("literal");

    QTest::newRow("NULL") << Value{SqlStatement::Value::Null, 0, QString()} << QStringLiteral("NULL");
    QTest::newRow("0") << number(0) << QStringLiteral("0");
    QTest::newRow("negative") << number(-1694455528) << QStringLiteral("-1694455528");
    QTest::newRow("64 bits") << number(std::numeric_limits<qint64>::max())
                             << QStringLiteral("9223372036854775807");
    QTest::newRow("lowest") << number(std::numeric_limits<qint64>::min())
                            << QStringLiteral("-9223372036854775808");
    QTest::newRow("null text") << text(QString()) << QStringLiteral("''");
    QTest::newRow("empty text") << text(QStringLiteral("")) << QStringLiteral("''");
    QTest::newRow("apostrophes") << text(QStringLiteral("O'Neil''s '")) << QStringLiteral("'O''Neil''''s '''");
    QTest::newRow("only an apostrophe") << text(QStringLiteral("'")) << QStringLiteral("''''");
    QTest::newRow("letter") << text(QStringLiteral("m")) << QStringLiteral("'m'");
    QTest::newRow("umlauts and more") << text(QStringLiteral("Köln € 😀")) << QStringLiteral("'Köln € 😀'");
    // Texts that read as numbers: each column converts them (or not) alike.
    QTest::newRow("digits") << text(QStringLiteral("12")) << QStringLiteral("'12'");
    QTest::newRow("negative digits") << text(QStringLiteral("-7")) << QStringLiteral("'-7'");
    QTest::newRow("blanks around") << text(QStringLiteral(" 12 ")) << QStringLiteral("' 12 '");
    QTest::newRow("decimal") << text(QStringLiteral("12.50")) << QStringLiteral("'12.50'");
    QTest::newRow("whole decimal") << text(QStringLiteral("3.0")) << QStringLiteral("'3.0'");
    QTest::newRow("exponent") << text(QStringLiteral("1e3")) << QStringLiteral("'1e3'");
    QTest::newRow("hexadecimal") << text(QStringLiteral("0x1F")) << QStringLiteral("'0x1F'");
    QTest::newRow("past 64 bits") << text(QStringLiteral("9223372036854775808"))
                                  << QStringLiteral("'9223372036854775808'");
    QTest::newRow("leading zeros") << text(QStringLiteral("0012")) << QStringLiteral("'0012'");
    // What UTF-8 cannot hold is written as the text's UTF-8 form writes it.
    QTest::newRow("lone surrogate inside") << text(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"))
                                           << QStringLiteral("'a") + QChar(0xD800) + QStringLiteral("b'");
    QTest::newRow("lone surrogate at the end") << text(QStringLiteral("a") + QChar(0xDBFF))
                                               << QStringLiteral("'a") + QChar(0xDBFF) + QStringLiteral("'");
    QTest::newRow("low surrogate first") << text(QChar(0xDC00) + QStringLiteral("x"))
                                         << QStringLiteral("'") + QChar(0xDC00) + QStringLiteral("x'");
}

// The text writes the value's literal; bound, the value is stored in every
// column with the type and the bytes that its literal stores.
void TestSqlStatement::values()
{
    QFETCH(Value, value);
    QFETCH(QString, literal);

    const SqlStatement bound = insertInto("bound", value);
    const SqlStatement literalStatement = insertInto("literal", value);
    QStringList literals;
    for (int i = 0; i < columnCount; ++i)
        literals << literal;
    QCOMPARE(literalStatement.toText(),
             QStringLiteral("INSERT INTO literal VALUES ( ") + literals.join(QStringLiteral(", ")) + QStringLiteral(" );"));

    QVERIFY2(db->exec(bound), qPrintable(db->lastError));
    QVERIFY2(db->exec(literalStatement.toText()), qPrintable(db->lastError));
    const QStringList stored = storedForm(*db, "bound");
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored, storedForm(*db, "literal"));
}

// The value lists of the record tables: ", " before every value.
void TestSqlStatement::valueLists()
{
    SqlStatement s;
    s.sql("INSERT INTO bound VALUES ( ");
    s.null();
    s.nextNumber(-3);
    s.nextText(QStringLiteral("it's"));
    s.nextLetter('w');
    s.nextText(QString());
    s.nextNumber(0);
    s.nextLetter('?');
    s.nextNumber(17);
    s.sql(" );");
    QCOMPARE(s.shape(), QByteArray("INSERT INTO bound VALUES ( ?, ?, ?, ?, ?, ?, ?, ? );"));
    QCOMPARE(s.toText(), QStringLiteral("INSERT INTO bound VALUES ( NULL, -3, 'it''s', 'w', '', 0, '?', 17 );"));
    int rowId = 0;
    QVERIFY2(db->exec(s, &rowId), qPrintable(db->lastError));
    QCOMPARE(rowId, 1);
    QVERIFY(db->exec(s.toText()));
    QCOMPARE(db->execInsert(s), 3);
    const QStringList rows = storedForm(*db, "bound");
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(1), rows.at(0));
    QCOMPARE(rows.at(2), rows.at(0));
}

// A text with a NUL character would be stored cut at it: refused before
// anything runs, as a statement text with one is.
void TestSqlStatement::refusesNul()
{
    SqlStatement s;
    s.sql("INSERT INTO bound (i, x) VALUES ( ");
    s.number(1);
    s.nextText(QStringLiteral("cut") + QChar(0) + QStringLiteral("here"));
    s.sql(" );");
    QVERIFY(!db->exec(s));
    QCOMPARE(db->lastError, JorvDB::embeddedNulText());
    QCOMPARE(db->execInsert(s), -1);
    QVERIFY(!db->exec(s.toText()));
    QCOMPARE(db->lastError, JorvDB::embeddedNulText());
    QVERIFY(storedForm(*db, "bound").isEmpty());
    QVERIFY(storedForm(*db, "literal").isEmpty());
}

// Statements one after the other, as exec() runs a text of several: the row
// ID is the insert's; a later statement that fails leaves the earlier ones'
// changes (as the text leaves them) and its message.
void TestSqlStatement::severalStatements()
{
    QVERIFY(db->exec("INSERT INTO literal (i, x) VALUES (1, 'one'); INSERT INTO literal (i, x) VALUES (2, 'two');"));
    const auto statement = [](const char* column) {
        SqlStatement s;
        s.sql("INSERT INTO bound (i, x) VALUES ( ");
        s.number(7);
        s.nextText(QStringLiteral("seven"));
        s.sql(" ); UPDATE literal SET ");
        s.sql(column);
        s.sql(" = ");
        s.text(QStringLiteral("new"));
        s.sql(" WHERE i = ");
        s.number(2);
        s.sql(";");
        return s;
    };

    int rowId = 0;
    QVERIFY2(db->exec(statement("x"), &rowId), qPrintable(db->lastError));
    QCOMPARE(rowId, 1);
    QueryResult result;
    QVERIFY(db->query("SELECT i, x FROM literal ORDER BY i;", result));
    QCOMPARE(result.rows, (QList<QStringList>{{"1", "one"}, {"2", "new"}}));

    {
        DebugLog log;
        QVERIFY(!db->exec(statement("missing"), &rowId));
        QVERIFY2(db->lastError.contains(QLatin1String("no such column")), qPrintable(db->lastError));
        QCOMPARE(log.lines().filter(QStringLiteral("SQL FAILED: 'INSERT INTO bound (i, x) VALUES ( 7, 'seven' ); "
                                                   "UPDATE literal SET missing = 'new' WHERE i = 2;'"))
                     .size(),
                 1);
    }
    QCOMPARE(db->execInsert(statement("missing")), -1);
    QCOMPARE(storedForm(*db, "bound").size(), 3);
    QVERIFY(!db->exec(statement("missing").toText()));
    QCOMPARE(storedForm(*db, "bound").size(), 4);
}

// A shape is prepared once and kept; other values run the same statement.
void TestSqlStatement::preparedOncePerShape()
{
    const int before = preparedStatements(*db);
    for (int i = 0; i < 3; ++i)
        QVERIFY(db->exec(insertInto("bound", number(i))));
    QCOMPARE(preparedStatements(*db), before + 1);
    QVERIFY(db->exec(insertInto("bound", text(QStringLiteral("x")))));
    QCOMPARE(preparedStatements(*db), before + 1);
    QVERIFY(db->exec(insertInto("literal", number(5))));
    QCOMPARE(preparedStatements(*db), before + 2);
    QCOMPARE(storedForm(*db, "bound").size(), 4);

    // The kept statements go with the file; a file opened again prepares
    // them anew.
    const QString path = db->fileName;
    db->close();
    QVERIFY(db->open(path, false));
    QCOMPARE(preparedStatements(*db), 0);
    QVERIFY(db->exec(insertInto("bound", number(9))));
    QCOMPARE(storedForm(*db, "bound").size(), 5);
}

JORV_TEST_MAIN(TestSqlStatement)

} // namespace tst_sqlstatement
#include "tst_sqlstatement.moc"
