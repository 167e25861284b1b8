/*
 * Checks how labels size themselves as a percentage of their parent, both when they show text and
 * when they show a picture. Small helpers build a parent of known size, a plain image and an
 * independent text measurement; the test slots then set a percentage pair and compare the
 * resulting hint, font, frame line and pixmap with fixed numbers. Slots ending in _data supply
 * rows for the slot of the same name. A fixed application font and a new prompt recorder are set
 * up beforehand, since several expected values start from 10 points. The last tests cover a line
 * of two labels and a coloured title.
 */
#include "frame/resizelabel.h"
#include "frame/veltotitle.h"
#include "testsupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_resizelabel {

namespace {

// A parent whose contents rectangle is exactly the given size.
std::unique_ptr<QWidget> parentOfSize(int width, int height, int layoutSpacing = -1)
{
    std::unique_ptr<QWidget> parent(new QWidget);
    // A negative spacing means no layout at all, which differs from a layout with spacing 0. The
    // labels are not added to this layout, so it never moves or resizes them; it is there only for
    // its spacing.
    if (layoutSpacing >= 0) {
        auto* layout = new QHBoxLayout(parent.get());
        layout->setSpacing(layoutSpacing);
    }
    parent->resize(width, height);
    return parent;
}

QImage picture(int width, int height)
{
    // QImage leaves the pixels of a new image uninitialised, so the fill gives defined content.
    // The tests look only at sizes.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    return image;
}

// Whether the text laid out in the label's font at the given point size
// fits into the target.
bool textFits(const ResizeLabel& label, int pointSize, const QSizeF& target)
{
    // Measures independently of the label's own search, so that fitText can check the chosen size
    // from outside. The label's text is read as HTML, so markup counts by its rendered size and
    // not by its characters.
    QTextDocument doc;
    QFont font = label.font();
    font.setPointSize(pointSize);
    doc.setDefaultFont(font);
    doc.setHtml(label.text());
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(label.wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    doc.setDefaultTextOption(option);
    // Only wrapped text needs a page, because the page width decides where lines break. Without
    // one the document keeps its natural width. Word wrap breaks only between words, so one long
    // word can still exceed the width and fail the check below.
    if (label.wordWrap())
        doc.setPageSize(target);
    const QSizeF size = doc.size();
    return size.width() <= target.width() && size.height() <= target.height();
}

} // namespace

// Qt Test runs the private slots in the order of declaration, with init and cleanup around each
// data row as well as around each plain test.
class TestResizeLabel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void construction();
    void textHint_data();
    void textHint();
    void pictureHint_data();
    void pictureHint();
    void framedPicture_data();
    void framedPicture();
    void noFrameStyleShowsLastCopy();
    void pictureWithoutParent();
    void scalingOff();
    void fileThatDoesNotLoad();
    void pictureModeSurvivesText();
    void moveAndResizeRescale();
    void fitText_data();
    void fitText();
    void fitTextBounds_data();
    void fitTextBounds();
    void resizeLine_data();
    void resizeLine();
    void veltoTitle();

private:
    // Lives for one test run: created in init, checked and released in cleanup, so that prompts
    // from one row cannot count against the next.
    std::unique_ptr<PromptRecorder> prompts;
};

void TestResizeLabel::initTestCase()
{
    // Text measurements depend on the font.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
}

void TestResizeLabel::init()
{
    prompts.reset(new PromptRecorder);
}

void TestResizeLabel::cleanup()
{
    // A prompt recorded during the test makes it fail here, even if its own checks passed. On
    // failure QVERIFY returns at once and the reset below is skipped; the next init then replaces
    // the recorder.
    QVERIFY(prompts->prompts.isEmpty());
    prompts.reset();
}

void TestResizeLabel::construction()
{
    auto parent = parentOfSize(1000, 600);
    ResizeLabel empty(parent.get());
    // The pair (-1, -1) is the initial state and means that scaling is off.
    QCOMPARE(empty.scaledSize(), QSize(-1, -1));
    QVERIFY(!empty.hasScaledContents());
    QCOMPARE(empty.alignment(), Qt::AlignCenter);
    QCOMPARE(empty.parentWidget(), parent.get());

    // Taken from the label without text, to show that the constructor with text leaves the font
    // size alone.
    const int pointSize = empty.font().pointSize();
    ResizeLabel withText(QStringLiteral("1."), parent.get());
    QCOMPARE(withText.text(), QStringLiteral("1."));
    QCOMPARE(withText.alignment(), Qt::AlignCenter);
    QVERIFY(!withText.hasScaledContents());
    QCOMPARE(withText.font().pointSize(), pointSize);
}

// The hint is the parent's size, less the layout spacing if there is a layout, times the
// percentage and rounded down. A percentage of 0 stands for the whole extent. For example 999 * 33
// / 100 = 329.67 gives 329, and (1000 - 6) * 50 / 100 gives 497.
void TestResizeLabel::textHint_data()
{
    QTest::addColumn<QSize>("parentSize");
    QTest::addColumn<int>("layoutSpacing");
    QTest::addColumn<QSize>("percent");
    QTest::addColumn<QSize>("hint");

    QTest::newRow("full width, 10 % height") << QSize(1000, 600) << -1 << QSize(0, 10) << QSize(1000, 60);
    QTest::newRow("whole parent") << QSize(1000, 600) << -1 << QSize(0, 0) << QSize(1000, 600);
    QTest::newRow("truncating") << QSize(999, 601) << -1 << QSize(33, 33) << QSize(329, 198);
    QTest::newRow("layout spacing first") << QSize(1000, 600) << 6 << QSize(50, 50) << QSize(497, 297);
    QTest::newRow("layout spacing, full") << QSize(1000, 600) << 10 << QSize(0, 0) << QSize(990, 590);
}

void TestResizeLabel::textHint()
{
    QFETCH(QSize, parentSize);
    QFETCH(int, layoutSpacing);
    QFETCH(QSize, percent);
    QFETCH(QSize, hint);

    auto parent = parentOfSize(parentSize.width(), parentSize.height(), layoutSpacing);
    // The parent deletes the label, so the plain pointer needs no delete. The same holds for the
    // other labels created with new here.
    auto* label = new ResizeLabel(parent.get());
    label->setText(QStringLiteral("Fläche 1"));
    label->setScaledSize(percent);
    QCOMPARE(label->scaledSize(), percent);
    QVERIFY(label->hasScaledContents());
    QCOMPARE(label->sizeHint(), hint);
}

// The percentages give a box, and the picture grows or shrinks to the largest size inside it that
// keeps its proportions. With 50 % of 800 x 600 the box is 400 x 300: a 200 x 100 picture is
// limited by the width and gives 400 x 200, a 100 x 200 one by the height and gives 150 x 300. In
// the truncating row the box is 200 x 600, and 200 * 7 / 3 = 466.67 becomes 466.
void TestResizeLabel::pictureHint_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<QSize>("percent");
    QTest::addColumn<QSize>("hint");

    // Parent 800 x 600.
    QTest::newRow("wide picture, height left over") << QSize(200, 100) << QSize(50, 50) << QSize(400, 200);
    QTest::newRow("tall picture, width left over") << QSize(100, 200) << QSize(50, 50) << QSize(150, 300);
    QTest::newRow("truncating") << QSize(3, 7) << QSize(25, 0) << QSize(200, 466);
    QTest::newRow("same aspect") << QSize(4, 3) << QSize(0, 0) << QSize(800, 600);
}

void TestResizeLabel::pictureHint()
{
    QFETCH(QSize, pictureSize);
    QFETCH(QSize, percent);
    QFETCH(QSize, hint);

    auto parent = parentOfSize(800, 600);
    auto* label = new ResizeLabel(parent.get());
    label->setScaledSize(percent);
    label->setImage(picture(pictureSize.width(), pictureSize.height()));
    // Setting a picture fixes both policies, so a layout would have to keep to the hint. Setting a
    // text returns them to Preferred, as pictureModeSurvivesText checks.
    QCOMPARE(label->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(label->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(label->sizeHint(), hint);
}

void TestResizeLabel::framedPicture_data()
{
    QTest::addColumn<int>("frameStyle");

    QTest::newRow("box") << int(QFrame::Box | QFrame::Plain);
    // A fresh label's style is "no frame, plain shadow", which is not 0.
    QTest::newRow("fresh label") << -1;
}

void TestResizeLabel::framedPicture()
{
    QFETCH(int, frameStyle);

    auto parent = parentOfSize(800, 600);
    auto* label = new ResizeLabel(parent.get());
    // A value of -1 leaves the style of the new label untouched.
    if (frameStyle >= 0)
        label->setFrameStyle(frameStyle);
    // Guards the precondition of this test: with a style of 0 the picture would not be scaled
    // again, which noFrameStyleShowsLastCopy covers.
    QVERIFY(label->frameStyle() != 0);
    label->setScaledSize(QSize(50, 50));
    label->setPixmap(QPixmap::fromImage(picture(200, 100)));

    QCOMPARE(label->sizeHint(), QSize(400, 200));
    QCOMPARE(label->lineWidth(), 7);
    // The line is taken off on both sides, then the proportions are restored: 400 x 200 less 14
    // each way is 386 x 186, and a 2:1 picture of height 186 is 372 wide.
    QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(372, 186));
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(label->palette().color(group, QPalette::WindowText), QColor(160, 160, 160));

    // A small share keeps a line of at least one pixel.
    label->setScaledSize(QSize(2, 2));
    // 2 % of 800 x 600 is a box of 16 x 12, in which the 2:1 picture takes 16 x 8. Less a line of
    // 1 on both sides that leaves 14 x 6, and so a pixmap of 12 x 6.
    QCOMPARE(label->sizeHint(), QSize(16, 8));
    QCOMPARE(label->lineWidth(), 1);
    QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(12, 6));
}

void TestResizeLabel::noFrameStyleShowsLastCopy()
{
    auto parent = parentOfSize(800, 600);
    auto* label = new ResizeLabel(parent.get());
    label->setScaledSize(QSize(50, 50));
    label->setImage(picture(200, 100));
    QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(372, 186));

    // setText clears the frame style; the picture is not scaled again.
    label->setText(QStringLiteral("Pause"));
    QCOMPARE(label->frameStyle(), 0);
    // Both the parent and the picture change while the style is 0, so the unchanged 372 x 186
    // shows that the old scaled copy is still the one returned.
    parent->resize(400, 300);
    label->setImage(picture(100, 100));
    QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(372, 186));

    // Setting the scaled size again with a frame style present scales the picture stored last, the
    // 100 x 100 one. Half of 400 x 300 is 200 x 150, so the square becomes 150 x 150.
    label->setFrameStyle(QFrame::Box);
    label->setScaledSize(QSize(50, 50));
    // Hint 150 x 150, line 3.
    QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(144, 144));

    // A label without frame style that never scaled a picture shows none.
    auto* bare = new ResizeLabel(parent.get());
    bare->setFrameStyle(0);
    bare->setScaledSize(QSize(50, 50));
    bare->setImage(picture(200, 100));
    QVERIFY(bare->pixmap(Qt::ReturnByValue).isNull());
}

void TestResizeLabel::pictureWithoutParent()
{
    ResizeLabel label;
    label.setScaledSize(QSize(50, 50));
    label.setImage(picture(200, 100));
    // Without a parent there is nothing to take a percentage of, so the hint must equal that of
    // the base class. The qualified call bypasses the override.
    QCOMPARE(label.sizeHint(), label.QLabel::sizeHint());
    QVERIFY(!label.pixmap(Qt::ReturnByValue).isNull());
}

void TestResizeLabel::scalingOff()
{
    auto parent = parentOfSize(1000, 600);
    auto* label = new ResizeLabel(parent.get());
    QLabel plain(QStringLiteral("Startnummer 100"));
    label->setText(plain.text());
    const QFont font = label->font();

    // One negative percentage is enough to switch scaling off, even if the other is valid. The
    // hint is then that of an ordinary QLabel with the same text, and resizing leaves the font
    // alone.
    label->setScaledSize(QSize(-1, 50));
    QVERIFY(!label->hasScaledContents());
    QCOMPARE(label->sizeHint(), plain.sizeHint());
    label->resize(900, 500);
    QCOMPARE(label->font(), font);

    // Scaling on, then off again.
    label->setScaledSize(QSize(0, 50));
    QVERIFY(label->font().pointSize() > font.pointSize());
    // Switching off keeps the previous pair, so scaledSize still reports (0, 50);
    // hasScaledContents is what tells whether scaling is on. The fitted font also stays and is not
    // set back to the original.
    label->setScaledSize(QSize(10, -1));
    QVERIFY(!label->hasScaledContents());
    QCOMPARE(label->scaledSize(), QSize(0, 50));
    const QFont fitted = label->font();
    QLabel same(label->text());
    same.setFont(fitted);
    QCOMPARE(label->sizeHint(), same.sizeHint());
    label->resize(100, 50);
    QCOMPARE(label->font(), fitted);
}

void TestResizeLabel::fileThatDoesNotLoad()
{
    const QString good = tempFilePath(QStringLiteral("flag.png"));
    QVERIFY(picture(20, 10).save(good));
    const QString broken = tempFilePath(QStringLiteral("broken.png"));
    {
        // The inner block closes the file before the label tries to read it, so the content has
        // been written out by then.
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no picture");
    }

    auto parent = parentOfSize(800, 600);
    auto* label = new ResizeLabel(parent.get());
    label->setScaledSize(QSize(50, 50));
    label->setImage(good);
    QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(372, 186));

    for (const QString& file : {broken, testWorkDir() + QStringLiteral("/missing.png"), QString()}) {
        // Loading the good picture first in each round ensures that the null pixmap comes from the
        // failed load and is not left over from the round before. A failed load still counts as a
        // picture: the policy stays Fixed and the hint is 0 x 0.
        label->setImage(good);
        label->setImage(file);
        QVERIFY2(label->pixmap(Qt::ReturnByValue).isNull(), qPrintable(file));
        QCOMPARE(label->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(label->sizeHint(), QSize(0, 0));
    }
}

void TestResizeLabel::pictureModeSurvivesText()
{
    auto parent = parentOfSize(800, 600);
    auto* label = new ResizeLabel(parent.get());
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setScaledSize(QSize(50, 50));
    label->setImage(picture(200, 100));
    const QFont font = label->font();

    label->setText(QStringLiteral("Pause"));
    QCOMPARE(label->frameStyle(), 0);
    QCOMPARE(label->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(label->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    // QLabel itself discards its pixmap when a text is set, so this check pins down that the
    // picture remains available here.
    QVERIFY(!label->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(label->font(), font); // no text fitting in picture mode
}

void TestResizeLabel::moveAndResizeRescale()
{
    auto parent = parentOfSize(800, 600);
    auto* pictureLabel = new ResizeLabel(parent.get());
    pictureLabel->setScaledSize(QSize(50, 50));
    pictureLabel->setImage(picture(200, 100));
    auto* textLabel = new ResizeLabel(parent.get());
    textLabel->setScaledSize(QSize(50, 50));
    textLabel->setText(QStringLiteral("233,67"));
    // Qt holds back move and resize events for hidden widgets until they are shown. The window
    // must therefore be visible for the calls below to take effect at once.
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent.get()));
    QCOMPARE(pictureLabel->pixmap(Qt::ReturnByValue).size(), QSize(372, 186));
    const int textSize = textLabel->font().pointSize();

    // The parent shrinks without its labels being told; moving them rescales.
    parent->setFixedSize(400, 300);
    pictureLabel->move(5, 5);
    // Hint 200 x 100, line 3.
    QCOMPARE(pictureLabel->pixmap(Qt::ReturnByValue).size(), QSize(188, 94));
    textLabel->move(5, 5);
    QVERIFY(textLabel->font().pointSize() < textSize);

    parent->setFixedSize(800, 600);
    // The size passed here does not matter, since the target comes from the parent and not from
    // the label. Any change of size triggers the rescaling, so the picture returns to 372 x 186
    // although 10 x 10 was asked for.
    pictureLabel->resize(10, 10);
    QCOMPARE(pictureLabel->pixmap(Qt::ReturnByValue).size(), QSize(372, 186));
    textLabel->resize(10, 10);
    // The same parent size must give the same point size again, whatever smaller font the label
    // had in between.
    QCOMPARE(textLabel->font().pointSize(), textSize);
}

void TestResizeLabel::fitText_data()
{
    QTest::addColumn<QSize>("parentSize");
    QTest::addColumn<QSize>("percent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wrap");

    QTest::newRow("start number") << QSize(1000, 600) << QSize(15, 9) << QStringLiteral("100") << false;
    QTest::newRow("name line") << QSize(1000, 600) << QSize(0, 10)
                               << QStringLiteral("Sophie-Charlotte Musterfrau-Beispiel") << false;
    QTest::newRow("markup") << QSize(1000, 600) << QSize(60, 7)
                            << QStringLiteral("<b>4er</b> Kunstradsport Schülerinnen U9") << false;
    QTest::newRow("wrapped club") << QSize(1000, 600) << QSize(50, 30)
                                  << QStringLiteral("RV Edelweiß Musterstadt-Nord 1896 e.V.") << true;
}

void TestResizeLabel::fitText()
{
    QFETCH(QSize, parentSize);
    QFETCH(QSize, percent);
    QFETCH(QString, text);
    QFETCH(bool, wrap);

    auto parent = parentOfSize(parentSize.width(), parentSize.height());
    auto* label = new ResizeLabel(parent.get());
    label->setText(text);
    label->setWordWrap(wrap);
    label->setScaledSize(percent);
    // The text has to fit into 95 % of the hint, not all of it. For the name line the hint is 1000
    // x 60 and the target 950 x 57.
    const QSizeF target = QSizeF(label->sizeHint()) * 0.95;
    const int size = label->font().pointSize();
    QVERIFY(size > 2 && size < 500);
    QVERIFY(textFits(*label, size, target));
    // The search can stop one step short of the largest size that fits, so size + 1 may still fit
    // and only size + 2 is certain to be too large. The bounds rows show this too, ending at 498
    // below a limit of 500.
    QVERIFY(!textFits(*label, size + 2, target));
}

void TestResizeLabel::fitTextBounds_data()
{
    QTest::addColumn<QSize>("parentSize");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("smallest");   // the smallest point size asked for; 0: none
    QTest::addColumn<int>("pointSize");

    // When nothing fits, the search ends at 2 points, or at the smallest size asked for. That
    // minimum wins over fitting: with 12 the text stays at 12 points even in a 4 x 4 parent. It
    // does not change the result when there is plenty of room.
    QTest::newRow("fits nowhere") << QSize(4, 4) << false << 0 << 2;
    QTest::newRow("fits nowhere, wrapped") << QSize(4, 4) << true << 0 << 2;
    QTest::newRow("fits nowhere, at least 12 points") << QSize(4, 4) << false << 12 << 12;
    QTest::newRow("fits nowhere, wrapped, at least 12 points") << QSize(4, 4) << true << 12 << 12;
    // From 10 points the search halves towards 500 and stops after nine
    // measurements: 10, 255, 377, 438, 469, 484, 492, 496, 498.
    QTest::newRow("fits everywhere") << QSize(60000, 60000) << false << 0 << 498;
    QTest::newRow("fits everywhere, wrapped") << QSize(60000, 60000) << true << 0 << 498;
    QTest::newRow("fits everywhere, at least 12 points") << QSize(60000, 60000) << false << 12 << 498;
}

void TestResizeLabel::fitTextBounds()
{
    QFETCH(QSize, parentSize);
    QFETCH(bool, wrap);
    QFETCH(int, smallest);
    QFETCH(int, pointSize);

    auto parent = parentOfSize(parentSize.width(), parentSize.height());
    auto* label = new ResizeLabel(parent.get());
    label->setWordWrap(wrap);
    label->setSmallestPointSize(smallest);
    label->setText(QStringLiteral("Fläche 2"));
    // Neither the text nor the minimum size changes the font while scaling is off, so it still has
    // the 10 points from initTestCase. The search in setScaledSize starts from there.
    QCOMPARE(label->font().pointSize(), 10);
    label->setScaledSize(QSize(0, 0));
    QCOMPARE(label->font().pointSize(), pointSize);
}

// The line splits its width 70 to 30 between the two labels and passes the height percentage on to
// both. A height of -1 makes all four shares -1, which leaves both labels unscaled.
void TestResizeLabel::resizeLine_data()
{
    QTest::addColumn<int>("heightPercent");
    QTest::addColumn<QSize>("leftShare");
    QTest::addColumn<QSize>("rightShare");
    QTest::addColumn<bool>("scaling");

    QTest::newRow("40 %") << 40 << QSize(70, 40) << QSize(30, 40) << true;
    QTest::newRow("full height") << 0 << QSize(70, 0) << QSize(30, 0) << true;
    QTest::newRow("unscaled") << -1 << QSize(-1, -1) << QSize(-1, -1) << false;
}

void TestResizeLabel::resizeLine()
{
    QFETCH(int, heightPercent);
    QFETCH(QSize, leftShare);
    QFETCH(QSize, rightShare);
    QFETCH(bool, scaling);

    QWidget window;
    auto* line = new ResizeLine(&window, heightPercent);
    QCOMPARE(line->parentWidget(), &window);
    ResizeLabel* left = line->leftLabel();
    ResizeLabel* right = line->rightLabel();
    QVERIFY(left && right && left != right);
    QCOMPARE(left->parentWidget(), line);
    QCOMPARE(right->parentWidget(), line);
    QCOMPARE(left->scaledSize(), leftShare);
    QCOMPARE(right->scaledSize(), rightShare);
    QCOMPARE(left->hasScaledContents(), scaling);
    QCOMPARE(right->hasScaledContents(), scaling);

    auto* layout = qobject_cast<QHBoxLayout*>(line->layout());
    QVERIFY(layout);
    // Checked before the items are accessed, because itemAt returns null for an index out of
    // range.
    QCOMPARE(layout->count(), 3);
    QCOMPARE(layout->itemAt(0)->widget(), left);
    // The stretchable space between the labels takes up spare width, keeping one label at each
    // end. spacerItem returns null for an item that holds a widget.
    QVERIFY(layout->itemAt(1)->spacerItem());
    QCOMPARE(layout->stretch(1), 10);
    QCOMPARE(layout->itemAt(2)->widget(), right);
}

void TestResizeLabel::veltoTitle()
{
    // The comparison is exact, including the opening tag in capitals and the closing one in small
    // letters.
    const QString prefix = QStringLiteral("<HTML><font size=\"+2\" color=\"#FFFFFF\"><b>");
    const QString suffix = QStringLiteral("</b></font></html>");

    QWidget window;
    VeltoTitle title(QStringLiteral("Vorbereitung"), &window);
    QCOMPARE(title.text(), prefix + QStringLiteral("Vorbereitung") + suffix);
    QCOMPARE(title.alignment(), Qt::AlignCenter);
    // The background colour in the palette is painted by Qt only if the widget fills its
    // background.
    QVERIFY(title.autoFillBackground());
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(title.palette().color(group, title.backgroundRole()), QColor(1, 80, 5));

    title.setText(QStringLiteral("Urkunden Export"));
    // A new title is wrapped afresh, so the markup appears once and does not nest around the
    // earlier text.
    QCOMPARE(title.text(), prefix + QStringLiteral("Urkunden Export") + suffix);

    // Without a title the text stays empty, with no markup around nothing, but the background
    // colour is set all the same.
    VeltoTitle empty(&window);
    QVERIFY(empty.text().isEmpty());
    QCOMPARE(empty.palette().color(empty.backgroundRole()), QColor(1, 80, 5));
}

JORV_TEST_MAIN(TestResizeLabel)

} // namespace tst_resizelabel
#include "tst_resizelabel.moc"
