/*
 * Tests the UCI-ID value, the validator for its input field and the file copy declared with them.
 * The ID and validator tests run over tables of rows: a _data slot fills the columns, and the slot
 * of the same name fetches one row at a time. The copy tests work on real files and check, besides
 * the result, that a failed copy leaves the old target's bytes and no extra file beside it.
 * Helpers write and read whole files so that contents can be compared byte for byte.
 */
#include "core/uciid.h"
#include "testsupport.h"

#include <QDir>
#include <QLineEdit>
#include <QtTest>
#include "testmain.h"

#include <cerrno>

namespace tst_uciid {

namespace {

// Opening for writing only truncates an existing file, so nothing of longer former content
// remains. A write that takes fewer bytes than given counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened yields a marker instead of an empty array, so it cannot pass for an
// empty file and shows up in the failed comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestUciId : public QObject
{
    Q_OBJECT
private slots:
    void isValid_data();
    void isValid();
    void setTextRemovesBlanks_data();
    void setTextRemovesBlanks();
    void validate_data();
    void validate();
    void validatorColoursField();
    void nationOfLicence_data();
    void nationOfLicence();
    void copyFileCopies();
    void copyFileOntoItself();
    void copyFileFailures();
    void copyFileErrorText_data();
    void copyFileErrorText();
};

void TestUciId::isValid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("eleven digits") << "10012345678" << true;
    QTest::newRow("ten digits") << "1001234567" << false;
    QTest::newRow("twelve digits") << "100123456789" << false;
    QTest::newRow("blank inside") << "123 456 789 01" << false;
    QTest::newRow("old licence") << "GER12345678" << false;
    QTest::newRow("letter at end") << "1001234567a" << false;
    QTest::newRow("empty") << "" << false;
    // Eleven Arabic-Indic digits, so the length is right and only the script can be the reason for
    // refusal. A check with QChar::isDigit() would accept them.
    QTest::newRow("digits of another script") << QStringLiteral("\u0661\u0660\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668") << false;
}

void TestUciId::isValid()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    UciId id;
    id = text;                  // as read from the database: unchanged
    QCOMPARE(id.text, text);
    QCOMPARE(id.isValid(), valid);
}

void TestUciId::setTextRemovesBlanks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("valid");
    QTest::newRow("groups") << "123 456 789 01" << "12345678901" << true;
    QTest::newRow("outer blanks") << "  12345678901\t" << "12345678901" << true;
    QTest::newRow("line break") << "123456\n78901" << "12345678901" << true;
    // Cleaning and judging are separate: the blanks go, the ten remaining digits are stored as
    // they are, and only isValid() refuses them.
    QTest::newRow("too short") << "123 456 789 0" << "1234567890" << false;
}

void TestUciId::setTextRemovesBlanks()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, valid);
    UciId id;
    id.setText(typed);
    QCOMPARE(id.text, stored);
    QCOMPARE(id.isValid(), valid);
}

void TestUciId::validate_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("state");
    QTest::newRow("eleven digits") << "12345678901" << int(QValidator::Acceptable);
    QTest::newRow("three digits") << "123" << int(QValidator::Intermediate);
    // Only an empty input or a first character that is no digit is Invalid. With a digit in front,
    // a wrong character later or a digit too many is still Intermediate.
    QTest::newRow("digits then letter") << "12a" << int(QValidator::Intermediate);
    QTest::newRow("twelve digits") << "123456789012" << int(QValidator::Intermediate);
    QTest::newRow("empty") << "" << int(QValidator::Invalid);
    QTest::newRow("letter first") << "a12" << int(QValidator::Invalid);
    // Unlike UciId::setText(), the validator does not remove blanks: the eleven digits behind this
    // one do not help.
    QTest::newRow("blank first") << " 12345678901" << int(QValidator::Invalid);
}

void TestUciId::validate()
{
    QFETCH(QString, input);
    QFETCH(int, state);
    UCIValidator validator(nullptr);
    // validate() takes the cursor position by reference and must leave it alone, even for the
    // empty row, where 2 lies past the end.
    int pos = 2;
    QCOMPARE(int(validator.validate(input, pos)), state);
    QCOMPARE(pos, 2);
}

void TestUciId::validatorColoursField()
{
    // The base colour is set to green beforehand so that the test can see the whole palette being
    // replaced, not just the text colour. The validator finds the field through its parent, which
    // also deletes it.
    QLineEdit edit;
    QPalette own = edit.palette();
    own.setColor(QPalette::Base, Qt::green);
    edit.setPalette(own);
    UCIValidator* validator = new UCIValidator(&edit);
    const QColor red(QStringLiteral("red"));
    const QColor normal = QPalette().color(QPalette::Text);
    // With red as the default text colour, the comparisons below could not tell a marked field
    // from a normal one.
    QVERIFY(normal != red);

    QString input;
    int pos = 0;
    QCOMPARE(validator->validate(input, pos), QValidator::Invalid);
    // A palette keeps its colours per group, so each is checked. Were one missed, the mark would
    // vanish when the window loses focus or the field is disabled.
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        QCOMPARE(edit.palette().color(group, QPalette::Text), red);
    // A fresh default palette: the field's former colours are gone.
    QCOMPARE(edit.palette().color(QPalette::Base), QPalette().color(QPalette::Base));

    input = QStringLiteral("1234");
    QCOMPARE(validator->validate(input, pos), QValidator::Intermediate);
    QCOMPARE(edit.palette().color(QPalette::Text), red);

    input = QStringLiteral("12345678901");
    QCOMPARE(validator->validate(input, pos), QValidator::Acceptable);
    QCOMPARE(edit.palette().color(QPalette::Text), normal);
}

void TestUciId::nationOfLicence_data()
{
    QTest::addColumn<QString>("licence");
    QTest::addColumn<QString>("nation");
    QTest::newRow("old licence") << "GER12345678" << "GER";
    // The nation is the three capitals in front of exactly eight digits. Any other form gives an
    // empty string: small letters, seven or nine digits, or a UCI-ID of digits alone.
    QTest::newRow("small letters") << "ger12345678" << "";
    QTest::newRow("seven digits") << "GER1234567" << "";
    QTest::newRow("nine digits") << "GER123456789" << "";
    QTest::newRow("UCI-ID") << "12345678901" << "";
    QTest::newRow("empty") << "" << "";
}

void TestUciId::nationOfLicence()
{
    QFETCH(QString, licence);
    QFETCH(QString, nation);
    QCOMPARE(UCIValidator::nationOfLicence(licence), nation);
}

void TestUciId::copyFileCopies()
{
    const QString source = tempFilePath(QStringLiteral("source.ldb"));
    const QString target = tempFilePath(QStringLiteral("target.ldb"));
    QVERIFY(writeFile(source, "new data"));

    QVERIFY(copyFile(source, target));
    QCOMPARE(readFile(target), QByteArray("new data"));

    // An existing target is replaced.
    QVERIFY(writeFile(source, "newer data, longer"));
    QVERIFY(copyFile(source, target));
    QCOMPARE(readFile(target), QByteArray("newer data, longer"));
    QCOMPARE(readFile(source), QByteArray("newer data, longer"));
}

void TestUciId::copyFileOntoItself()
{
    QDir work(testWorkDir());
    // The inner folder serves only as the current directory from which the relative paths below
    // start.
    QVERIFY(work.mkpath(QStringLiteral("same/sub")));
    const QString file = testWorkDir() + QStringLiteral("/same/file.ldb");
    QVERIFY(writeFile(file, "keep me"));

    QVERIFY(copyFile(file, file));
    QCOMPARE(readFile(file), QByteArray("keep me"));

    // The same file through another, relative path.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(testWorkDir() + QStringLiteral("/same/sub")));
    // From same/sub both paths lead to same/file.ldb, though their texts differ, so comparing the
    // strings would not reveal that source and target are one file.
    const bool copied = copyFile(QStringLiteral("../file.ldb"), QStringLiteral("./../sub/../file.ldb"));
    // The current directory belongs to the whole process. It is put back before the result is
    // checked, because a failing QVERIFY returns at once and would leave it changed for later
    // tests.
    QDir::setCurrent(before);
    QVERIFY(copied);
    QCOMPARE(readFile(file), QByteArray("keep me"));
    QCOMPARE(QDir(testWorkDir() + QStringLiteral("/same")).entryList(QDir::Files),
             QStringList({ "file.ldb" }));
}

void TestUciId::copyFileFailures()
{
    const QString target = tempFilePath(QStringLiteral("backup.ldb"));
    QVERIFY(writeFile(target, "old backup"));

    // A missing source fails even though the target exists.
    QVERIFY(!copyFile(tempFilePath(QStringLiteral("missing.ldb")), target));
    QCOMPARE(readFile(target), QByteArray("old backup"));

    // A source that cannot be copied leaves the target as it was.
    const QString folder = tempFilePath(QStringLiteral("folder"));
    // A folder exists but has no bytes to copy, so this failure differs from the missing source
    // above.
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(!copyFile(folder, target));
    QCOMPARE(readFile(target), QByteArray("old backup"));
    // The pattern also catches a leftover whose name starts with the target's. Only backup.ldb
    // itself may match.
    QCOMPARE(QFileInfo(target).dir().entryList({ QStringLiteral("backup*") }, QDir::Files).size(), 1);
}

void TestUciId::copyFileErrorText_data()
{
    QTest::addColumn<int>("failure");   // 0 missing source, 1 target folder missing, 2 write fails
    QTest::addColumn<int>("errorCode");
    QTest::newRow("missing source") << 0 << ENOENT;
    QTest::newRow("missing target folder") << 1 << ENOENT;
    QTest::newRow("write fails") << 2 << EFBIG;
}

void TestUciId::copyFileErrorText()
{
    QFETCH(int, failure);
    QFETCH(int, errorCode);
    const QString source = tempFilePath(QStringLiteral("large.ldb"));
    // The source is written before the size limit applies. Row 0 skips this and so has no source
    // to copy.
    if (failure != 0)
        QVERIFY(writeFile(source, QByteArray(300000, 'n')));
    // Row 1 aims into a folder that is never created, so opening the target fails with ENOENT.
    const QString target = failure == 1 ? tempFilePath(QStringLiteral("gone")) + QStringLiteral("/copy.ldb")
                                        : tempFilePath(QStringLiteral("copy.ldb"));
    if (failure != 1)
        QVERIFY(writeFile(target, "old copy"));

    QString error;
    bool copied = true;
    {
        // The limit is below the 300000 bytes of the source, so in row 2 the copy starts and
        // breaks off with EFBIG. The block ends the limit before the results are examined.
        FileSizeLimit limit(100000);
        QVERIFY(limit.active);
        copied = copyFile(source, target, &error);
    }
    QVERIFY(!copied);
    // Both sides take the system's message for the code, so the comparison holds in whatever
    // language the system words it.
    QCOMPARE(error, qt_error_string(errorCode));
    if (failure != 1) {
        QCOMPARE(readFile(target), QByteArray("old copy"));
        QCOMPARE(QFileInfo(target).dir().entryList({ QFileInfo(target).fileName() + QLatin1Char('*') }, QDir::Files).size(),
                 1);
    }
}

JORV_TEST_MAIN(TestUciId)

} // namespace tst_uciid
#include "tst_uciid.moc"
