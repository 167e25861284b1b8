// The page "Print": what building shows and writes on an empty and on a
// filled store, the banner width and the height box, the content mask with
// its greyed labels, the height in pixels at the screen's resolution, the
// logos stored as Base64 PNG (a large banner whole) and a logo that cannot
// be stored; the page opened while another program holds the file. Runs at
// 96 dots per inch.
#include "core/jorvprops.h"
#include "frame/logoinput.h"
#include "lockholder.h"
#include "office/duvuvoptionenprint.h"
#include "optionsfixture.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

using Settings = QMap<QString, QString>;

namespace {

// Looks a widget up by type and object name through the whole page, so a test depends on both. T
// may be a base class: the tests ask for plain QWidget when they only need the enabled state of a
// container. The warning names the missing widget, since callers use the pointer straight away.
template <typename T>
T* child(DuvuvOptionenPrint& page, const char* name)
{
    T* widget = page.findChild<T*>(QLatin1String(name));
    if (!widget)
        qWarning("no %s", name);
    return widget;
}

// The label beside a content box.
QLabel* contentLabel(DuvuvOptionenPrint& page, const char* box)
{
    // The label has no object name to search for, so it is reached through the layout: find the
    // row holding the check box, then take the widget in the field column of that row. This relies
    // on the page's first QFormLayout being the one with the content boxes, and on the field item
    // being a QLabel.
    QWidget* check = child<QCheckBox>(page, box);
    QFormLayout* form = page.findChild<QFormLayout*>();
    int row = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(check, &row, &role);
    return qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::FieldRole)->widget());
}

// Paints a test logo whose three colour channels vary differently over x and y, so a shifted,
// cropped or rescaled copy would not compare equal pixel by pixel. The modulus keeps each channel
// within 0 to 255.
QPixmap picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
    return QPixmap::fromImage(image);
}

} // namespace

// Each test seeds the store, builds a page on the same database, acts on a widget and compares the
// raw stored strings. The place of trace() matters, because writtenKeys() reports the writes that
// follow it: called before the page is built it also catches what building writes, called
// afterwards it leaves only what the action wrote.
class TestDuvuvOptionenPrint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyStore();
    void storedChoicesShown();
    void bannerWidth_data();
    void bannerWidth();
    void layoutChoice();
    void contentMask_data();
    void contentMask();
    void heightInPixels_data();
    void heightInPixels();
    void tallStoredHeight();
    void logoStored_data();
    void logoStored();
    void logoNotStored();
    void heldAtOpening_data();
    void heldAtOpening();

private:
    // Owns the database that pages use through a raw pointer. The pages are locals of the test
    // functions, so they are gone before cleanup() destroys the store.
    std::unique_ptr<OptionsStore> store;
};

// Runs before every data row as well as every plain test, so each row starts with its own store
// and no choice carries over from the row before.
void TestDuvuvOptionenPrint::init()
{
    store.reset(new OptionsStore);
    QVERIFY(store->open());
}

void TestDuvuvOptionenPrint::cleanup()
{
    store.reset();
}

void TestDuvuvOptionenPrint::emptyStore()
{
    store->trace();
    DuvuvOptionenPrint page(nullptr, &store->office.db);

    QCOMPARE(DuvuvOptionenPrint::dotsPerCm, 96 / 2.54);
    QVERIFY(child<QRadioButton>(page, "layoutLogos")->isChecked());
    QVERIFY(child<QWidget>(page, "logosWidget")->isEnabled());
    QVERIFY(!child<QWidget>(page, "bannerWidget")->isEnabled());
    for (const char* box : {"contentTitle", "contentCompetition", "contentPlace"}) {
        QVERIFY(child<QCheckBox>(page, box)->isChecked());
        // The logos layout is the default, so bannerWidget is disabled and isEnabled() would be
        // false for everything inside it. isEnabledTo() leaves the container's state out and asks
        // only whether the label itself was greyed.
        QVERIFY(contentLabel(page, box)->isEnabledTo(child<QWidget>(page, "bannerWidget")));
    }
    QVERIFY(child<QRadioButton>(page, "limitedHeight")->isChecked());
    QVERIFY(child<QSpinBox>(page, "maxHeight")->isEnabledTo(child<QWidget>(page, "bannerWidget")));
    QCOMPARE(child<QSpinBox>(page, "maxHeight")->value(), 17);

    // Reading the missing logos stores them (empty: no logo files here).
    QCOMPARE(store->writtenKeys(), QStringList({"HEADER_LOGO_0", "HEADER_LOGO_1", "HEADER_LOGO_2", "BANNER_LAYOUT",
                                                "HEADER_LAYOUT", "HEADER_CONTENT"}));
    const Settings stored = store->stored();
    QCOMPARE(stored.value("HEADER_LAYOUT"), QStringLiteral("0"));
    // 7 is all three content bits together: 1 for the title, 2 for the competition, 4 for date and
    // place.
    QCOMPARE(stored.value("HEADER_CONTENT"), QStringLiteral("7"));
    QCOMPARE(stored.value("BANNER_LAYOUT"), QStringLiteral("1"));
    QVERIFY(!stored.contains("HEADER_MAX_HEIGHT"));
    QCOMPARE(stored.value("HEADER_LOGO_0"), QString());
}

void TestDuvuvOptionenPrint::storedChoicesShown()
{
    // Every value differs from the default, so a choice that was not read would show. Mask 5 is 4
    // + 1, which leaves out the competition. 113 pixels at 96 dots per inch are 113 / 96 * 25.4 =
    // 29.9 mm, shown as 30.
    store->store({{"HEADER_LAYOUT", "1"}, {"HEADER_CONTENT", "5"}, {"BANNER_LAYOUT", "0"},
                  {"HEADER_MAX_HEIGHT", "113"}});
    DuvuvOptionenPrint page(nullptr, &store->office.db);
    // The first page has already filled in the missing logos, so the trace starts after it and
    // sees only what building the second page writes.
    store->trace();
    DuvuvOptionenPrint again(nullptr, &store->office.db);

    QVERIFY(child<QRadioButton>(page, "layoutBanner")->isChecked());
    QVERIFY(!child<QWidget>(page, "logosWidget")->isEnabled());
    QVERIFY(child<QWidget>(page, "bannerWidget")->isEnabled());
    QVERIFY(child<QRadioButton>(page, "fullWidth")->isChecked());
    QVERIFY(!child<QSpinBox>(page, "maxHeight")->isEnabled());
    QCOMPARE(child<QSpinBox>(page, "maxHeight")->value(), 30);
    QVERIFY(child<QCheckBox>(page, "contentTitle")->isChecked());
    QVERIFY(!child<QCheckBox>(page, "contentCompetition")->isChecked());
    QVERIFY(!contentLabel(page, "contentCompetition")->isEnabled());
    QVERIFY(child<QCheckBox>(page, "contentPlace")->isChecked());
    // A second build writes the same three values again, nothing else.
    QCOMPARE(store->writtenKeys(), QStringList({"BANNER_LAYOUT", "HEADER_LAYOUT", "HEADER_CONTENT"}));
    QCOMPARE(store->stored().value("HEADER_CONTENT"), QStringLiteral("5"));
    QCOMPARE(store->stored().value("HEADER_MAX_HEIGHT"), QStringLiteral("113"));
}

void TestDuvuvOptionenPrint::bannerWidth_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("heightEnabled");

    QTest::newRow("full width") << "fullWidth" << "0" << false;
    QTest::newRow("limited") << "limitedHeight" << "1" << true;
}

void TestDuvuvOptionenPrint::bannerWidth()
{
    QFETCH(QString, button);
    QFETCH(QString, value);
    QFETCH(bool, heightEnabled);

    // The store starts with the opposite width, so the click is a real change in both rows. The
    // banner layout has to be chosen too: click() does nothing on a disabled button, and the width
    // buttons would be disabled along with bannerWidget.
    store->store({{"HEADER_LAYOUT", "1"}, {"BANNER_LAYOUT", value == "0" ? "1" : "0"}});
    DuvuvOptionenPrint page(nullptr, &store->office.db);
    store->trace();
    child<QRadioButton>(page, qPrintable(button))->click();

    QCOMPARE(store->writtenKeys(), QStringList{"BANNER_LAYOUT"});
    QCOMPARE(store->stored().value("BANNER_LAYOUT"), value);
    QCOMPARE(child<QSpinBox>(page, "maxHeight")->isEnabled(), heightEnabled);
}

void TestDuvuvOptionenPrint::layoutChoice()
{
    DuvuvOptionenPrint page(nullptr, &store->office.db);
    child<QRadioButton>(page, "layoutBanner")->click();
    QCOMPARE(store->stored().value("HEADER_LAYOUT"), QStringLiteral("1"));
    QVERIFY(child<QWidget>(page, "bannerWidget")->isEnabled());
    QVERIFY(!child<QWidget>(page, "logosWidget")->isEnabled());

    store->trace();
    // 2 belongs to neither layout; the stored values are 0 and 1. Such a number must write nothing
    // and leave the banner side enabled as it was.
    page.layoutSelected(2);
    QCOMPARE(store->writtenKeys(), QStringList());
    QVERIFY(child<QWidget>(page, "bannerWidget")->isEnabled());

    child<QRadioButton>(page, "layoutLogos")->click();
    QCOMPARE(store->stored().value("HEADER_LAYOUT"), QStringLiteral("0"));
    QVERIFY(!child<QWidget>(page, "bannerWidget")->isEnabled());
}

void TestDuvuvOptionenPrint::contentMask_data()
{
    QTest::addColumn<QStringList>("unchecked");
    QTest::addColumn<QString>("mask");

    // Each row is 7 less the bits of the unchecked boxes: 7 - 1 = 6 without the title, 7 - 2 = 5
    // without the competition, 7 - 4 = 3 without date and place, and 0 without all three.
    QTest::newRow("title") << QStringList{"contentTitle"} << "6";
    QTest::newRow("competition") << QStringList{"contentCompetition"} << "5";
    QTest::newRow("date and place") << QStringList{"contentPlace"} << "3";
    QTest::newRow("all") << QStringList{"contentTitle", "contentCompetition", "contentPlace"} << "0";
}

void TestDuvuvOptionenPrint::contentMask()
{
    QFETCH(QStringList, unchecked);
    QFETCH(QString, mask);

    store->store({{"HEADER_LAYOUT", "1"}});
    DuvuvOptionenPrint page(nullptr, &store->office.db);
    DebugLog log;
    for (const QString& box : unchecked)
        child<QCheckBox>(page, qPrintable(box))->click();

    QCOMPARE(store->stored().value("HEADER_CONTENT"), mask);
    // The log shows the mask as two hexadecimal digits padded with a zero, so mask 6 is expected
    // as "06". With several boxes unchecked, this is the line of the last click.
    QVERIFY(log.has(QStringLiteral("contentMask = %1").arg(mask.toInt(), 2, 16, QLatin1Char('0'))));
    for (const char* box : {"contentTitle", "contentCompetition", "contentPlace"})
        QCOMPARE(contentLabel(page, box)->isEnabled(), !unchecked.contains(QLatin1String(box)));
}

void TestDuvuvOptionenPrint::heightInPixels_data()
{
    QTest::addColumn<int>("mm");
    QTest::addColumn<QString>("pixels");

    // Pixels are millimetres / 25.4 * 96, rounded to the nearest whole number: 10 mm give 37.8 and
    // so 38, 17 mm give 64.25 and so 64, 50 mm give 188.98 and so 189. Cutting off the fraction
    // would fail the first and last rows.
    QTest::newRow("10 mm") << 10 << "38";
    QTest::newRow("17 mm") << 17 << "64";
    QTest::newRow("50 mm") << 50 << "189";
}

void TestDuvuvOptionenPrint::heightInPixels()
{
    QFETCH(int, mm);
    QFETCH(QString, pixels);

    // A spin box signals only when its value changes. 100 pixels are about 26 mm, which is none of
    // the tested heights, so setValue() triggers a write in every row, including 17 mm, the
    // default.
    store->store({{"HEADER_LAYOUT", "1"}, {"HEADER_MAX_HEIGHT", "100"}});
    DuvuvOptionenPrint page(nullptr, &store->office.db);
    store->trace();
    child<QSpinBox>(page, "maxHeight")->setValue(mm);

    QCOMPARE(store->writtenKeys(), QStringList{"HEADER_MAX_HEIGHT"});
    QCOMPARE(store->stored().value("HEADER_MAX_HEIGHT"), pixels);
}

void TestDuvuvOptionenPrint::tallStoredHeight()
{
    // 400 pixels are about 106 mm, more than the 50 the box ends up showing. The limited value
    // must stay on display only: written back, it would replace the stored 400 with 189 just
    // because the page was opened.
    store->store({{"HEADER_MAX_HEIGHT", "400"}});
    store->trace();
    DuvuvOptionenPrint page(nullptr, &store->office.db);
    QCOMPARE(child<QSpinBox>(page, "maxHeight")->value(), 50);
    QVERIFY(!store->writtenKeys().contains("HEADER_MAX_HEIGHT"));
    QCOMPARE(store->stored().value("HEADER_MAX_HEIGHT"), QStringLiteral("400"));
}

void TestDuvuvOptionenPrint::logoStored_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("number");
    QTest::addColumn<QPixmap>("logo");
    QTest::addColumn<QSize>("size");

    QTest::newRow("left") << "logoLeft" << 0 << picture(120, 60) << QSize(120, 60);
    // 2100 x 640 is halved to 1050 x 320, keeping its proportions, while the banner in the next
    // row keeps its full 4200 x 420.
    QTest::newRow("right, scaled down") << "logoRight" << 1 << picture(2100, 640) << QSize(1050, 320);
    QTest::newRow("large banner") << "logoBanner" << 2 << picture(4200, 420) << QSize(4200, 420);
    QTest::newRow("emptied") << "logoLeft" << 0 << QPixmap() << QSize(0, 0);
}

void TestDuvuvOptionenPrint::logoStored()
{
    QFETCH(QString, input);
    QFETCH(int, number);
    QFETCH(QPixmap, logo);
    QFETCH(QSize, size);

    // A different logo is stored first, so every row replaces something. For the "emptied" row
    // this matters most: the old picture has to disappear from the store.
    JorvProps::setHeaderLogo(number, picture(20, 20).toImage());
    DuvuvOptionenPrint page(nullptr, &store->office.db);
    store->trace();
    child<LogoInput>(page, qPrintable(input))->setLogo(logo);

    const QString key = QStringLiteral("HEADER_LOGO_%1").arg(number);
    QCOMPARE(store->writtenKeys(), QStringList{key});
    // An empty stored value decodes to a null image, whose size is 0 x 0. That is how the
    // "emptied" row passes through the same size checks as the real pictures.
    const QImage stored = QImage::fromData(QByteArray::fromBase64(store->stored().value(key).toLatin1()), "PNG");
    QCOMPARE(stored.size(), size);
    QCOMPARE(JorvProps::getHeaderLogo(number).size(), size);
    // Pixels can be compared only where the logo was neither emptied nor scaled. PNG is lossless,
    // so they must match exactly; both sides are brought to RGB32 first because decoding may yield
    // another image format.
    if (!logo.isNull() && size == logo.size())
        QCOMPARE(stored.convertToFormat(QImage::Format_RGB32), logo.toImage().convertToFormat(QImage::Format_RGB32));
}

void TestDuvuvOptionenPrint::logoNotStored()
{
    JorvProps::setHeaderLogo(2, picture(30, 10).toImage());
    DuvuvOptionenPrint page(nullptr, &store->office.db);
    PromptRecorder recorder;
    // Without a database the write must fail. It is taken away only after the page is built, and
    // put back before the checks: a failing QCOMPARE leaves the function at once, and
    // getHeaderLogo() below has to read the store again.
    JorvProps::setDB(nullptr);
    child<LogoInput>(page, "logoBanner")->setLogo(picture(50, 10));
    JorvProps::setDB(&store->office.db);

    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts.at(0).title, QStringLiteral("Logo Auswahl"));
    QCOMPARE(recorder.prompts.at(0).text, QStringLiteral("Das logo kann nicht gespeichert werden."));
    QCOMPARE(recorder.prompts.at(0).icon, int(QMessageBox::Information));
    // The store keeps the old logo.
    QCOMPARE(JorvProps::getHeaderLogo(2).size(), QSize(30, 10));
}

void TestDuvuvOptionenPrint::heldAtOpening_data()
{
    QTest::addColumn<QString>("hold");  // "": free; "held"; "look-up": taken as the choices are read

    QTest::newRow("free") << QString();
    QTest::newRow("held") << QStringLiteral("held");
    QTest::newRow("taken as the choices are read") << QStringLiteral("look-up");
}

// The page opened while another program holds the file neither shows nor
// writes defaults for the stored choices: it says so and offers nothing to
// change, and shows the stored choices once the file is free.
void TestDuvuvOptionenPrint::heldAtOpening()
{
    QFETCH(QString, hold);

    // The logos are stored as empty strings because building a page adds missing logo keys. With
    // all keys present, the contents can be compared with the earlier copy as a whole.
    store->store({{"HEADER_LAYOUT", "1"}, {"HEADER_CONTENT", "5"}, {"BANNER_LAYOUT", "0"},
                  {"HEADER_MAX_HEIGHT", "113"}, {"HEADER_LOGO_0", ""}, {"HEADER_LOGO_1", ""}, {"HEADER_LOGO_2", ""}});
    const Settings before = store->stored();
    DebugLog log;
    std::unique_ptr<LockHolder> other;
    std::unique_ptr<HoldAtLookUp> atLookUp;
    // Both holders are set up before the page. "held" locks the file before the page makes its
    // first read; "look-up" arms a lock that is taken only during the page's reading, and its
    // success can be checked only after building.
    if (hold == QLatin1String("held")) {
        other = std::make_unique<LockHolder>(store->office.db.fileName, LockHolder::Exclusive);
        QVERIFY(other->took());
    } else if (hold == QLatin1String("look-up")) {
        atLookUp = std::make_unique<HoldAtLookUp>(&store->office.db, "JorvProps", QStringLiteral("exclusive"));
    }
    DuvuvOptionenPrint page(nullptr, &store->office.db);
    QLabel* state = child<QLabel>(page, "readNotice");
    if (!hold.isEmpty()) {
        QVERIFY(!state->isHidden());
        QVERIFY2(state->text().contains(JorvDB::busyText()), qPrintable(state->text()));
        QVERIFY(!page.isEnabled());
        for (const char* input : {"layoutLogos", "layoutBanner", "logosWidget", "bannerWidget"})
            QVERIFY2(!child<QWidget>(page, input)->isEnabled(), input);
        if (atLookUp)
            QVERIFY(atLookUp->took);
        // Releasing the lock comes before stored(), which has to read the same file. The
        // comparison then shows that the page wrote no defaults while it was locked out.
        other.reset();
        atLookUp.reset();
        QCOMPARE(store->stored(), before);
    }
    // Nothing here tells the page that the file is free; it must notice by itself. QTRY_VERIFY
    // keeps the event loop running while it waits, and in the "free" row the condition should hold
    // straight away.
    QTRY_VERIFY(state->isHidden());
    QVERIFY(page.isEnabled());
    QVERIFY(!child<QWidget>(page, "logosWidget")->isEnabled());
    QVERIFY(child<QRadioButton>(page, "layoutBanner")->isChecked());
    QVERIFY(child<QRadioButton>(page, "layoutBanner")->isEnabled());
    QVERIFY(child<QWidget>(page, "bannerWidget")->isEnabled());
    QVERIFY(child<QRadioButton>(page, "fullWidth")->isChecked());
    QCOMPARE(child<QSpinBox>(page, "maxHeight")->value(), 30);
    QVERIFY(!child<QCheckBox>(page, "contentCompetition")->isChecked());
    QVERIFY(child<QCheckBox>(page, "contentPlace")->isChecked());
    QCOMPARE(store->stored(), before);
    // The log has been recording since before the page was built, so this covers both the refused
    // opening and the later successful read.
    const QStringList unread = log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read"));
    QVERIFY2(unread.isEmpty(), qPrintable(unread.join(QLatin1Char('\n'))));
}

// The expected millimetres and pixels are those of 96 dots per inch.
int main(int argc, char* argv[])
{
    // Has to be set before QApplication is created, because Qt takes the font resolution from the
    // environment as it starts up. Set later, the conversions would follow the resolution of the
    // machine's own screen.
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    TestDuvuvOptionenPrint test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_duvuvoptionenprint.moc"
