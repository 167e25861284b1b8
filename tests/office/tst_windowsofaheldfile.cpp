// The office's windows and dialogs opened while another program holds the
// competition file, each with its settings stored apart from the defaults:
// what each tells and shows at the size it opens with, that nothing is
// decided or stored from a default meanwhile, and that each shows what is
// stored once the file is free. A window opened on a free file shows it at
// once. No setting is read outside a read of the file.
#include "adminbed.h"
#include "core/jorvprops.h"
#include "frame/directoryinput.h"
#include "lockholder.h"
#include "office/duvuvdbadmin.h"
#include "office/duvuvemail.h"
#include "office/duvuvurkundenexport.h"
#include "office/duvuvwettkampfedit.h"
#include "office/vorbereitungfenster.h"
#include "running/duvuvsettings.h"
#include "running/officeservices.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QtTest>
#include "testmain.h"

#include <functional>
#include <memory>

namespace tst_windowsofaheldfile {

using Settings = QMap<QString, QString>;
// Opens the window on the bed's file.
using Open = std::function<QWidget*(AdminBed& bed)>;
// What the window shows of the stored settings, and what it offers.
using Shown = std::function<QString(QWidget* window)>;

} // namespace tst_windowsofaheldfile

// The macro has to stand at global scope, which is why the namespace closes above and opens again
// below. Without it neither function type could travel through a QVariant, and so not through a
// test column. Settings needs no such line, since Qt registers a QMap of registered types by
// itself.
Q_DECLARE_METATYPE(tst_windowsofaheldfile::Open)
Q_DECLARE_METATYPE(tst_windowsofaheldfile::Shown)

namespace tst_windowsofaheldfile {

namespace {

// Compared as a whole string, line breaks included, so any change to the wording in the windows
// has to be made here too.
const QString settingsNotice = QStringLiteral("Die Einstellungen können gerade nicht gelesen werden: Die Datei wird "
                                              "gerade von einem anderen Programm benutzt.\nSie werden wieder "
                                              "gelesen, sobald die Datei frei ist.");
const QString competitionNotice = QStringLiteral("Der Wettkampf kann gerade nicht gelesen werden: Die Datei wird "
                                                 "gerade von einem anderen Programm benutzt.\nEr wird wieder "
                                                 "gelesen, sobald die Datei frei ist.");

// The one source of this path: init() creates it, the stored settings name it and the certificates
// row compares with it.
QString folder()
{
    return testWorkDir() + QStringLiteral("/urkunden");
}

// Searches the whole tree below the window. The result is null when no child has both this type
// and this object name, and the callers use it at once, so the names must match those set in the
// windows.
template <typename T>
T* child(QWidget* window, const char* name)
{
    return window->findChild<T*>(QLatin1String(name));
}

// For boxes found by their label rather than by object name; the first match wins.
QCheckBox* boxWithText(QWidget* window, const QString& text)
{
    for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
        if (box->text() == text)
            return box;
    }
    return nullptr;
}

// The notices the window shows, each whole in the window as it opened.
QStringList shownNotices(QWidget* window)
{
    QStringList texts;
    for (QLabel* notice : window->findChildren<QLabel*>(QStringLiteral("readNotice"))) {
        // A child counts as visible only once its window is shown, so this list stays empty before
        // show().
        if (!notice->isVisible())
            continue;
        // The label's rectangle in the window's coordinates. A notice that is cut off at an edge
        // fails the test below and is left out, as if it were not shown.
        const QRect inWindow(notice->mapTo(window, QPoint()), notice->size());
        if (window->rect().contains(inWindow))
            texts << notice->text();
    }
    return texts;
}

} // namespace

class TestWindowsOfAHeldFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowsOfAHeldFile_data();
    void windowsOfAHeldFile();

private:
    // Built anew for each data row, so what one row stores never reaches the next.
    std::unique_ptr<AdminBed> bed;
    OfficeServices saved;
};

void TestWindowsOfAHeldFile::init()
{
    bed = std::make_unique<AdminBed>();
    QVERIFY(bed->ok);
    QVERIFY(QDir().mkpath(folder()));
    // Copied before the entry below is replaced, so that cleanup() can put the real services back.
    saved = officeServices();
    // The competition data dialog a new office opens by itself, recorded.
    officeServices().wettkampfEdit = [](QWidget* parent, RorezarivIvezeDB*, ReglementDB*, bool) -> QDialog* {
        // The title is what the test counts these dialogs by; the two must stay the same.
        auto* dialog = new QDialog(parent);
        dialog->setWindowTitle(QStringLiteral("Wettkampf"));
        return dialog;
    };
}

void TestWindowsOfAHeldFile::cleanup()
{
    officeServices() = saved;
    bed.reset();
}

void TestWindowsOfAHeldFile::windowsOfAHeldFile_data()
{
    // Names and types here must match the QFETCH lines of the test, and the order must match the
    // values streamed in at the end of this function.
    QTest::addColumn<Settings>("stored");
    QTest::addColumn<Open>("open");
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("heldShows");
    QTest::addColumn<QString>("freeShows");
    QTest::addColumn<bool>("held");

    const Open wettkampf = [](AdminBed& bed) -> QWidget* {
        // Without a parent, so the test owns the window and deletes it.
        return new DuvuvWettkampfEdit(nullptr, &bed.office.db, &bed.rules, false);
    };
    const Shown wettkampfShows = [](QWidget* w) {
        // A bool passed to arg() comes out as 1 or 0, so a filled, enabled dialog reads "areas 3,
        // manual 1, OK 1, cancel 1". While nothing is read the box has no text, which leaves
        // "areas , manual 0".
        return QStringLiteral("areas %1, manual %2, OK %3, cancel %4")
            .arg(child<QComboBox>(w, "areaBox")->currentText())
            .arg(child<QCheckBox>(w, "handwertungBox")->isChecked())
            .arg(child<QPushButton>(w, "okButton")->isEnabled())
            .arg(child<QPushButton>(w, "cancelButton")->isEnabled());
    };
    const Open admin = [](AdminBed& bed) -> QWidget* {
        return new DuvuvDBAdmin(nullptr, &bed.office.db, &bed.rules, false);
    };
    const Shown adminShows = [](QWidget* w) {
        QCheckBox* manual = boxWithText(w, QStringLiteral("Handwertung"));
        return QStringLiteral("manual %1, enabled %2").arg(manual->isChecked()).arg(manual->isEnabled());
    };
    const Open email = [](AdminBed& bed) -> QWidget* {
        return new DuvuvEmail(nullptr, &bed.office.db, &bed.rules, true);
    };
    // Sections count from 0, so this is the third line of the mail text; with fewer lines it is
    // empty, which is what the held row expects.
    const Shown emailShows = [](QWidget* w) { return w->findChild<QTextEdit*>()->toPlainText().section('\n', 2, 2); };
    const Open certificates = [](AdminBed& bed) -> QWidget* {
        return new DuvuvUrkundenExport(nullptr, &bed.office.db, &bed.rules);
    };
    const Shown certificatesShow = [](QWidget* w) {
        // The stored folder is written as the word "stored", which keeps the expected text free of
        // the machine's work directory. Any other path appears as it is, so a mismatch shows in
        // the failure.
        return QStringLiteral("folder '%1', 2er %2, export %3")
            .arg(w->findChild<DirectoryInput*>()->text() == folder() ? QStringLiteral("stored")
                                                                      : w->findChild<DirectoryInput*>()->text())
            .arg(boxWithText(w, QStringLiteral("Sonderbehandlung 2er Geschwister"))->isChecked())
            .arg(child<QPushButton>(w, "exportButton")->isEnabled());
    };
    const Open preparation = [](AdminBed& bed) -> QWidget* {
        return new VorbereitungFenster(nullptr, &bed.office.db, &bed.rules);
    };
    const Shown preparationShows = [](QWidget* w) {
        return QStringLiteral("email %1").arg(child<QPushButton>(w, "email")->isEnabled());
    };
    // The 2er box reads 0 both held and free, so the certificates row tells the two states apart
    // by the folder and the export button.
    const Settings settings{{"DuvuvAreaCount", "3"}, {"DuvuvIsHandwertung", "1"}, {"UrkundenPath", folder()},
                            {"UrkundenForce2er", "0"}};
    // The test recognises a new office by this key being present, not by its value. Its row
    // expects "email 0" in both states, so there the notice and the count of competition dialogs
    // carry the check.
    const Settings noCompetition{{"DuvuvCurrentWettkampf", ""}};

    const struct
    {
        const char* window;
        Settings stored;
        Open open;
        Shown shown;
        QString notice;
        const char* heldShows;
        const char* freeShows;
    } rows[] = {
        {"Wettkampf", settings, wettkampf, wettkampfShows, settingsNotice, "areas , manual 0, OK 0, cancel 0",
         "areas 3, manual 1, OK 1, cancel 1"},
        {"Starter bearbeiten", settings, admin, adminShows, settingsNotice, "manual 0, enabled 0",
         "manual 1, enabled 1"},
        {"Email versenden", settings, email, emailShows, settingsNotice, "", "im Anhang findet ihr die Starterliste für Pokal"},
        {"Urkunden Export", settings, certificates, certificatesShow, settingsNotice, "folder '', 2er 0, export 0",
         "folder 'stored', 2er 0, export 1"},
        {"Wettkampf Vorbereitung, a start list", settings, preparation, preparationShows, competitionNotice, "email 0",
         "email 1"},
        {"Wettkampf Vorbereitung, no competition", noCompetition, preparation, preparationShows, competitionNotice,
         "email 0", "email 0"},
    };
    for (const auto& row : rows) {
        // Each of the six rows runs twice, giving twelve tests; the free run shows that the
        // expected end state does not depend on the lock.
        for (const bool held : {false, true}) {
            QTest::addRow("%s, %s", row.window, held ? "another program holds the file" : "file free")
                << row.stored << row.open << row.shown << row.notice << QString::fromUtf8(row.heldShows)
                << QString::fromUtf8(row.freeShows) << held;
        }
    }
}

void TestWindowsOfAHeldFile::windowsOfAHeldFile()
{
    QFETCH(Settings, stored);
    QFETCH(Open, open);
    QFETCH(Shown, shown);
    QFETCH(QString, notice);
    QFETCH(QString, heldShows);
    QFETCH(QString, freeShows);
    QFETCH(bool, held);

    // Stored before the lock is taken, since the file must be writable here. An empty value is
    // passed on as a null string.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        QVERIFY(JorvProps::setString(it.key().toLatin1().constData(), it.value().isEmpty() ? nullptr : it.value()));
    const int sheet = bed->sheet(QStringLiteral("Anna Adler"));
    bed->office.start(sheet, 101);
    const bool newOffice = stored.contains(QStringLiteral("DuvuvCurrentWettkampf"));
    // Taken after the test's own writes and before the lock, so any later difference comes from
    // the window.
    const QStringList before = freshView(bed->office.db.fileName);

    // Both recorders start before the window is built, so that what its constructor asks or logs
    // is caught as well.
    PromptRecorder prompts;
    DebugLog log;
    // Null in the free rows. The lock must be held before the window opens, or its first read
    // would succeed.
    auto other = held ? std::make_unique<LockHolder>(bed->office.db.fileName, LockHolder::Exclusive) : nullptr;
    QVERIFY(!other || other->took());
    const std::unique_ptr<QWidget> window(open(*bed));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Counts afresh at each call, which lets QTRY_COMPARE below poll it.
    const auto competitionAsked = [&prompts] {
        int asked = 0;
        for (const RecordedDialog& dialog : qAsConst(prompts.dialogs))
            asked += dialog.title == QLatin1String("Wettkampf") ? 1 : 0;
        return asked;
    };
    if (held) {
        // Compared once, without waiting: the window must already show this when it appears.
        QCOMPARE(shown(window.get()), heldShows);
        QVERIFY2(shownNotices(window.get()).contains(notice), qPrintable(shownNotices(window.get()).join('|')));
        // Nothing asked meanwhile; nothing decided without the notice.
        QCOMPARE(competitionAsked(), 0);
        QVERIFY(prompts.prompts.isEmpty());
        other->release();
        // Polls while events run, giving the window time to notice the free file and read again
        // without any action by the user.
        QTRY_COMPARE(shown(window.get()), freeShows);
        QTRY_VERIFY(!shownNotices(window.get()).contains(notice));
    }
    // For a free file this is the first look at the window and allows no delay.
    QCOMPARE(shown(window.get()), freeShows);
    QVERIFY(!shownNotices(window.get()).contains(notice));
    // Polled because the dialog may open only after the window is up. Just the row without a
    // competition expects one, and after a lock it may come only once the file is free.
    QTRY_COMPARE(competitionAsked(), newOffice ? 1 : 0);
    QVERIFY(prompts.prompts.isEmpty());
    QCOMPARE(freshView(bed->office.db.fileName), before);
    // (The decimal boxes take their mark as they draw: their rule has tests
    // of its own.)
    const QStringList unread =
        log.lines(QtWarningMsg)
            .filter(QStringLiteral("not read outside a read"))
            .filter(QRegularExpression(QStringLiteral("^(?!.*setting DEZIMALSEPARATION)")));
    // Names at most the first three settings read outside a read, to keep the failure message
    // short.
    QVERIFY2(unread.isEmpty(), qPrintable(unread.mid(0, 3).join(QLatin1Char('\n'))));
}

JORV_TEST_MAIN(TestWindowsOfAHeldFile)

} // namespace tst_windowsofaheldfile
#include "tst_windowsofaheldfile.moc"
