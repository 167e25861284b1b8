/*
 * Checks the icon table, the theme lookup, the icons by file format and the file dialog icons of
 * IconProvider, along with the default folder of DateiDialog. The expected values stand in fixed
 * tables here, and pictures are compared pixel by pixel after being drawn at a given size. The
 * tests share process-wide state: HOME, redirected once into the work folder, and Qt's icon theme,
 * reset before every test. A test that wants a theme writes it to disk first and then selects it,
 * so the built-in pictures must be fetched before that point.
 */
#include "frame/dateidialog.h"
#include "frame/iconprovider.h"
#include "frame/importformat.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QtTest>
#include "testmain.h"

namespace tst_iconprovider {

namespace {

// Theme name and picture size of every icon id.
struct Row
{
    // Null means the id has no theme name, so its built-in picture is expected even when a theme
    // is active.
    const char* theme;
    // Size in pixels of the one picture the icon offers; tableRows compares the whole size list,
    // so a second size would fail too.
    int width;
    int height;
};

// The position is the icon id, so entries may not be reordered: { "document-save", 22, 22 } is the
// 26th entry and stands for id 25. An entry too many does not compile, while a missing one would
// leave a row with a null name and size 0 x 0 at the end, which tableRows then reports.
const Row rows[IconCount] = {
    { "edit-cut", 32, 32 }, { "edit-copy", 32, 32 }, { "edit-paste", 32, 32 }, { "edit-undo", 32, 32 },
    { "edit-redo", 32, 32 }, { "edit-delete", 32, 32 }, { "edit-clear", 32, 32 }, { "edit-find", 32, 32 },
    { nullptr, 32, 32 }, { nullptr, 32, 32 }, { "format-text-bold", 32, 32 },
    { "format-text-italic", 32, 32 }, { "format-text-underline", 32, 32 },
    { "format-text-strikethrough", 32, 32 }, { "format-justify-left", 32, 32 },
    { "format-justify-center", 32, 32 }, { "format-justify-right", 32, 32 }, { nullptr, 21, 17 },
    { nullptr, 21, 17 }, { "document-open", 32, 32 }, { "document-new", 32, 32 },
    { "window-close", 32, 32 }, { nullptr, 32, 32 }, { nullptr, 32, 32 }, { nullptr, 64, 64 },
    { "document-save", 22, 22 }, { "document-print", 35, 34 }, { "document-print-preview", 34, 34 },
    { "system-help", 34, 34 }, { "go-home", 16, 16 }, { nullptr, 33, 34 }, { nullptr, 32, 32 },
    { nullptr, 32, 32 }, { nullptr, 64, 64 }, { "media-playback-start", 32, 32 }, { "go-down", 32, 31 },
    { "go-up", 32, 31 }, { "go-next", 32, 32 }, { "go-previous", 32, 32 }, { "zoom-in", 32, 32 },
    { "zoom-out", 32, 32 }, { nullptr, 32, 32 }, { nullptr, 32, 32 }, { "view-fullscreen", 32, 32 },
    { "input-keyboard", 128, 128 }, { "input-tablet", 128, 128 }, { nullptr, 48, 48 },
    { nullptr, 129, 92 }, { "x-office-document", 53, 52 }, { "x-office-spreadsheet", 128, 128 },
    { nullptr, 64, 64 }, { nullptr, 32, 32 }, { "video-x-generic", 32, 32 },
    { "image-x-generic", 32, 32 }, { "applications-internet", 32, 32 }, { "folder", 32, 32 },
    { nullptr, 48, 48 }, { nullptr, 48, 48 }, { nullptr, 34, 34 }, { nullptr, 57, 55 },
    { nullptr, 48, 48 }, { nullptr, 32, 32 }, { nullptr, 48, 48 }, { nullptr, 32, 32 },
    { nullptr, 32, 32 }, { nullptr, 32, 32 }, { nullptr, 32, 32 }, { nullptr, 29, 32 },
    { nullptr, 64, 64 }, { nullptr, 64, 64 }, { nullptr, 64, 63 }, { nullptr, 64, 64 },
    { nullptr, 48, 48 }, { nullptr, 48, 48 }, { nullptr, 32, 32 }, { nullptr, 38, 38 },
    { nullptr, 78, 86 }, { nullptr, 64, 64 }, { nullptr, 32, 32 }, { nullptr, 51, 32 },
    { nullptr, 32, 28 }, { nullptr, 96, 96 }, { nullptr, 64, 64 }, { nullptr, 19, 32 },
    { nullptr, 64, 44 }, { nullptr, 32, 32 }, { nullptr, 48, 48 }, { nullptr, 48, 48 },
    { nullptr, 48, 48 }, { nullptr, 48, 48 }, { nullptr, 48, 48 }, { nullptr, 48, 48 },
};

// Ids whose icon holds a second picture for the On state. All of them have a null theme name in
// the table above, so a theme does not replace their pair of pictures.
const int twoStateIds[] = { 8, 33, 56, 60, 61, 73, 85 };

// Draws the icon in Normal mode and converts the result to one fixed format, because QImage's
// comparison treats images of different formats as unequal even when their pixels match. The state
// defaults to Off, the one an unchecked button shows.
QImage imageOf(const QIcon& icon, const QSize& size, QIcon::State state = QIcon::Off)
{
    return icon.pixmap(size, QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A theme whose only picture, "document-save", is a plain 48 x 48 magenta square.
QString makeFakeTheme()
{
    // Returns the folder that contains the theme folder, since that is what Qt's theme search path
    // expects. An empty string means a step failed; the check macros of Qt Test cannot be used
    // here because they return without a value.
    const QString root = testWorkDir() + QStringLiteral("/icons");
    const QString theme = root + QStringLiteral("/faketheme");
    if (!QDir().mkpath(theme + QStringLiteral("/48x48/actions")))
        return QString();
    QFile index(theme + QStringLiteral("/index.theme"));
    if (!index.open(QIODevice::WriteOnly))
        return QString();
    index.write("[Icon Theme]\nName=faketheme\nDirectories=48x48/actions\n\n"
                "[48x48/actions]\nSize=48\nType=Fixed\n");
    // Closing writes the buffered text to disk, so the index is complete before Qt reads the
    // theme.
    index.close();
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    if (!image.save(theme + QStringLiteral("/48x48/actions/document-save.png")))
        return QString();
    return root;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot named X_data
// first to fill the rows for X, so the two names must stay in step. The class is defined in a
// source file, which is why the .moc file is included at the end.
class TestIconProvider : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void tableRows_data();
    void tableRows();
    void outsideTheTable_data();
    void outsideTheTable();
    void twoStateIcon();
    void themeIconWins();
    void formatIcons_data();
    void formatIcons();
    void defaultFolderIsCreated();
    void fileDialogFolders();
    void fileDialogFiles();

private:
    // Redirected home folder, without a slash at the end; the expected paths are built from it.
    QString home;
    // A folder that stays empty and serves as theme search path, so that no theme can be found.
    QString emptyThemes;
};

void TestIconProvider::initTestCase()
{
    // The user's folders of this test only.
    home = testWorkDir() + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(home));
    qputenv("HOME", QFile::encodeName(home));
    // With this variable unset, the user's configuration is looked up below HOME, so a setting
    // from the real environment cannot move the download folder elsewhere.
    qunsetenv("XDG_CONFIG_HOME");
    // Makes sure that Qt follows the changed HOME before a test creates or removes folders there.
    QCOMPARE(QDir::homePath(), home);
    emptyThemes = testWorkDir() + QStringLiteral("/nothemes");
    QVERIFY(QDir().mkpath(emptyThemes));
}

// Every test starts without an icon theme, whatever the machine has.
void TestIconProvider::init()
{
    // The unknown theme name alone would not be enough, as Qt can fall back to another theme found
    // in the search paths. This also runs before each data row, so the theme chosen by one row of
    // tableRows does not reach the next.
    QIcon::setThemeSearchPaths({ emptyThemes });
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
}

void TestIconProvider::tableRows_data()
{
    QTest::addColumn<int>("id");
    // The id is used as row name too, so a failure report shows which icon is wrong.
    for (int id = 0; id < IconCount; ++id)
        QTest::addRow("%d", id) << id;
}

void TestIconProvider::tableRows()
{
    QFETCH(int, id);
    const Row& row = rows[id];
    const QSize size(row.width, row.height);
    const QIcon icon = IconProvider::getIcon(id, false);
    QVERIFY(!icon.isNull());
    // Without a state argument this asks for the Off pictures, and exactly one size is expected.
    QCOMPARE(icon.availableSizes(), QList<QSize>({ size }));
    const bool twoStates = std::find(std::begin(twoStateIds), std::end(twoStateIds), id) != std::end(twoStateIds);
    // The On list holds only pictures added for that state, so it is empty for a one-picture icon
    // although such an icon can still be drawn in the On state.
    QCOMPARE(icon.availableSizes(QIcon::Normal, QIcon::On), twoStates ? QList<QSize>({ size }) : QList<QSize>());
    // A name is reported only for an icon that came from a theme, so an empty one shows that the
    // built-in picture was used.
    QVERIFY(icon.name().isEmpty());

    // A theme that has every icon name of the table: named rows take the
    // theme's icon, the others keep their own picture.
    const QString root = testWorkDir() + QStringLiteral("/alltheme");
    const QString folder = root + QStringLiteral("/all/16x16/actions");
    // Built once, when the index is absent; later data rows find it and reuse the theme.
    if (!QFile::exists(root + QStringLiteral("/all/index.theme"))) {
        QVERIFY(QDir().mkpath(folder));
        QFile index(root + QStringLiteral("/all/index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=all\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n");
        index.close();
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::cyan);
        for (const Row& r : rows) {
            if (r.theme)
                QVERIFY(image.save(folder + QLatin1Char('/') + QLatin1String(r.theme) + QStringLiteral(".png")));
        }
    }
    // Selected only after the index and the pictures are on disk, because Qt may keep what it has
    // read of a theme.
    QIcon::setThemeSearchPaths({ root });
    QIcon::setThemeName(QStringLiteral("all"));
    const QIcon themed = IconProvider::getIcon(id, false);
    // The name check is needed besides the size check: "go-home", id 29, has a built-in picture of
    // 16 x 16, the same size as the theme's, so there only the name tells the two apart.
    QCOMPARE(themed.name(), row.theme ? QString::fromLatin1(row.theme) : QString());
    QCOMPARE(themed.availableSizes(), QList<QSize>({ row.theme ? QSize(16, 16) : size }));
}

void TestIconProvider::outsideTheTable_data()
{
    QTest::addColumn<int>("id");
    // The first id after the table, whose last one is 91; the other rows cover a negative id and
    // one far beyond the end.
    QTest::newRow("92") << 92;
    QTest::newRow("-1") << -1;
    QTest::newRow("1000") << 1000;
}

void TestIconProvider::outsideTheTable()
{
    QFETCH(int, id);
    QVERIFY(IconProvider::getIcon(id, false).isNull());
    QVERIFY(IconProvider::getIcon(id, true).isNull());
}

void TestIconProvider::twoStateIcon()
{
    for (int id : twoStateIds) {
        const QIcon icon = IconProvider::getIcon(id, false);
        const QSize size = icon.availableSizes().first();
        // The ids are looped over without data rows, so the message has to carry the id.
        QVERIFY2(imageOf(icon, size, QIcon::On) != imageOf(icon, size, QIcon::Off), qPrintable(QString::number(id)));

        // With true as second argument the icon has one look for both states.
        const QIcon single = IconProvider::getIcon(id, true);
        QCOMPARE(imageOf(single, size, QIcon::On), imageOf(single, size, QIcon::Off));
        // The single picture is the on picture of the two.
        QCOMPARE(imageOf(single, size), imageOf(icon, size, QIcon::On));
    }
    // A one-picture icon looks the same in both states.
    const QIcon save = IconProvider::getIcon(IconSave, false);
    QCOMPARE(imageOf(save, QSize(22, 22), QIcon::On), imageOf(save, QSize(22, 22), QIcon::Off));
}

void TestIconProvider::themeIconWins()
{
    const QImage builtIn = imageOf(IconProvider::getIcon(IconSave, false), QSize(22, 22));
    // The centre of the built-in picture must not be magenta already, otherwise finding magenta
    // below would not prove that the theme's picture was taken.
    QVERIFY(builtIn.pixelColor(11, 11) != QColor(Qt::magenta));

    const QString root = makeFakeTheme();
    QVERIFY(!root.isEmpty());
    QIcon::setThemeSearchPaths({ root });
    QIcon::setThemeName(QStringLiteral("faketheme"));
    const QIcon themed = IconProvider::getIcon(IconSave, false);
    QCOMPARE(themed.name(), QStringLiteral("document-save"));
    QCOMPARE(themed.availableSizes(), QList<QSize>({ QSize(48, 48) }));
    QCOMPARE(imageOf(themed, QSize(48, 48)).pixelColor(24, 24), QColor(Qt::magenta));

    // A row whose theme name the theme lacks keeps its built-in picture.
    QCOMPARE(IconProvider::getIcon(IconOpen, false).availableSizes(), QList<QSize>({ QSize(32, 32) }));
    // A row without theme name never asks the theme.
    QVERIFY(IconProvider::getIcon(IconEdit, false).name().isEmpty());
}

void TestIconProvider::formatIcons_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("iconId");      // -1 none, -9 / -10 the two pictures outside the table
    QTest::addColumn<QSize>("size");
    QTest::newRow("0") << 0 << -1 << QSize();
    QTest::newRow("1") << 1 << 47 << QSize(129, 92);
    QTest::newRow("2") << 2 << 90 << QSize(48, 48);
    QTest::newRow("3") << 3 << 90 << QSize(48, 48);
    QTest::newRow("4") << 4 << 90 << QSize(48, 48);
    QTest::newRow("5") << 5 << -1 << QSize();
    QTest::newRow("6") << 6 << 51 << QSize(32, 32);
    QTest::newRow("7") << 7 << 87 << QSize(48, 48);
    QTest::newRow("8") << 8 << -1 << QSize();
    QTest::newRow("9 database") << 9 << -9 << QSize(32, 32);
    // No table row measures 56 x 70, so the size alone sets this picture apart. The 32 x 32 one of
    // format 9 shares its size with many rows and needs the pixel comparison in formatIcons.
    QTest::newRow("10 workbook") << 10 << -10 << QSize(56, 70);
    QTest::newRow("11") << 11 << 82 << QSize(64, 64);
    QTest::newRow("12") << 12 << 88 << QSize(48, 48);
    QTest::newRow("13") << 13 << 91 << QSize(48, 48);
    QTest::newRow("14") << 14 << 91 << QSize(48, 48);
    QTest::newRow("15") << 15 << -1 << QSize();
    QTest::newRow("-1") << -1 << -1 << QSize();
}

void TestIconProvider::formatIcons()
{
    QFETCH(int, format);
    QFETCH(int, iconId);
    QFETCH(QSize, size);
    const QIcon icon = IconProvider::formatIcon(format);
    // A format without an icon yields a null icon, which has no sizes or pixels to compare, so the
    // test ends here.
    if (iconId == -1) {
        QVERIFY(icon.isNull());
        return;
    }
    QCOMPARE(icon.availableSizes(), QList<QSize>({ size }));
    if (iconId >= 0) {
        // No theme is active in this test, so both sides are built-in pictures and must match
        // exactly.
        QCOMPARE(imageOf(icon, size), imageOf(IconProvider::getIcon(iconId, false), size));
    } else {
        // The two extra pictures are none of the table's.
        for (int id = 0; id < IconCount; ++id) {
            const QIcon row = IconProvider::getIcon(id, false);
            // Images of different size are unequal anyway, so only rows of the same size are worth
            // drawing. Calling first() is allowed because every id of the table has a picture.
            if (row.availableSizes().first() == size)
                QVERIFY(imageOf(row, size) != imageOf(icon, size));
        }
    }
}

void TestIconProvider::defaultFolderIsCreated()
{
    const QString folder = home + QStringLiteral("/Kunstrad");
    // Also succeeds when the folder does not exist, so the test does not depend on what ran before
    // it.
    QVERIFY(QDir(folder).removeRecursively());
    QCOMPARE(DateiDialog::defaultFolder(), folder + QLatin1Char('/'));
    QVERIFY(QFileInfo(folder).isDir());

    // Missing parents are created too.
    const QString otherHome = testWorkDir() + QStringLiteral("/new/home");
    qputenv("HOME", QFile::encodeName(otherHome));
    // The second call must follow the new HOME, so the folder may not be remembered from the first
    // call.
    const QString other = DateiDialog::defaultFolder();
    // HOME is restored before the checks, since a failing check leaves the function at once and
    // later tests would run with the wrong home folder.
    qputenv("HOME", QFile::encodeName(home));
    QCOMPARE(other, otherHome + QStringLiteral("/Kunstrad/"));
    QVERIFY(QFileInfo(otherHome + QStringLiteral("/Kunstrad")).isDir());
}

void TestIconProvider::fileDialogFolders()
{
    IconProvider provider;
    QFileIconProvider platform;
    // Reference pictures, fetched while no theme is active.
    const QImage importImage = imageOf(IconProvider::getIcon(IconImport, false), QSize(32, 32));
    const QImage internetImage = imageOf(IconProvider::getIcon(IconInternet, false), QSize(32, 32));

    // The default data folder, in its own and in another letter case.
    DateiDialog::defaultFolder();
    const QString upper = home + QStringLiteral("/KUNSTRAD");
    QVERIFY(QDir().mkpath(upper));
    for (const QString& path : { home + QStringLiteral("/Kunstrad"), upper })
        QCOMPARE(imageOf(provider.icon(QFileInfo(path)), QSize(32, 32)), importImage);

    // The download folder, compared exactly.
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Stops the test before it creates anything if the download folder lies outside the redirected
    // home.
    QVERIFY(downloads.startsWith(home));
    QVERIFY(QDir().mkpath(downloads));
    QCOMPARE(imageOf(provider.icon(QFileInfo(downloads)), QSize(32, 32)), internetImage);
    const QString downloadsUpper = downloads.toUpper();
    QVERIFY(QDir().mkpath(downloadsUpper));
    QVERIFY(imageOf(provider.icon(QFileInfo(downloadsUpper)), QSize(32, 32)) != internetImage);

    // The root folder is the computer; any other folder the platform's folder.
    QCOMPARE(imageOf(provider.icon(QFileInfo(QDir::rootPath())), QSize(32, 32)),
             imageOf(platform.icon(QFileIconProvider::Computer), QSize(32, 32)));
    const QString plain = home + QStringLiteral("/plain");
    // The folder has to exist, because QFileInfo reports a missing path as no folder.
    QVERIFY(QDir().mkpath(plain));
    QCOMPARE(imageOf(provider.icon(QFileInfo(plain)), QSize(32, 32)),
             imageOf(platform.icon(QFileInfo(plain)), QSize(32, 32)));
    // A request by icon type instead of by path must give the platform's icon as well.
    QCOMPARE(imageOf(provider.icon(QFileIconProvider::Folder), QSize(16, 16)),
             imageOf(platform.icon(QFileIconProvider::Folder), QSize(16, 16)));
}

void TestIconProvider::fileDialogFiles()
{
    IconProvider provider;
    QFileIconProvider platform;
    const QString pdf = tempFilePath(QStringLiteral("list.pdf"));
    const QString text = tempFilePath(QStringLiteral("notes.txt"));
    const QString entries = tempFilePath(QStringLiteral("entries.xml"));
    for (const QString& path : { pdf, text, entries }) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The PDF holds only the letter x, so its icon has to come from the file name and not from
        // the content. Each file is closed at the end of its loop pass, so the text is on disk
        // before the provider looks at it.
        file.write(path == entries ? "<Meldung/>" : "x");
    }
    QCOMPARE(imageOf(provider.icon(QFileInfo(pdf)), QSize(32, 32)),
             imageOf(IconProvider::getIcon(IconPdf, false), QSize(32, 32)));
    QCOMPARE(imageOf(provider.icon(QFileInfo(entries)), QSize(48, 48)),
             imageOf(IconProvider::getIcon(IconKavo, false), QSize(48, 48)));
    // A file type without a picture of its own gets the same icon as from the platform.
    QCOMPARE(imageOf(provider.icon(QFileInfo(text)), QSize(32, 32)),
             imageOf(platform.icon(QFileInfo(text)), QSize(32, 32)));
}

JORV_TEST_MAIN(TestIconProvider)

} // namespace tst_iconprovider
#include "tst_iconprovider.moc"
