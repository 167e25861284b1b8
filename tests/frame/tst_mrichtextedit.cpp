/*
 * Drives an MRichTextEdit through its slots, its tool buttons and its inner text edit, then checks
 * the resulting document, the state of the buttons and boxes, and the HTML it returns. The helpers
 * find child widgets by object name, set the cursor or a selection, and read character formats and
 * icon colours back. A typical test fills a new editor, places the cursor, triggers one action and
 * then looks at the characters inside and outside the range that should have changed. Colour
 * dialogs are answered by a PromptRecorder, whose answers are queued before the action that opens
 * the dialog. The application font, the clipboard and the HTML writer are shared by the whole
 * process and outlive a single editor.
 */
#include "frame/documentseam.h"
#include "frame/mrichtextedit.h"
#include "testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QtTest>
#include "testmain.h"

namespace tst_mrichtextedit {

namespace {

// The lookup goes by object name, so renaming the child widget in the editor breaks these tests at
// run time and not at compile time. A name that is not found gives a null pointer.
QTextEdit* textEditOf(MRichTextEdit& editor)
{
    return editor.findChild<QTextEdit*>(QStringLiteral("textEdit"));
}

QToolButton* button(MRichTextEdit& editor, const char* name)
{
    auto* found = editor.findChild<QToolButton*>(QLatin1String(name));
    // qFatal ends the whole test program with the missing name in its message. Without it a
    // renamed button would show up as a crash on a null pointer in some later line.
    if (!found)
        qFatal("no button %s", name);
    return found;
}

// Unlike button(), this returns null for an unknown name, and the callers use the result at once.
QComboBox* combo(MRichTextEdit& editor, const char* name)
{
    return editor.findChild<QComboBox*>(QLatin1String(name));
}

// The character formats of the text of one block, fragment by fragment.
QList<QTextCharFormat> formatsOf(const QTextBlock& block)
{
    // An empty block has no fragments and gives an empty list. A loop over the result then checks
    // nothing, so a test that depends on the loop needs text in the block.
    QList<QTextCharFormat> formats;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        formats << it.fragment().charFormat();
    return formats;
}

// With the default anchor of -1 the cursor is set without a selection. Any anchor from 0 up
// selects the text between anchor and position: putCursor(edit, 9, 5) selects the characters 5 to
// 8 and leaves the cursor at 9.
void putCursor(QTextEdit* edit, int position, int anchor = -1)
{
    QTextCursor cursor(edit->document());
    // The anchor has to be set first, since a plain setPosition moves both ends. The second call
    // then moves the position alone.
    cursor.setPosition(anchor < 0 ? position : anchor);
    if (anchor >= 0)
        cursor.setPosition(position, QTextCursor::KeepAnchor);
    // The cursor built above is a separate object. The editor and its buttons notice the new place
    // once it is handed to the text edit.
    edit->setTextCursor(cursor);
}

// Which of left, centre and right is checked, as "l", "c", "r" letters.
QString checkedAlignments(MRichTextEdit& editor)
{
    // The letters are joined rather than returning the first match, so two checked buttons give a
    // string such as "lr" and none gives an empty one. Comparing with a single letter therefore
    // also proves that the other two buttons are unchecked.
    QString checked;
    if (button(editor, "alignLeftButton")->isChecked())
        checked += QLatin1Char('l');
    if (button(editor, "alignCenterButton")->isChecked())
        checked += QLatin1Char('c');
    if (button(editor, "alignRightButton")->isChecked())
        checked += QLatin1Char('r');
    return checked;
}

QColor iconColor(QToolButton* button)
{
    // The icon is drawn at the button's own icon size and one pixel inside it is read. The icon
    // must be at least 5 pixels wide and high for the point (4, 4) to exist.
    return button->icon().pixmap(button->iconSize()).toImage().pixelColor(4, 4);
}

// Chooses the colour in the colour dialog and accepts it.
PromptRecorder::DialogAction choose(const QColor& color)
{
    // The colour is captured by value because the action runs later, when the dialog opens. The
    // cast is unchecked, so the action may be queued only where the next dialog is a QColorDialog.
    return [color](QDialog& dialog) {
        static_cast<QColorDialog&>(dialog).setCurrentColor(color);
        return int(QDialog::Accepted);
    };
}

} // namespace

// QtTest finds the tests through the private slots and runs them in the order of declaration. A
// slot ending in _data fills the table for the test of the same name, which then runs once per
// row. Each test builds its own editor, so text, cursor and undo history do not carry over from
// one to the next.
class TestMRichTextEdit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void freshEditor();
    void setText_data();
    void setText();
    void textStyle_data();
    void textStyle();
    void standardStyleRemovesFormatting();
    void fontState_data();
    void fontState();
    void characterButtons();
    void textSize_data();
    void textSize();
    void bulletReplacesOrderedList();
    void uncheckedListKeepsIndent();
    void alignmentButtons_data();
    void alignmentButtons();
    void alignmentButtonsStayWithinList();
    void textColor();
    void cancelledColorDialogRemovesColor();
    void colorKeepsOtherFormats();
    void backgroundColor();
    void clearFormatting();
    void pasteFollowsClipboard();
    void editButtons();
    void htmlFragment();
};

// QtTest calls this slot once before the first test, so the editors in this class are created
// under the changed application font.
void TestMRichTextEdit::initTestCase()
{
    // Neither 10 points nor a heading size: the editor must start with 10
    // points all the same.
    QFont font = QApplication::font();
    font.setPointSize(11);
    QApplication::setFont(font);
}

void TestMRichTextEdit::freshEditor()
{
    // The recorder is created before the editor, so the empty lists checked at the end also cover
    // the constructor.
    PromptRecorder recorder;
    MRichTextEdit editor(nullptr);
    QCOMPARE(combo(editor, "sizeBox")->currentText(), QStringLiteral("10"));
    QCOMPARE(combo(editor, "paragraphBox")->currentIndex(), 0);
    QCOMPARE(combo(editor, "paragraphBox")->count(), 6);
    for (const char* name : { "boldButton", "italicButton", "underlineButton", "strikeOutButton" })
        QVERIFY2(!button(editor, name)->isChecked(), name);

    QTextEdit* edit = textEditOf(editor);
    // The text is typed and not set, because the typed characters must pick up the format and the
    // paragraph margin that the editor prepared for its empty document.
    QTest::keyClicks(edit, QStringLiteral("Hallo"));
    const QTextBlock block = edit->document()->firstBlock();
    QCOMPARE(block.text(), QStringLiteral("Hallo"));
    QCOMPARE(block.blockFormat().bottomMargin(), 12.0);
    for (const QTextCharFormat& format : formatsOf(block)) {
        QCOMPARE(format.fontPointSize(), 10.0);
        QCOMPARE(format.fontWeight(), 50);
    }
    QVERIFY(recorder.prompts.isEmpty());
    QVERIFY(recorder.dialogs.isEmpty());
}

void TestMRichTextEdit::setText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<bool>("bold");

    QTest::newRow("empty") << "" << "" << false;
    QTest::newRow("plain") << "Vereinsmeister 2024" << "Vereinsmeister 2024" << false;
    // Tags alone do not make a text HTML. The rows expect "a <b>b</b>" and " <b>fett</b>" to stay
    // literal, while a text that begins directly with a tag is read as markup.
    QTest::newRow("markup later") << "a <b>b</b>" << "a <b>b</b>" << false;
    QTest::newRow("blank before markup") << " <b>fett</b>" << " <b>fett</b>" << false;
    QTest::newRow("html") << "<b>fett</b>" << "fett" << true;
}

void TestMRichTextEdit::setText()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QFETCH(bool, bold);

    MRichTextEdit editor(nullptr);
    QSignalSpy changed(&editor, &MRichTextEdit::textChanged);
    editor.setText(text);
    QTextEdit* edit = textEditOf(editor);
    QCOMPARE(edit->toPlainText(), plain);
    // At least one signal is asked for, not exactly one, so the editor is free to change its
    // document in several steps. The empty text must be announced as well.
    QVERIFY(changed.count() >= 1);
    if (!plain.isEmpty()) {
        // A cursor's character format is that of the character before it, so the end of the text
        // gives the format of the last character. An empty text has no such character and is left
        // out.
        putCursor(edit, plain.size());
        // Weights above 57 count as bold here, the same limit that the rows of fontState() test
        // from both sides with 57 and 58.
        QCOMPARE(edit->textCursor().charFormat().fontWeight() > 57, bold);
    }
}

void TestMRichTextEdit::textStyle_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("bold");

    QTest::newRow("heading 1") << 1 << 18.0 << false << true;
    QTest::newRow("heading 2") << 2 << 16.0 << true << true;
    QTest::newRow("heading 3") << 3 << 14.0 << false << true;
    QTest::newRow("heading 4") << 4 << 12.0 << true << true;
}

void TestMRichTextEdit::textStyle()
{
    QFETCH(int, index);
    QFETCH(double, pointSize);
    QFETCH(bool, italic);
    QFETCH(bool, bold);

    MRichTextEdit editor(nullptr);
    editor.setPlainText(QStringLiteral("Erster Absatz\nZweiter Absatz\nDritter"));
    QTextEdit* edit = textEditOf(editor);
    const QTextBlock second = edit->document()->findBlockByNumber(1);
    // There is no selection, just a cursor three characters into the second paragraph. The style
    // must still reach the whole paragraph, which is why all its fragments are checked below.
    putCursor(edit, second.position() + 3);
    editor.textStyle(index);

    for (const QTextCharFormat& format : formatsOf(second)) {
        QCOMPARE(format.fontPointSize(), pointSize);
        QCOMPARE(format.fontItalic(), italic);
        QCOMPARE(format.fontWeight() > 57, bold);
    }
    // The paragraphs before and after must keep the 10 points and the upright font, which shows
    // that the style stops at the paragraph borders.
    for (int other : { 0, 2 }) {
        for (const QTextCharFormat& format : formatsOf(edit->document()->findBlockByNumber(other))) {
            QCOMPARE(format.fontPointSize(), 10.0);
            QVERIFY(!format.fontItalic());
        }
    }
    QCOMPARE(combo(editor, "paragraphBox")->currentIndex(), index);

    // One undo step takes the whole change back.
    edit->undo();
    // The block is a handle into the document and not a copy, so the same variable now shows the
    // formats after the undo.
    for (const QTextCharFormat& format : formatsOf(second))
        QCOMPARE(format.fontPointSize(), 10.0);
}

void TestMRichTextEdit::standardStyleRemovesFormatting()
{
    MRichTextEdit editor(nullptr);
    editor.setPlainText(QStringLiteral("Titel"));
    QTextEdit* edit = textEditOf(editor);
    putCursor(edit, 2);
    // Heading 2 sets size, weight and italics, so index 0 has something to remove afterwards.
    editor.textStyle(2);
    editor.textStyle(0);
    const QList<QTextCharFormat> formats = formatsOf(edit->document()->firstBlock());
    // Without this check an empty list would let the loop below pass without looking at a single
    // format.
    QVERIFY(!formats.isEmpty());
    for (const QTextCharFormat& format : formats) {
        // The properties must be gone, not set to ordinary values. A format with an explicit 10
        // points would look much the same but fail here.
        for (int property : { int(QTextFormat::FontPointSize), int(QTextFormat::FontWeight),
                              int(QTextFormat::FontItalic) })
            QVERIFY2(!format.hasProperty(property), qPrintable(QString::number(property)));
    }

    editor.textStyle(5);
    for (const QTextCharFormat& format : formatsOf(edit->document()->firstBlock())) {
        QCOMPARE(format.fontFamily(), QStringLiteral("Monospace"));
        QVERIFY(format.fontFixedPitch());
        QCOMPARE(format.fontStyleHint(), QFont::Monospace);
        QCOMPARE(format.fontStyleStrategy(), QFont::PreferDefault);
    }
    QCOMPARE(combo(editor, "paragraphBox")->currentIndex(), 5);
}

void TestMRichTextEdit::fontState_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<bool>("fixedPitch");
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("paragraph");
    QTest::addColumn<QString>("sizeText");
    QTest::addColumn<bool>("bold");

    // The size decides the paragraph entry first: 18, 16, 14 and 12 points stand for the headings
    // 1 to 4, whatever the weight. Entry 5 needs both the family Monospace and fixed pitch at
    // another size, and everything else shows entry 0.
    QTest::newRow("plain") << "Sans" << 10.0 << false << 50 << 0 << "10" << false;
    QTest::newRow("heading 1 size") << "Sans" << 18.0 << false << 75 << 1 << "18" << true;
    QTest::newRow("heading 4 size") << "Sans" << 12.0 << false << 50 << 4 << "12" << false;
    QTest::newRow("monospace") << "Monospace" << 10.0 << true << 50 << 5 << "10" << false;
    QTest::newRow("size wins over monospace") << "Monospace" << 14.0 << true << 50 << 3 << "14" << false;
    QTest::newRow("monospace without fixed pitch") << "Monospace" << 10.0 << false << 50 << 0 << "10" << false;
    QTest::newRow("fixed pitch of another family") << "Courier" << 10.0 << true << 50 << 0 << "10" << false;
    QTest::newRow("weight 57 is not bold") << "Sans" << 10.0 << false << 57 << 0 << "10" << false;
    QTest::newRow("weight 58 is bold") << "Sans" << 10.0 << false << 58 << 0 << "10" << true;
    // A size that the list does not offer leaves the size box empty, so it does not show a
    // neighbouring size that would be wrong.
    QTest::newRow("size not in the list") << "Sans" << 10.5 << false << 50 << 0 << "" << false;
}

void TestMRichTextEdit::fontState()
{
    QFETCH(QString, family);
    QFETCH(double, pointSize);
    QFETCH(bool, fixedPitch);
    QFETCH(int, weight);
    QFETCH(int, paragraph);
    QFETCH(QString, sizeText);
    QFETCH(bool, bold);

    MRichTextEdit editor(nullptr);
    QTextCharFormat format;
    format.setFontFamily(family);
    format.setFontPointSize(pointSize);
    format.setFontFixedPitch(fixedPitch);
    format.setFontWeight(weight);
    // The slot is called directly with a made-up format, so the test needs no text and no cursor,
    // and the family need not be installed.
    editor.slotCurrentCharFormatChanged(format);
    QCOMPARE(combo(editor, "paragraphBox")->currentIndex(), paragraph);
    QCOMPARE(combo(editor, "sizeBox")->currentText(), sizeText);
    QCOMPARE(button(editor, "boldButton")->isChecked(), bold);
}

void TestMRichTextEdit::characterButtons()
{
    MRichTextEdit editor(nullptr);
    editor.show();
    // The focus check further down needs a window that is really on screen, so the test waits for
    // it here.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setPlainText(QStringLiteral("eins zwei drei"));
    QTextEdit* edit = textEditOf(editor);

    // Without a selection the word under the cursor changes.
    putCursor(edit, 6);
    QTest::mouseClick(button(editor, "boldButton"), Qt::LeftButton);
    QTest::mouseClick(button(editor, "italicButton"), Qt::LeftButton);
    QTest::mouseClick(button(editor, "underlineButton"), Qt::LeftButton);
    QTest::mouseClick(button(editor, "strikeOutButton"), Qt::LeftButton);
    QTextCursor probe(edit->document());
    // The probe is a cursor of its own and leaves the editor's cursor alone. It reads the
    // character before its position: 7 lies in "zwei", and 3, used below, lies in "eins", which
    // must stay plain.
    probe.setPosition(7);
    QTextCharFormat format = probe.charFormat();
    QCOMPARE(format.fontWeight(), 75);
    QVERIFY(format.fontItalic());
    QCOMPARE(format.underlineStyle(), QTextCharFormat::SingleUnderline);
    QVERIFY(format.fontStrikeOut());
    probe.setPosition(3);
    QCOMPARE(probe.charFormat().fontWeight(), 50);
    QVERIFY(!probe.charFormat().fontItalic());
    // Clicking a button must give the focus back to the text, so that the user can go on typing.
    QVERIFY(edit->hasFocus());

    // Unchecking takes it back.
    putCursor(edit, 6);
    // The buttons are still checked from the first round, so these clicks uncheck them. If they
    // did not match the format under the cursor, the click would set bold again.
    QTest::mouseClick(button(editor, "boldButton"), Qt::LeftButton);
    QTest::mouseClick(button(editor, "underlineButton"), Qt::LeftButton);
    probe.setPosition(7);
    QCOMPARE(probe.charFormat().fontWeight(), 50);
    QCOMPARE(probe.charFormat().underlineStyle(), QTextCharFormat::NoUnderline);
}

void TestMRichTextEdit::textSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("pointSize");

    QTest::newRow("whole number") << "14" << 14.0;
    QTest::newRow("fraction") << "10.5" << 10.5;
    // Point and comma are both accepted as the decimal mark, but just one of them once. The rows
    // with an unusable text expect 10.0, the size the text had before, so such input changes
    // nothing.
    QTest::newRow("fraction with a comma") << "10,5" << 10.5;
    QTest::newRow("two marks") << "10,5.5" << 10.0;
    QTest::newRow("zero") << "0" << 10.0;
    QTest::newRow("negative") << "-3" << 10.0;
    QTest::newRow("no number") << "gross" << 10.0;
    QTest::newRow("empty") << "" << 10.0;
}

void TestMRichTextEdit::textSize()
{
    QFETCH(QString, text);
    QFETCH(double, pointSize);

    MRichTextEdit editor(nullptr);
    editor.setPlainText(QStringLiteral("eins zwei"));
    QTextEdit* edit = textEditOf(editor);
    // Selects "zwei", the characters 5 to 8. Position 7 below reads from inside the selection and
    // position 2 from "eins" outside it.
    putCursor(edit, 9, 5);
    editor.textSize(text);
    QTextCursor probe(edit->document());
    probe.setPosition(7);
    QCOMPARE(probe.charFormat().fontPointSize(), pointSize);
    probe.setPosition(2);
    QCOMPARE(probe.charFormat().fontPointSize(), 10.0);
}

void TestMRichTextEdit::bulletReplacesOrderedList()
{
    MRichTextEdit editor(nullptr);
    editor.setPlainText(QStringLiteral("Punkt"));
    QTextEdit* edit = textEditOf(editor);
    QToolButton* bullet = button(editor, "bulletListButton");
    QToolButton* ordered = button(editor, "orderedListButton");

    // The paragraph becomes a numbered list first, so that the click on the other button has a
    // list to replace.
    QTest::mouseClick(ordered, Qt::LeftButton);
    QVERIFY(ordered->isChecked());
    QVERIFY(edit->textCursor().currentList());
    QCOMPARE(edit->textCursor().currentList()->format().style(), QTextListFormat::ListDecimal);

    QTest::mouseClick(bullet, Qt::LeftButton);
    QVERIFY(bullet->isChecked());
    QVERIFY(!ordered->isChecked());
    QTextList* list = edit->textCursor().currentList();
    QVERIFY(list);
    QCOMPARE(list->format().style(), QTextListFormat::ListDisc);
    // The paragraph must be the one item of the new list. Being in a list at all would not show
    // that the style was changed cleanly.
    QCOMPARE(list->count(), 1);
}

void TestMRichTextEdit::uncheckedListKeepsIndent()
{
    MRichTextEdit editor(nullptr);
    editor.setPlainText(QStringLiteral("eingerückt"));
    QTextEdit* edit = textEditOf(editor);
    QTextCursor cursor = edit->textCursor();
    QTextBlockFormat indented;
    // The indent is set before the list exists, so the value 2 can be told from an indent that the
    // list brings along.
    indented.setIndent(2);
    indented.setAlignment(Qt::AlignRight);
    cursor.mergeBlockFormat(indented);

    editor.listBullet(true);
    QVERIFY(edit->textCursor().currentList());
    editor.listBullet(false);
    const QTextBlockFormat format = edit->document()->firstBlock().blockFormat();
    QVERIFY(!edit->textCursor().currentList());
    QCOMPARE(format.indent(), 2);
    // Switching the list off keeps the indent but drops the alignment: the right alignment set
    // above must be gone as a property, not replaced by left.
    QVERIFY(!format.hasProperty(QTextFormat::BlockAlignment));
}

void TestMRichTextEdit::alignmentButtons_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("checked");

    QTest::newRow("right") << "alignRightButton" << int(Qt::AlignRight) << "r";
    // The full alignment value is compared as a number, so Qt::AlignHCenter alone, which is 4,
    // would not pass.
    QTest::newRow("centre") << "alignCenterButton" << 132 << "c";
    QTest::newRow("left") << "alignLeftButton" << int(Qt::AlignLeft) << "l";
}

void TestMRichTextEdit::alignmentButtons()
{
    QFETCH(QString, action);
    QFETCH(int, alignment);
    QFETCH(QString, checked);

    MRichTextEdit editor(nullptr);
    editor.setPlainText(QStringLiteral("erster\nzweiter"));
    QTextEdit* edit = textEditOf(editor);
    putCursor(edit, 2);
    QTest::mouseClick(button(editor, qPrintable(action)), Qt::LeftButton);
    QCOMPARE(int(edit->document()->firstBlock().blockFormat().alignment()), alignment);
    QCOMPARE(checkedAlignments(editor), checked);

    // The buttons follow the cursor into a paragraph of its own alignment
    // and back.
    putCursor(edit, 10);
    // Position 10 lies in "zweiter", which starts at 7. That paragraph was not touched by the
    // click and still shows left.
    QCOMPARE(checkedAlignments(editor), QStringLiteral("l"));
    putCursor(edit, 3);
    QCOMPARE(checkedAlignments(editor), checked);
}

void TestMRichTextEdit::alignmentButtonsStayWithinList()
{
    MRichTextEdit editor(nullptr);
    editor.setHtml(QStringLiteral("<ul><li>eins</li><li align=\"right\">zwei</li></ul>"
                                  "<ul><li>drei</li></ul><p align=\"center\">Schluss</p>"));
    QTextEdit* edit = textEditOf(editor);
    const QTextDocument* document = edit->document();
    // The positions below are looked up by block number: 0 and 1 are the first list, 2 is the
    // second list and 3 is the closing paragraph.
    QCOMPARE(document->blockCount(), 4);

    putCursor(edit, document->findBlockByNumber(0).position() + 1);
    QCOMPARE(checkedAlignments(editor), QStringLiteral("l"));
    QVERIFY(button(editor, "bulletListButton")->isChecked());

    // Same list, and another list of the same style: the buttons stay.
    putCursor(edit, document->findBlockByNumber(1).position() + 1);
    // This item is aligned right in the HTML, so "l" is the state kept from the first item and not
    // the item's own alignment. The order of the cursor moves therefore matters in this test.
    QCOMPARE(checkedAlignments(editor), QStringLiteral("l"));
    putCursor(edit, document->findBlockByNumber(2).position() + 1);
    QCOMPARE(checkedAlignments(editor), QStringLiteral("l"));
    QVERIFY(button(editor, "bulletListButton")->isChecked());

    // Out of the lists the buttons follow again; a centred paragraph read
    // from HTML shows the centre button.
    putCursor(edit, document->findBlockByNumber(3).position() + 1);
    QCOMPARE(checkedAlignments(editor), QStringLiteral("c"));
    QVERIFY(!button(editor, "bulletListButton")->isChecked());

    // Aligning a list paragraph shows its new alignment.
    putCursor(edit, document->findBlockByNumber(0).position() + 1);
    // Using an alignment action updates the buttons even inside a list, where moving the cursor
    // does not.
    editor.alignRight();
    QCOMPARE(checkedAlignments(editor), QStringLiteral("r"));
}

void TestMRichTextEdit::textColor()
{
    PromptRecorder recorder;
    MRichTextEdit editor(nullptr);
    editor.setPlainText(QStringLiteral("rot oder nicht"));
    QTextEdit* edit = textEditOf(editor);
    putCursor(edit, 1);
    // The answer has to be queued before the click, because the dialog opens and closes while the
    // click is being handled.
    recorder.queueDialog(choose(Qt::red));
    QTest::mouseClick(button(editor, "textColorButton"), Qt::LeftButton);

    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(recorder.dialogs[0].className, QStringLiteral("QColorDialog"));
    QTextCursor probe(edit->document());
    probe.setPosition(2);
    QCOMPARE(probe.charFormat().foreground(), QBrush(Qt::red));
    probe.setPosition(6);
    // The neighbouring word must have no colour property at all, so it keeps following the default
    // text colour.
    QVERIFY(!probe.charFormat().hasProperty(QTextFormat::ForegroundBrush));
    QCOMPARE(iconColor(button(editor, "textColorButton")), QColor(Qt::red));

    // The button follows the colour under the cursor.
    putCursor(edit, 6);
    // For text without a colour of its own the icon shows the window text colour of the palette.
    QCOMPARE(iconColor(button(editor, "textColorButton")), QApplication::palette().color(QPalette::WindowText));
    putCursor(edit, 2);
    QCOMPARE(iconColor(button(editor, "textColorButton")), QColor(Qt::red));
}

void TestMRichTextEdit::cancelledColorDialogRemovesColor()
{
    PromptRecorder recorder;
    MRichTextEdit editor(nullptr);
    editor.setHtml(QStringLiteral("<span style=\"color:#0000ff\">blau</span> schwarz"));
    QTextEdit* edit = textEditOf(editor);
    putCursor(edit, 2);
    QCOMPARE(iconColor(button(editor, "textColorButton")), QColor(Qt::blue));
    recorder.queueDialog(QDialog::Rejected);
    editor.textFgColor();

    QCOMPARE(recorder.dialogs.size(), 1);
    QTextCursor probe(edit->document());
    probe.setPosition(2);
    // Rejecting the dialog does not leave the text as it was: it takes the blue away, and the
    // button goes back to the default colour. Cancelling is thus the way to remove a colour.
    QVERIFY(!probe.charFormat().hasProperty(QTextFormat::ForegroundBrush));
    QCOMPARE(iconColor(button(editor, "textColorButton")), QApplication::palette().color(QPalette::WindowText));
}

void TestMRichTextEdit::colorKeepsOtherFormats()
{
    PromptRecorder recorder;
    MRichTextEdit editor(nullptr);
    editor.setHtml(QStringLiteral("normal <b>fett</b> <span style=\"color:#0000ff\">blau</span>"));
    QTextEdit* edit = textEditOf(editor);
    // characterCount() includes the closing paragraph mark, so the last cursor position is one
    // less. With anchor 0 this selects the whole text "normal fett blau", 16 characters.
    putCursor(edit, edit->document()->characterCount() - 1, 0);

    recorder.queueDialog(choose(Qt::green));
    editor.textFgColor();
    QTextCursor probe(edit->document());
    // The three positions lie in "normal", "fett" and "blau", so plain, bold and already coloured
    // text are each checked.
    for (int position : { 2, 9, 14 }) {
        probe.setPosition(position);
        QCOMPARE(probe.charFormat().foreground(), QBrush(Qt::green));
    }
    probe.setPosition(2);
    QCOMPARE(probe.charFormat().fontWeight(), 50);
    probe.setPosition(9);
    QCOMPARE(probe.charFormat().fontWeight(), 75);

    // The cursor is not set again, so the second dialog works on the selection from above. "fett"
    // must lose its colour and keep its weight of 75, which shows that the colour alone is
    // removed.
    recorder.queueDialog(QDialog::Rejected);
    editor.textFgColor();
    probe.setPosition(9);
    QVERIFY(!probe.charFormat().hasProperty(QTextFormat::ForegroundBrush));
    QCOMPARE(probe.charFormat().fontWeight(), 75);
}

void TestMRichTextEdit::backgroundColor()
{
    PromptRecorder recorder;
    MRichTextEdit editor(nullptr);
    editor.setPlainText(QStringLiteral("gelb hinterlegt"));
    QTextEdit* edit = textEditOf(editor);
    putCursor(edit, 2);
    recorder.queueDialog(choose(Qt::yellow));
    editor.textBgColor();
    QTextCursor probe(edit->document());
    probe.setPosition(2);
    QCOMPARE(probe.charFormat().background(), QBrush(Qt::yellow));
    QVERIFY(!probe.charFormat().hasProperty(QTextFormat::ForegroundBrush));
    // The text colour button belongs to the foreground and must not take on the yellow of the
    // background.
    QCOMPARE(iconColor(button(editor, "textColorButton")), QApplication::palette().color(QPalette::WindowText));

    recorder.queueDialog(QDialog::Rejected);
    editor.textBgColor();
    // The probe still stands at 2 and reads the format anew at each call, so it sees the change
    // without being moved.
    QVERIFY(!probe.charFormat().hasProperty(QTextFormat::BackgroundBrush));
    QCOMPARE(recorder.dialogs.size(), 2);
}

void TestMRichTextEdit::clearFormatting()
{
    MRichTextEdit editor(nullptr);
    editor.setHtml(QStringLiteral("<h1 align=\"center\">Titel</h1><ol><li><b><i>fett</i></b></li></ol>"
                                  "<p><span style=\"color:#ff0000; background-color:#00ff00\">bunt</span></p>"));
    QTextEdit* edit = textEditOf(editor);
    // Position 7 lies in "fett", in the middle paragraph, and nothing is selected. The button must
    // still clear the whole document, including the heading before the cursor and the coloured
    // text after it.
    putCursor(edit, 7);
    QTest::mouseClick(button(editor, "clearFormatButton"), Qt::LeftButton);

    // The text is not changed by the clearing, so the cursor can stay at the same position and the
    // user does not lose the place.
    QCOMPARE(edit->textCursor().position(), 7);
    QVERIFY(!edit->textCursor().hasSelection());
    QCOMPARE(edit->toPlainText(), QStringLiteral("Titel\nfett\nbunt"));
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        QVERIFY(!block.textList());
        // Cleared paragraphs get the same 12 margin and 10 points that freshEditor() expects of
        // newly typed text, so old and new text match.
        QCOMPARE(block.blockFormat().bottomMargin(), 12.0);
        QVERIFY(!block.blockFormat().hasProperty(QTextFormat::BlockAlignment));
        for (const QTextCharFormat& format : formatsOf(block)) {
            QCOMPARE(format.fontPointSize(), 10.0);
            QCOMPARE(format.fontWeight(), 50);
            QVERIFY(!format.fontItalic());
            QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
            QVERIFY(!format.hasProperty(QTextFormat::BackgroundBrush));
        }
    }
    QCOMPARE(combo(editor, "sizeBox")->currentText(), QStringLiteral("10"));
    QVERIFY(!button(editor, "boldButton")->isChecked());
}

void TestMRichTextEdit::pasteFollowsClipboard()
{
    MRichTextEdit editor(nullptr);
    QToolButton* paste = button(editor, "pasteButton");
    QVERIFY(paste->isEnabled());
    QClipboard* clipboard = QApplication::clipboard();

    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    clipboard->setImage(picture);
    // Makes sure that the clipboard really took the picture. Otherwise the disabled button below
    // would prove nothing about images.
    QVERIFY(clipboard->mimeData()->hasImage());
    QVERIFY(!paste->isEnabled());

    clipboard->setText(QStringLiteral("eingefügt"));
    // No call to the editor lies between the clipboard change and this check, so the button has to
    // follow the clipboard by itself.
    QVERIFY(paste->isEnabled());

    QTextEdit* edit = textEditOf(editor);
    QTest::mouseClick(paste, Qt::LeftButton);
    QCOMPARE(edit->toPlainText(), QStringLiteral("eingefügt"));
}

void TestMRichTextEdit::editButtons()
{
    MRichTextEdit editor(nullptr);
    QTextEdit* edit = textEditOf(editor);
    QToolButton* cut = button(editor, "cutButton");
    QToolButton* copy = button(editor, "copyButton");
    QToolButton* undo = button(editor, "undoButton");
    QToolButton* redo = button(editor, "redoButton");
    QVERIFY(!cut->isEnabled());
    QVERIFY(!copy->isEnabled());
    QVERIFY(!redo->isEnabled());

    editor.setPlainText(QStringLiteral("ausschneiden"));
    // Filling the editor must not count as a step to undo, or the first undo would empty the text.
    QVERIFY(!undo->isEnabled());
    // Selects "aus", the first three characters. Cut and copy depend on a selection and become
    // available with it.
    putCursor(edit, 3, 0);
    QVERIFY(cut->isEnabled());
    QVERIFY(copy->isEnabled());
    QTest::mouseClick(cut, Qt::LeftButton);
    QCOMPARE(edit->toPlainText(), QStringLiteral("schneiden"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("aus"));
    // Cutting removes the selected text and with it the selection, so the button goes off again,
    // while undo now has its first step.
    QVERIFY(!cut->isEnabled());
    QVERIFY(undo->isEnabled());

    QTest::mouseClick(undo, Qt::LeftButton);
    QCOMPARE(edit->toPlainText(), QStringLiteral("ausschneiden"));
    QVERIFY(redo->isEnabled());
    QTest::mouseClick(redo, Qt::LeftButton);
    QCOMPARE(edit->toPlainText(), QStringLiteral("schneiden"));
}

void TestMRichTextEdit::htmlFragment()
{
    MRichTextEdit editor(nullptr);
    const QString empty = editor.toHtml();
    for (const char* tag : { "<!DOCTYPE", "<html", "<head", "<body", "</body>", "</html>" })
        QVERIFY2(!empty.contains(QLatin1String(tag)), qPrintable(empty));

    // The text holds two non-breaking blanks followed by an ordinary one. The result must have an
    // ordinary blank before "Wort", no blank written as an entity and no two ordinary blanks in a
    // row.
    editor.setHtml(QStringLiteral("<p>ein <b>fettes</b>\u00a0\u00a0 Wort</p>"));
    const QString html = editor.toHtml();
    // Bold does not come back as a b tag but as a span with a style.
    QVERIFY2(html.contains(QStringLiteral("font-weight:600;\">fettes</span>")), qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral(" Wort")), qPrintable(html));
    QVERIFY(!html.contains(QStringLiteral("&nbsp;")));
    QVERIFY(!html.contains(QStringLiteral("  ")));
    QVERIFY(!html.contains(QLatin1String("<body")));

    // The text ends at the first NUL byte, whatever the writer gives.
    editor.setPlainText(QStringLiteral("vorher") + QChar(0) + QStringLiteral("nachher"));
    const QString cut = editor.toHtml();
    // The result ends with the word itself, so the closing tags after the NUL are cut off along
    // with "nachher".
    QVERIFY2(cut.endsWith(QStringLiteral("vorher")), qPrintable(cut));
    HtmlWriteOptions given;
    // The writer is set through a free function and not on the editor, so it stays in force after
    // this editor is gone. This one keeps the options it was called with and writes a fixed
    // answer.
    setHtmlDocumentWriter([&given](QIODevice* device, QTextDocument*, const HtmlWriteOptions& options) {
        given = options;
        // The device arrives closed, and opening and closing it is the writer's part.
        device->open(QIODevice::WriteOnly);
        // The length is given because the text holds a NUL: 13 bytes for the paragraph, 1 for the
        // NUL and 7 for "nachher" make 21. Without it the byte array would end at the NUL and the
        // cut in toHtml() would go untested.
        device->write(QByteArray("<p>vorher</p>\0nachher", 21));
        device->close();
        return true;
    });
    QCOMPARE(editor.toHtml(), QStringLiteral("<p>vorher</p>"));
    // The flags show what toHtml() asks of the writer. The last two are invisible in the result,
    // since this writer ignores its options.
    QVERIFY(given.bodyOnly);
    QVERIFY(given.noEmbeddedImages);
    QVERIFY(given.plainBlanks);
    // The lambda refers to the local variable given, which ends with this function, so an empty
    // writer takes its place here.
    setHtmlDocumentWriter(HtmlDocumentWriter());
}

JORV_TEST_MAIN(TestMRichTextEdit)

} // namespace tst_mrichtextedit
#include "tst_mrichtextedit.moc"
