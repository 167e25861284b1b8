/*
 * Tests the logo widget: how it scales and stores a picture, what its box shows, and how pictures
 * come in and go out by file dialog, clipboard and drag and drop. The stored logo is read back
 * through logoData, and a spy on logoChanged counts the announcements. Test pictures have
 * different sizes, so the stored size tells which source was taken. Mouse, menu and drag events
 * are sent straight to the widget, with positions taken from the geometry of its logo box, and a
 * subclass answers the calls that would otherwise wait for a user.
 */
#include "frame/logoinput.h"
#include "testsupport.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDrag>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QtTest>
#include "testmain.h"

namespace tst_logoinput {

namespace {

// Replaces the drag and the context menu, which would wait for the user.
class TestLogoInput : public LogoInput
{
public:
    using LogoInput::LogoInput;

    // A QDrag owns its mime data, so these pointers are good only as long as the drag that offered
    // them lives.
    QList<QMimeData*> dragged;    // the data each drag offered
    QStringList menuEntries;      // "text" or "text (disabled)" of the last menu
    QString choice;               // the entry the menu answers; empty: none

protected:
    void runDrag(QDrag& drag) override
    {
        dragged << drag.mimeData();
    }

    QAction* runMenu(QMenu& menu, const QPoint&) override
    {
        menuEntries.clear();
        QAction* chosen = nullptr;
        for (QAction* action : menu.actions()) {
            menuEntries << (action->isEnabled() ? action->text() : action->text() + QStringLiteral(" (disabled)"));
            // Compared with the plain action text, so a choice needs the ampersand ("&Copy") and
            // never the "(disabled)" suffix. An empty choice finds nothing as long as no entry has
            // an empty text.
            if (action->text() == choice)
                chosen = action;
        }
        return chosen;
    }
};

QPixmap picture(int width, int height, const QColor& color = Qt::red)
{
    QPixmap pixmap(width, height);
    pixmap.fill(color);
    return pixmap;
}

QByteArray pngOf(const QPixmap& pixmap)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    return bytes;
}

// The size of the stored logo as it is handed out; invalid without logo.
QSize storedSize(const LogoInput& input)
{
    // Loading fails for empty bytes and leaves the image null. A null image has the size 0x0,
    // which differs from QSize(), so that case is mapped to the invalid size the tables use for
    // "no logo".
    QImage image;
    image.loadFromData(input.logoData());
    return image.isNull() ? QSize() : image.size();
}

// Found by object name, so renaming the label in the widget breaks the helpers built on this one.
// They use the result without a null check.
QLabel* boxOf(LogoInput& input)
{
    return input.findChild<QLabel*>(QStringLiteral("logoBox"));
}

// The geometry of a label is relative to its parent. The point therefore fits the events sent to
// the input as long as the label lies directly in it.
QPoint insideBox(LogoInput& input)
{
    return boxOf(input)->geometry().center();
}

// Twenty pixels to the right of the box. The tests that use this widen the input to 400 first,
// which leaves room beside the box of 100.
QPoint outsideBox(LogoInput& input)
{
    const QRect box = boxOf(input)->geometry();
    return QPoint(box.right() + 20, box.center().y());
}

void sendMouse(QWidget& widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    // Sent directly, so the handler has finished when this returns. For a move the button is
    // NoButton, and the buttons held down are told by the second argument alone.
    QMouseEvent event(type, pos, widget.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Drags the data into the widget as the window system would; true when
// the widget takes it. Moves and drops then go to the widget.
bool dragInto(QWidget& widget, QMimeData& data, const QPoint& pos)
{
    // A drop event starts out ignored, so it is accepted afterwards only if a handler said so.
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &enter);
    return enter.isAccepted();
}

// Ends a drag that was not dropped.
void leave(QWidget& widget)
{
    QDragLeaveEvent event;
    QApplication::sendEvent(&widget, &event);
}

} // namespace

class TestLogoInputWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void setLogo_data();
    void setLogo();
    void maximumDoesNotRescale();
    void placeholder_data();
    void placeholder();
    void logoData();
    void logoFromBytes_data();
    void logoFromBytes();
    void removeLogo();
    void loadLogo_data();
    void loadLogo();
    void buttons();
    void click_data();
    void click();
    void dragStartsAfterDistance();
    void contextMenuEntries_data();
    void contextMenuEntries();
    void contextMenuActions();
    void drop_data();
    void drop();
    void dragEnter_data();
    void dragEnter();
    void dragMove();

private:
    QString imageFile;
    QString textFile;
};

void TestLogoInputWidget::initTestCase()
{
    imageFile = tempFilePath(QStringLiteral("logo.png"));
    // 30x20 is the size that loading, clicking and dropping tests look for to know that this file
    // was read.
    QVERIFY(picture(30, 20, Qt::blue).save(imageFile));
    // Named like a picture but holding text, so that the content and not the file extension has to
    // decide.
    textFile = tempFilePath(QStringLiteral("notiz.png"));
    QVERIFY(writeTestFile(textFile, "kein Bild, nur Text"));
}

void TestLogoInputWidget::setLogo_data()
{
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<QSize>("given");
    QTest::addColumn<QSize>("stored");

    // The smaller factor wins: 400/300 would enlarge, 100/200 halves, so 300x200 becomes 150x100.
    QTest::newRow("wider and higher") << QSize(400, 100) << QSize(300, 200) << QSize(150, 100);
    QTest::newRow("within") << QSize(400, 100) << QSize(300, 100) << QSize(300, 100);
    // The width needs a third, so the height goes from 100 to 33.
    QTest::newRow("too wide") << QSize(100, 400) << QSize(300, 100) << QSize(100, 33);
    QTest::newRow("no maximum") << QSize(-1, -1) << QSize(3000, 2000) << QSize(3000, 2000);
    // With one side at -1 the whole maximum is invalid and does not count: the height stays 200
    // although 100 is given.
    QTest::newRow("maximum with one side open") << QSize(-1, 100) << QSize(300, 200) << QSize(300, 200);
}

void TestLogoInputWidget::setLogo()
{
    QFETCH(QSize, maximum);
    QFETCH(QSize, given);
    QFETCH(QSize, stored);

    LogoInput input(nullptr, QSize(100, 50), false);
    // The maximum has to be set before the logo, because it is applied when a logo comes in and
    // not afterwards.
    input.setMaxSize(maximum);
    QSignalSpy changed(&input, &LogoInput::logoChanged);
    input.setLogo(picture(given.width(), given.height()));
    QCOMPARE(changed.count(), 1);
    // The signal carries the picture already scaled down to the maximum, the same size that is
    // stored.
    QCOMPARE(changed[0][0].value<QPixmap>().size(), stored);
    QCOMPARE(storedSize(input), stored);

    // The box shows it within the display size, without text.
    QLabel* box = boxOf(input);
    QVERIFY(box->text().isEmpty());
    // Asking by value gives a null pixmap when the label has none, so no pointer has to be
    // checked.
    const QPixmap shown = box->pixmap(Qt::ReturnByValue);
    QVERIFY(!shown.isNull());
    QVERIFY(shown.width() <= 100 && shown.height() <= 50);
}

void TestLogoInputWidget::maximumDoesNotRescale()
{
    LogoInput input(nullptr, QSize(100, 50), false);
    input.setLogo(picture(300, 200));
    QSignalSpy changed(&input, &LogoInput::logoChanged);
    // A new maximum leaves the stored logo alone and announces nothing. Only the next setLogo
    // applies it: 300x200 then shrinks by ten to 30x20.
    input.setMaxSize(QSize(30, 20));
    QCOMPARE(storedSize(input), QSize(300, 200));
    QCOMPARE(changed.count(), 0);
    input.setLogo(picture(300, 200));
    QCOMPARE(storedSize(input), QSize(30, 20));
}

void TestLogoInputWidget::placeholder_data()
{
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<QString>("text");

    QTest::newRow("no maximum") << QSize(-1, -1) << "LOGO";
    // The size is added to the placeholder only when both sides are set; with one side open it
    // stays the bare word.
    QTest::newRow("maximum") << QSize(1050, 40) << "LOGO\n1050x40";
    QTest::newRow("half a maximum") << QSize(1050, -1) << "LOGO";
}

void TestLogoInputWidget::placeholder()
{
    QFETCH(QSize, maximum);
    QFETCH(QString, text);

    LogoInput input(nullptr, QSize(100, 50), false);
    QLabel* box = boxOf(input);
    QCOMPARE(box->text(), QStringLiteral("LOGO"));
    QCOMPARE(box->size(), QSize(100, 50));
    input.setMaxSize(maximum);
    QCOMPARE(box->text(), text);

    // A logo replaces the text in the box. Removing it has to bring back the same placeholder,
    // with the maximum, and take the picture away.
    input.setLogo(picture(10, 10));
    input.removeLogo();
    QCOMPARE(box->text(), text);
    QVERIFY(box->pixmap(Qt::ReturnByValue).isNull());

    // The display size changes the box alone; the text goes on naming the maximum, not the size
    // shown.
    input.setDisplaySize(QSize(80, 40));
    QCOMPARE(box->size(), QSize(80, 40));
    QCOMPARE(box->text(), text);
}

void TestLogoInputWidget::logoData()
{
    LogoInput input(nullptr, QSize(100, 50), false);
    QVERIFY(input.logoData().isEmpty());
    // Without a logo the bytes are empty whatever format is asked for, so a caller can test for a
    // logo with isEmpty.
    QVERIFY(input.logoData("JPG").isEmpty());

    input.setLogo(picture(30, 20));
    // PNG is the default format. The leading bytes are compared, so the data really is in the
    // format asked for, as is the JPEG start ff d8 further down.
    QVERIFY(input.logoData().startsWith("\x89PNG\r\n\x1a\n"));
    QVERIFY(input.logoData("PNG").startsWith("\x89PNG\r\n\x1a\n"));
    QVERIFY(input.logoData("JPG").startsWith("\xff\xd8"));
}

void TestLogoInputWidget::logoFromBytes_data()
{
    QTest::addColumn<QByteArray>("data");
    // The invalid size stands for bytes that yield no picture.
    QTest::addColumn<QSize>("stored");

    QTest::newRow("png") << pngOf(picture(12, 8)) << QSize(12, 8);
    QTest::newRow("no image") << QByteArray("kein Bild") << QSize();
    QTest::newRow("empty") << QByteArray() << QSize();
}

void TestLogoInputWidget::logoFromBytes()
{
    QFETCH(QByteArray, data);
    QFETCH(QSize, stored);

    LogoInput input(nullptr, QSize(100, 50), false);
    // A logo is in place beforehand, so the failing rows show that bad or empty bytes clear the
    // old logo instead of keeping it.
    input.setLogo(picture(30, 20));
    QSignalSpy changed(&input, &LogoInput::logoChanged);
    input.setLogo(data);
    QCOMPARE(storedSize(input), stored);
    // Clearing by bad data is announced once too, with a null pixmap.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].value<QPixmap>().isNull(), !stored.isValid());
    // The placeholder is back exactly when no picture was stored.
    QCOMPARE(boxOf(input)->text().isEmpty(), stored.isValid());
}

void TestLogoInputWidget::removeLogo()
{
    LogoInput input(nullptr, QSize(100, 50), false);
    input.setLogo(picture(30, 20));
    QSignalSpy changed(&input, &LogoInput::logoChanged);
    // Listeners learn of the removal by the same signal as of a new logo and have to tell the two
    // apart by the null pixmap.
    input.removeLogo();
    QCOMPARE(changed.count(), 1);
    QVERIFY(changed[0][0].value<QPixmap>().isNull());
    QVERIFY(input.logoData().isEmpty());
    QCOMPARE(boxOf(input)->text(), QStringLiteral("LOGO"));
}

void TestLogoInputWidget::loadLogo_data()
{
    QTest::addColumn<QString>("file");     // "image", "text" or "" (cancelled)
    QTest::addColumn<QSize>("stored");
    // How often logoChanged is sent.
    QTest::addColumn<int>("announced");

    QTest::newRow("picture") << "image" << QSize(30, 20) << 1;
    // Choosing a file that is no picture removes the old logo and says so, whereas cancelling
    // keeps the 5x5 one without a signal.
    QTest::newRow("no picture") << "text" << QSize() << 1;
    QTest::newRow("cancelled") << "" << QSize(5, 5) << 0;
}

void TestLogoInputWidget::loadLogo()
{
    QFETCH(QString, file);
    QFETCH(QSize, stored);
    QFETCH(int, announced);

    PromptRecorder recorder;
    LogoInput input(nullptr, QSize(100, 50), false);
    input.setLogo(picture(5, 5));
    QSignalSpy changed(&input, &LogoInput::logoChanged);
    // Queued beforehand because loadLogo asks for the file while it runs. An empty name is what a
    // cancelled dialog gives back.
    recorder.queueAnswer(0, file == QLatin1String("image") ? imageFile : file == QLatin1String("text") ? textFile
                                                                                                      : QString());
    input.loadLogo();

    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& prompt = recorder.prompts[0];
    QCOMPARE(prompt.kind, UserPrompt::OpenFile);
    QCOMPARE(prompt.title, QStringLiteral("Open File"));
    QCOMPARE(prompt.filter, QStringLiteral("Images (*.png *.xpm *.jpg *.gif)"));
    QCOMPARE(prompt.directory, QDir::currentPath());
    QCOMPARE(prompt.parent, &input);
    QCOMPARE(storedSize(input), stored);
    QCOMPARE(changed.count(), announced);
}

void TestLogoInputWidget::buttons()
{
    PromptRecorder recorder;
    // The last argument decides about the buttons; without them the widget is worked by clicks,
    // menu and drag alone.
    LogoInput plain(nullptr, QSize(100, 50), false);
    QVERIFY(plain.findChildren<QPushButton*>().isEmpty());

    LogoInput input(nullptr, QSize(100, 50), true);
    auto* open = input.findChild<QPushButton*>(QStringLiteral("openButton"));
    auto* remove = input.findChild<QPushButton*>(QStringLiteral("removeButton"));
    QVERIFY(open && remove);
    QVERIFY(open->text().isEmpty() && !open->icon().isNull());
    QCOMPARE(open->toolTip(), QStringLiteral("Öffnet Dialog zur Dateiauswahl"));
    QCOMPARE(remove->toolTip(), QStringLiteral("Löscht as Logo"));

    // One answer is enough: the open button asks for a file, and removing must not ask, so the
    // count of prompts is still 1 at the end.
    recorder.queueAnswer(0, imageFile);
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(storedSize(input), QSize(30, 20));
    QTest::mouseClick(remove, Qt::LeftButton);
    QVERIFY(input.logoData().isEmpty());
    QCOMPARE(recorder.prompts.size(), 1);
}

void TestLogoInputWidget::click_data()
{
    QTest::addColumn<bool>("inside");
    // The mouse button travels as a plain int and is cast back in click().
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("prompts");

    QTest::newRow("left click on the box") << true << int(Qt::LeftButton) << 1;
    QTest::newRow("left click beside the box") << false << int(Qt::LeftButton) << 0;
    QTest::newRow("right click on the box") << true << int(Qt::RightButton) << 0;
}

void TestLogoInputWidget::click()
{
    QFETCH(bool, inside);
    QFETCH(int, button);
    QFETCH(int, prompts);

    PromptRecorder recorder;
    LogoInput input(nullptr, QSize(100, 50), true);
    input.resize(400, 100);
    input.show();
    // The position of the box is read only once the window is exposed, when the layout has put it
    // in place.
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    const QPoint at = inside ? insideBox(input) : outsideBox(input);
    // The click goes to the input itself, not to the label, so the widget has to work out from the
    // position whether its box was hit.
    QTest::mouseClick(&input, Qt::MouseButton(button), Qt::NoModifier, at);
    QCOMPARE(recorder.prompts.size(), prompts);
    if (prompts)
        QCOMPARE(recorder.prompts[0].kind, UserPrompt::OpenFile);
}

void TestLogoInputWidget::dragStartsAfterDistance()
{
    PromptRecorder recorder;
    TestLogoInput input(nullptr, QSize(100, 50), false);
    input.resize(200, 100);
    input.setLogo(picture(30, 20));
    input.show();
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    // The distance is a setting of the platform, so the positions below are built from it instead
    // of fixed numbers.
    const int distance = QApplication::startDragDistance();
    const QPoint start = insideBox(input);

    sendMouse(input, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // One pixel short of the distance, with the button held.
    sendMouse(input, QEvent::MouseMove, start + QPoint(distance - 1, 0), Qt::NoButton, Qt::LeftButton);
    QVERIFY(input.dragged.isEmpty());
    // Moving without the button held starts nothing either.
    sendMouse(input, QEvent::MouseMove, start + QPoint(distance, distance), Qt::NoButton, Qt::NoButton);
    QVERIFY(input.dragged.isEmpty());

    // The distance is counted as the sum of both directions. With a distance of 10, the move by
    // (9, 0) adds up to 9 and starts nothing, while (9, 1) reaches 10 and starts the drag.
    sendMouse(input, QEvent::MouseMove, start + QPoint(distance - 1, 1), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(input.dragged.size(), 1);
    QCOMPARE(input.dragged[0]->formats(), QStringList(QStringLiteral("image/png")));
    // What is dragged out is the stored logo as PNG, byte for byte, not the scaled picture in the
    // box.
    QCOMPARE(input.dragged[0]->data(QStringLiteral("image/png")), input.logoData("PNG"));

    // The press was used up: releasing neither drags again nor opens the
    // file dialog.
    sendMouse(input, QEvent::MouseMove, start + QPoint(3 * distance, 0), Qt::NoButton, Qt::LeftButton);
    // A plain left click on the box opens the file dialog on its own, so a release after a drag
    // has to be told apart from a click.
    sendMouse(input, QEvent::MouseButtonRelease, start + QPoint(3 * distance, 0), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(input.dragged.size(), 1);
    QVERIFY(recorder.prompts.isEmpty());
}

void TestLogoInputWidget::contextMenuEntries_data()
{
    QTest::addColumn<bool>("withLogo");
    QTest::addColumn<bool>("imageOnClipboard");
    // Copy and Paste are listed in each case and greyed when they cannot work, while Delete
    // appears only when there is a logo.
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("empty, text on the clipboard")
        << false << false << QStringList{ "&Copy (disabled)", "&Paste (disabled)" };
    QTest::newRow("empty, image on the clipboard") << false << true << QStringList{ "&Copy (disabled)", "&Paste" };
    QTest::newRow("logo, image on the clipboard") << true << true << QStringList{ "&Copy", "&Paste", "Delete" };
    QTest::newRow("logo, text on the clipboard") << true << false
                                                 << QStringList{ "&Copy", "&Paste (disabled)", "Delete" };
}

void TestLogoInputWidget::contextMenuEntries()
{
    QFETCH(bool, withLogo);
    QFETCH(bool, imageOnClipboard);
    QFETCH(QStringList, entries);

    TestLogoInput input(nullptr, QSize(100, 50), true);
    input.resize(400, 100);
    input.show();
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    if (withLogo)
        input.setLogo(picture(30, 20));
    // The clipboard is shared by the whole program and keeps what an earlier row put there, so
    // both branches set it.
    if (imageOnClipboard)
        QApplication::clipboard()->setImage(picture(4, 4).toImage());
    else
        QApplication::clipboard()->setText(QStringLiteral("nur Text"));

    // Sent before the one inside the box: as long as no menu ran the list of entries is empty, and
    // that is the proof that none opened.
    QContextMenuEvent outside(QContextMenuEvent::Mouse, outsideBox(input), input.mapToGlobal(outsideBox(input)));
    QApplication::sendEvent(&input, &outside);
    QVERIFY(input.menuEntries.isEmpty());

    QContextMenuEvent inside(QContextMenuEvent::Mouse, insideBox(input), input.mapToGlobal(insideBox(input)));
    QApplication::sendEvent(&input, &inside);
    QCOMPARE(input.menuEntries, entries);
}

void TestLogoInputWidget::contextMenuActions()
{
    TestLogoInput input(nullptr, QSize(100, 50), false);
    input.resize(200, 100);
    input.show();
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    // Much larger than the box of 100x50, so that copying the shown picture by mistake would give
    // a different size.
    input.setLogo(picture(300, 200, Qt::green));
    QSignalSpy changed(&input, &LogoInput::logoChanged);
    // The event is handled before sendEvent returns and runMenu answers with the choice at once,
    // so the chosen entry has done its work when the lambda ends.
    auto openMenu = [&input](const QString& choice) {
        input.choice = choice;
        QContextMenuEvent event(QContextMenuEvent::Mouse, insideBox(input), input.mapToGlobal(insideBox(input)));
        QApplication::sendEvent(&input, &event);
    };

    // Copy hands out the full-size logo, not the shown one.
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    openMenu(QStringLiteral("&Copy"));
    const QImage copied = QApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(300, 200));
    QCOMPARE(copied.pixelColor(150, 100), QColor(Qt::green));
    QCOMPARE(changed.count(), 0);

    // Closing the menu without a choice changes nothing.
    openMenu(QString());
    QCOMPARE(storedSize(input), QSize(300, 200));
    QCOMPARE(changed.count(), 0);

    // Replaces the copied logo, so that a successful paste shows by its size of 40x30.
    QApplication::clipboard()->setImage(picture(40, 30, Qt::blue).toImage());
    openMenu(QStringLiteral("&Paste"));
    QCOMPARE(storedSize(input), QSize(40, 30));
    QCOMPARE(changed.count(), 1);

    openMenu(QStringLiteral("Delete"));
    QVERIFY(input.logoData().isEmpty());
    // The spy is never reset: one signal came from the paste and the second from the delete, whose
    // pixmap is null.
    QCOMPARE(changed.count(), 2);
    QVERIFY(changed[1][0].value<QPixmap>().isNull());
}

void TestLogoInputWidget::drop_data()
{
    QTest::addColumn<QString>("kind");
    // Whether the drop event is accepted; the enter event before it is accepted in each row.
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QSize>("stored");    // invalid: no logo left
    QTest::addColumn<int>("announced");

    QTest::newRow("image data") << "image" << true << QSize(20, 10) << 1;
    QTest::newRow("image file by url") << "url" << true << QSize(30, 20) << 1;
    // A file that cannot be read as a picture leaves the old 5x5 logo in place and announces
    // nothing.
    QTest::newRow("file that is no image") << "url of text" << false << QSize(5, 5) << 0;
    QTest::newRow("file url as text") << "text" << true << QSize(30, 20) << 1;
    QTest::newRow("raw image bytes") << "raw" << true << QSize(12, 8) << 1;
    // Raw bytes behave differently from a file: the drop is refused as well, but the old logo is
    // gone and the loss is announced.
    QTest::newRow("raw bytes that are no image") << "raw garbage" << false << QSize() << 1;
    // The file has 30x20 and the raw bytes 12x8, so the stored size shows that the url is tried
    // first.
    QTest::newRow("url before raw bytes") << "url and raw" << true << QSize(30, 20) << 1;
}

void TestLogoInputWidget::drop()
{
    QFETCH(QString, kind);
    QFETCH(bool, accepted);
    QFETCH(QSize, stored);
    QFETCH(int, announced);

    LogoInput input(nullptr, QSize(100, 50), false);
    input.show();
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    // Set before the spy is made, so that the counts hold the signals of the drop alone.
    input.setLogo(picture(5, 5));
    QSignalSpy changed(&input, &LogoInput::logoChanged);

    QMimeData data;
    if (kind == QLatin1String("image"))
        data.setImageData(picture(20, 10).toImage());
    // Three kinds begin with "url", and all but "url of text" point to the real picture.
    if (kind.startsWith(QLatin1String("url")))
        data.setUrls({ QUrl::fromLocalFile(kind == QLatin1String("url of text") ? textFile : imageFile) });
    // The line break at the end has to be cut off before the text can name a file.
    if (kind == QLatin1String("text"))
        data.setText(QUrl::fromLocalFile(imageFile).toString() + QStringLiteral("\r\n"));
    // The format does not begin with image/ and is written with a capital, so it is found by the
    // word alone, in any case.
    if (kind == QLatin1String("raw") || kind == QLatin1String("url and raw"))
        data.setData(QStringLiteral("application/x-Image-logo"), pngOf(picture(12, 8)));
    if (kind == QLatin1String("raw garbage"))
        data.setData(QStringLiteral("image/x-logo"), "kein Bild");

    // Moves and drops reach only a widget that accepted the enter event, so without this the drop
    // would never arrive.
    QVERIFY(dragInto(input, data, insideBox(input)));
    DebugLog log;
    QDropEvent event(insideBox(input), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&input, &event);
    QCOMPARE(event.isAccepted(), accepted);
    QCOMPARE(storedSize(input), stored);
    QCOMPARE(changed.count(), announced);
    if (kind == QLatin1String("image"))
        QVERIFY2(log.has(QStringLiteral("image rect: QRect(0,0 20x10)")), qPrintable(log.lines().join('\n')));
}

void TestLogoInputWidget::dragEnter_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("accepted");

    // The file behind this url holds text, not a picture: on entering it counts that the file
    // exists, and its content is looked at only on dropping.
    QTest::newRow("existing file url") << "url" << true;
    QTest::newRow("url of a missing file") << "missing url" << false;
    QTest::newRow("url of a folder") << "folder url" << false;
    QTest::newRow("text naming an existing file") << "text" << true;
    QTest::newRow("text naming no file") << "plain text" << false;
    QTest::newRow("image data") << "image" << true;
    // The bytes are no picture either; the name of the format is enough to be let in.
    QTest::newRow("format named image") << "raw" << true;
}

void TestLogoInputWidget::dragEnter()
{
    QFETCH(QString, kind);
    QFETCH(bool, accepted);

    LogoInput input(nullptr, QSize(100, 50), false);
    QMimeData data;
    if (kind == QLatin1String("url"))
        data.setUrls({ QUrl::fromLocalFile(textFile) });
    if (kind == QLatin1String("missing url"))
        data.setUrls({ QUrl::fromLocalFile(testWorkDir() + QStringLiteral("/fehlt.png")) });
    if (kind == QLatin1String("folder url"))
        data.setUrls({ QUrl::fromLocalFile(testWorkDir()) });
    if (kind == QLatin1String("text"))
        data.setText(QUrl::fromLocalFile(imageFile).toString());
    if (kind == QLatin1String("plain text"))
        data.setText(QStringLiteral("Vereinslogo"));
    if (kind == QLatin1String("image"))
        data.setImageData(picture(4, 4).toImage());
    if (kind == QLatin1String("raw"))
        data.setData(QStringLiteral("application/x-IMAGE-logo"), "beliebig");

    QCOMPARE(dragInto(input, data, insideBox(input)), accepted);
    // Ends the drag even if it was refused, so that no half-finished one reaches into the next
    // row.
    leave(input);
}

void TestLogoInputWidget::dragMove()
{
    LogoInput input(nullptr, QSize(100, 50), true);
    input.resize(400, 100);
    input.show();
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    QMimeData data;
    data.setImageData(picture(4, 4).toImage());
    QVERIFY(dragInto(input, data, insideBox(input)));

    // Both moves carry the same data and differ only in position, so it is the place over the box
    // that decides.
    QDragMoveEvent inside(insideBox(input), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&input, &inside);
    QVERIFY(inside.isAccepted());
    QDragMoveEvent outside(outsideBox(input), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&input, &outside);
    QVERIFY(!outside.isAccepted());
    leave(input);
}

JORV_TEST_MAIN(TestLogoInputWidget)

} // namespace tst_logoinput
#include "tst_logoinput.moc"
