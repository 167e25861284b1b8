// The entries file the help prints as its example, taken from the help that
// ships beside the program as a reader copies it out of the help window,
// imported into a new entries file with the sample rules that ship there
// (dated as the example's rules): through the import dialog with the
// program's editors, each saved as it opens, it is stored as printed, and
// no box refuses anything.
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "editors/sportleredit.h"
#include "editors/vereinedit.h"
#include "frame/importformat.h"
#include "frame/jorvdialog.h"
#include "import/meldeimportdialog.h"
#include "model/meldelistedb.h"
#include "testsupport.h"

#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextDocument>
#include <QtTest>
#include "testmain.h"

#include <sqlite3.h>

namespace tst_helpentriesfile {

namespace {

// The example as the help window shows it; empty when the help holds none.
QString helpExample()
{
    QFile file(QStringLiteral(OFFICE_PROGRAM_DIR "/DE/RorezarivIvezeHelp.html"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QRegularExpression pre(QStringLiteral("<pre id=\"kavo-xml-beispiel\">(.*?)</pre>"),
                                 QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pre.match(QString::fromUtf8(file.readAll()));
    if (!match.hasMatch())
        return QString();
    QTextDocument shown;
    shown.setHtml(QStringLiteral("<pre>") + match.captured(1) + QStringLiteral("</pre>"));
    return shown.toPlainText();
}

// The rows of the table as another connection reads them, in ID order, the
// named columns joined by "|".
QStringList rowsElsewhere(const QString& path, const QString& select)
{
    sqlite3* other = nullptr;
    QStringList rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(other, select.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            rows << row.join(QLatin1Char('|'));
        }
    }
    if (!stmt)
        rows << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(other));
    sqlite3_finalize(stmt);
    sqlite3_close(other);
    return rows;
}

} // namespace

class TestHelpEntriesFile : public QObject
{
    Q_OBJECT

private slots:
    void importsAsPrinted();
};

void TestHelpEntriesFile::importsAsPrinted()
{
    const QString example = helpExample();
    QVERIFY2(example.startsWith(QStringLiteral("<?xml")), qPrintable(example));
    const QString path = tempFilePath(QStringLiteral("beispiel.xml"));
    QVERIFY(writeTestFile(path, example.toUtf8()));
    QCOMPARE(detectImportFormat(QFileInfo(path)), int(ImportKavo));

    // The sample rules, dated as the example's rules.
    const QRegularExpressionMatch dated =
        QRegularExpression(QStringLiteral("<Reglement>([0-9.]+)</Reglement>")).match(example);
    QVERIFY(dated.hasMatch());
    const QString rulesPath = tempFilePath(QStringLiteral("Reglement.ldb"));
    QVERIFY(QFile::copy(QStringLiteral(OFFICE_PROGRAM_DIR "/DE/Reglement.ldb"), rulesPath));
    QVERIFY(QFile::setPermissions(rulesPath, QFile::ReadOwner | QFile::WriteOwner));
    {
        JorvDB dating;
        QVERIFY(dating.open(rulesPath, false));
        QVERIFY(dating.setVersion(dated.captured(1).toUtf8()));
    }
    ReglementDB rules;
    QVERIFY(rules.open(rulesPath, true));
    QCOMPARE(rules.version(), dated.captured(1));

    const QString file = tempFilePath(QStringLiteral("entries.ldb"));
    MeldeListeDB db;
    QVERIFY(db.open(file, false));
    JorvProps::setDB(&db);
    const ImportedClubEditor clubs =
        setImportedClubEditor(
            [](AddressDB* db, Club* club, StoredSearch<Club>* stored, const RecordAnswers* answers) -> QDialog* {
                return VereinEdit::openImported(db, club, stored, answers);
            });
    setImportedPersonEditor([](AddressDB* db, Athlete* person, StoredSearch<Athlete>* stored, QDialog* reused,
                               const RecordAnswers* answers) {
        return SportlerEdit::openImported(db, person, stored, qobject_cast<SportlerEdit*>(reused), answers);
    });
    PromptRecorder recorder;
    // A club, two persons and two score sheets open their editors.
    for (int i = 0; i < 5; ++i) {
        recorder.queueDialog([](QDialog& editor) {
            auto* record = qobject_cast<JorvDialog*>(&editor);
            return int(record && record->save() ? QDialog::Accepted : QDialog::Rejected);
        });
    }
    bool imported = false;
    {
        MeldeImportDialog dialog(true);
        imported = dialog.importChosenFile(path, ImportKavo, &db, &rules, false, false, false);
    }
    setImportedClubEditor(clubs);
    setImportedPersonEditor(nullptr);
    JorvProps::setDB(nullptr);

    QStringList boxes;
    for (const UserPrompt& prompt : qAsConst(recorder.prompts)) {
        boxes << prompt.title;
        QVERIFY2(prompt.icon != QMessageBox::Critical && prompt.icon != QMessageBox::Warning, qPrintable(prompt.text));
    }
    QVERIFY(imported);
    QCOMPARE(boxes, (QStringList{"MeldungsImport", "Kavo - Qt"}));
    QVERIFY2(recorder.prompts.first().text.contains(QStringLiteral("Frühjahrspokal")), qPrintable(recorder.prompts.first().text));
    QVERIFY2(recorder.prompts.first().text.contains(QStringLiteral("Eva Berger")), qPrintable(recorder.prompts.first().text));
    QVERIFY2(recorder.prompts.last().text.contains(QStringLiteral("<b>2 neue</b> Wertungsbögen übernommen")),
             qPrintable(recorder.prompts.last().text));
    QVERIFY(!recorder.prompts.last().text.contains(QStringLiteral("nicht übernommene")));
    QCOMPARE(recorder.dialogs.size(), 5);

    QCOMPARE(rowsElsewhere(file, QStringLiteral("SELECT Name, Verband FROM vereine ORDER BY ID;")),
             QStringList{"RV Musterstadt|BDR"});
    QCOMPARE(rowsElsewhere(file, QStringLiteral("SELECT Vorname, Nachname, m_w, Lizense, Nation FROM sportler "
                                                "ORDER BY ID;")),
             (QStringList{"Lena|Hoffmann|w|10012345678|GER", "Jonas|Weber|m|10087654321|GER"}));
    QCOMPARE(rowsElsewhere(file, QStringLiteral("SELECT WbName, m_w, AK, Diszi FROM starter ORDER BY ID;")),
             (QStringList{"Lena Hoffmann|w|7|1", "Jonas Weber|m|7|1"}));
}

JORV_TEST_MAIN(TestHelpEntriesFile)

} // namespace tst_helpentriesfile
#include "tst_helpentriesfile.moc"
