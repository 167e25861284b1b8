/*
 * A rich text editor: a tool bar above a text edit, kept in step in both directions. User actions
 * run from a button or box to a slot that builds a partial format and applies it through a text
 * cursor. In return, the text edit's signals for a changed format or cursor position set the
 * buttons and boxes to match. The two directions do not feed each other, because the slots are
 * connected to clicked, activated and textActivated, which changes made by the program do not
 * emit. Text enters through setText() and leaves through toHtml().
 */
#include "mrichtextedit.h"

#include "core/usermessages.h"
#include "frame/decimalrule.h"
#include "frame/documentseam.h"
#include "frame/iconprovider.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QMimeData>
#include <QSpacerItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QVector>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const int iconSize = 16;
const int normalWeight = 50;
const int boldWeight = 75;
// A weight must be greater than this to show as bold: 57 itself leaves the bold button up, 75
// presses it.
const int boldAbove = 57;
const int bulletStyle = QTextListFormat::ListDisc;
const int orderedStyle = QTextListFormat::ListDecimal;
const int blockBottomMargin = 12;
const qreal plainPointSize = 10;
// The style numbers are row numbers of the paragraph box: 0 is Standard, 1 to 4 are the headings,
// 5 is Monospace.
const int standardStyle = 0;
const int monospaceStyle = 5;

QColor windowTextColor()
{
    return QApplication::palette().color(QPalette::WindowText);
}

} // namespace

// The widgets have to exist before anything is connected, and textRemoveFormat() comes last
// because it uses the finished tool bar and the filled size box.
MRichTextEdit::MRichTextEdit(QWidget* parent) : QWidget(parent)
{
    // The order is fixed: textStyle() and showFontState() use the row numbers as style numbers.
    m_paragraphItems << tr("Standard") << tr("Heading 1") << tr("Heading 2") << tr("Heading 3")
                     << tr("Heading 4") << tr("Monospace");
    buildToolBar();

    connect(m_textEdit, &QTextEdit::currentCharFormatChanged, this,
            &MRichTextEdit::slotCurrentCharFormatChanged);
    connect(m_textEdit, &QTextEdit::cursorPositionChanged, this, &MRichTextEdit::slotCursorPositionChanged);
    connect(m_textEdit, &QTextEdit::textChanged, this, &MRichTextEdit::textChanged);

    showFontState(m_textEdit->font());

    m_paragraphBox->addItems(m_paragraphItems);
    // activated reports the user's choices alone. With currentIndexChanged, moving the cursor into
    // a heading would apply the style again through showFontState().
    connect(m_paragraphBox, QOverload<int>::of(&QComboBox::activated), this, &MRichTextEdit::textStyle);

    QTextDocument* document = m_textEdit->document();
    // The signals report later changes, so the present state is read once here.
    m_undoButton->setEnabled(document->isUndoAvailable());
    m_redoButton->setEnabled(document->isRedoAvailable());
    connect(document, &QTextDocument::undoAvailable, m_undoButton, &QWidget::setEnabled);
    connect(document, &QTextDocument::redoAvailable, m_redoButton, &QWidget::setEnabled);
    connect(m_undoButton, &QToolButton::clicked, m_textEdit, &QTextEdit::undo);
    connect(m_redoButton, &QToolButton::clicked, m_textEdit, &QTextEdit::redo);
    // Nothing is selected at the start; from then on copyAvailable follows the selection.
    m_cutButton->setEnabled(false);
    m_copyButton->setEnabled(false);
    connect(m_textEdit, &QTextEdit::copyAvailable, m_cutButton, &QWidget::setEnabled);
    connect(m_textEdit, &QTextEdit::copyAvailable, m_copyButton, &QWidget::setEnabled);
    connect(m_cutButton, &QToolButton::clicked, m_textEdit, &QTextEdit::cut);
    connect(m_copyButton, &QToolButton::clicked, m_textEdit, &QTextEdit::copy);
    m_pasteButton->setEnabled(true);
    connect(m_pasteButton, &QToolButton::clicked, m_textEdit, &QTextEdit::paste);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &MRichTextEdit::slotClipboardDataChanged);

    connect(m_boldButton, &QToolButton::clicked, this, &MRichTextEdit::textBold);
    connect(m_italicButton, &QToolButton::clicked, this, &MRichTextEdit::textItalic);
    connect(m_underlineButton, &QToolButton::clicked, this, &MRichTextEdit::textUnderline);
    connect(m_strikeOutButton, &QToolButton::clicked, this, &MRichTextEdit::textStrikeout);
    connect(m_bulletListButton, &QToolButton::clicked, this, &MRichTextEdit::listBullet);
    connect(m_orderedListButton, &QToolButton::clicked, this, &MRichTextEdit::listOrdered);
    connect(m_alignLeftButton, &QToolButton::clicked, this, &MRichTextEdit::alignLeft);
    connect(m_alignCenterButton, &QToolButton::clicked, this, &MRichTextEdit::alignCenter);
    connect(m_alignRightButton, &QToolButton::clicked, this, &MRichTextEdit::alignRight);

    for (int size : QFontDatabase::standardSizes())
        m_sizeBox->addItem(QString::number(size));
    connect(m_sizeBox, &QComboBox::textActivated, this, &MRichTextEdit::textSize);
    // findText() gives -1 for a size that is not in the list, which leaves the box without a
    // selected row.
    m_sizeBox->setCurrentIndex(m_sizeBox->findText(QString::number(QApplication::font().pointSize()),
                                                   Qt::MatchExactly | Qt::MatchCaseSensitive));

    connect(m_textColorButton, &QToolButton::clicked, this, &MRichTextEdit::textFgColor);
    connect(m_clearFormatButton, &QToolButton::clicked, this, &MRichTextEdit::textRemoveFormat);

    textRemoveFormat();
}

MRichTextEdit::~MRichTextEdit() = default;

// Creates the widgets in the order in which they appear, since each helper appends to the tool
// bar's layout. It connects nothing; the constructor does that.
void MRichTextEdit::buildToolBar()
{
    resize(819, 312);
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setSpacing(1);
    m_mainLayout->setContentsMargins(1, 1, 1, 1);
    m_toolBar = new QWidget(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBarLayout = new QHBoxLayout(m_toolBar);
    m_toolBarLayout->setSpacing(2);
    m_toolBarLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->addWidget(m_toolBar);

    auto comboBox = [this](const QString& toolTip, const char* name) {
        auto* box = new QComboBox(m_toolBar);
        box->setObjectName(QLatin1String(name));
        // The boxes and buttons take the focus by click and not by Tab, so Tab does not walk
        // through the tool bar.
        box->setFocusPolicy(Qt::ClickFocus);
        box->setEditable(true);
        box->setToolTip(toolTip);
        m_toolBarLayout->addWidget(box);
        return box;
    };
    m_paragraphBox = comboBox(tr("Paragraph formatting"), "paragraphBox");
    m_sizeBox = comboBox(tr("Font size"), "sizeBox");

    makeSeparator();
    m_boldButton = makeToolButton(IconBold, true, tr("Bold (CTRL+B)"), "boldButton");
    m_boldButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    m_italicButton = makeToolButton(IconItalic, true, tr("Italic (CTRL+I)"), "italicButton");
    m_italicButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    m_underlineButton = makeToolButton(IconUnderline, true, tr("Underline (CTRL+U)"), "underlineButton");
    m_underlineButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    m_strikeOutButton = makeToolButton(IconStrikeOut, true, tr("Strike Out"), "strikeOutButton");

    makeSeparator();
    m_alignLeftButton = makeToolButton(IconAlignLeft, true, tr("Align left"), "alignLeftButton");
    m_alignCenterButton = makeToolButton(IconAlignCenter, true, tr("Align center"), "alignCenterButton");
    m_alignRightButton = makeToolButton(IconAlignRight, true, tr("Align right"), "alignRightButton");

    makeSeparator();
    m_bulletListButton = makeToolButton(IconBulletList, true, tr("Bullet list"), "bulletListButton");
    m_orderedListButton = makeToolButton(IconOrderedList, true, tr("Ordered list"), "orderedListButton");

    makeSeparator();
    // Built by hand because its icon is a plain patch of colour, which showTextColor() later
    // refills, and not a picture from IconProvider.
    m_textColorButton = new QToolButton(m_toolBar);
    m_textColorButton->setObjectName(QStringLiteral("textColorButton"));
    QPixmap swatch(iconSize, iconSize);
    swatch.fill(windowTextColor());
    m_textColorButton->setIcon(swatch);
    m_textColorButton->setToolTip(tr("Text foreground color"));
    m_textColorButton->setMinimumSize(iconSize, iconSize);
    m_textColorButton->setMaximumSize(iconSize, iconSize);
    m_textColorButton->setFocusPolicy(Qt::ClickFocus);
    m_textColorButton->setIconSize(QSize(iconSize, iconSize));
    m_toolBarLayout->addWidget(m_textColorButton);

    makeSeparator();
    m_clearFormatButton = makeToolButton(IconClear, false, tr("clear formatting"), "clearFormatButton");
    // The expanding spacer pushes the undo and clipboard buttons to the right edge.
    m_spacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_toolBarLayout->addItem(m_spacer);

    makeSeparator();
    m_undoButton = makeToolButton(IconUndo, false, tr("Undo (CTRL+Z)"), "undoButton");
    m_undoButton->setShortcut(QKeySequence::Undo);
    m_redoButton = makeToolButton(IconRedo, false, tr("Redo (CTRL+R)"), "redoButton");
    m_redoButton->setShortcut(QKeySequence::Redo);
    m_cutButton = makeToolButton(IconCut, false, tr("Cut (CTRL+X)"), "cutButton");
    m_cutButton->setShortcut(QKeySequence::Cut);
    m_copyButton = makeToolButton(IconCopy, false, tr("Copy (CTRL+C)"), "copyButton");
    m_copyButton->setShortcut(QKeySequence::Copy);
    m_pasteButton = makeToolButton(IconPaste, false, tr("Paste (CTRL+V)"), "pasteButton");
    m_pasteButton->setShortcut(QKeySequence::Paste);

    m_textEdit = new QTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    // Keeps the editor from turning typed characters such as a leading asterisk into a list.
    m_textEdit->setAutoFormatting(QTextEdit::AutoNone);
    // Tab leaves the editor, so it cannot be used to type a tab character.
    m_textEdit->setTabChangesFocus(true);
    m_textEdit->setTabStopDistance(40);
    m_mainLayout->addWidget(m_textEdit);
}

// The button belongs to the tool bar, which deletes it; the caller keeps a plain pointer.
QToolButton* MRichTextEdit::makeToolButton(int iconId, bool checkable, const QString& toolTip, const char* name)
{
    auto* button = new QToolButton(m_toolBar);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::ClickFocus);
    button->setToolTip(toolTip);
    button->setIcon(IconProvider::getIcon(iconId));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setCheckable(checkable);
    m_toolBarLayout->addWidget(button);
    return button;
}

void MRichTextEdit::makeSeparator()
{
    auto* line = new QFrame(m_toolBar);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    m_toolBarLayout->addWidget(line);
}

QString MRichTextEdit::toHtml() const
{
    HtmlWriteOptions options;
    options.bodyOnly = true;
    options.noEmbeddedImages = true;
    options.plainBlanks = true;
    QBuffer buffer;
    writeDocumentHtml(&buffer, m_textEdit->document(), options);
    QByteArray bytes = buffer.data();
    // The text is cut at the first zero byte, if there is one, so none gets into the returned
    // string.
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return QString::fromUtf8(bytes);
}

void MRichTextEdit::setText(const QString& text)
{
    // The very first character decides: "<p>Hi</p>" is read as HTML, while " <p>Hi</p>" with a
    // leading blank and an empty text are plain.
    if (text.startsWith(QLatin1Char('<')))
        setHtml(text);
    else
        setPlainText(text);
}

void MRichTextEdit::setPlainText(const QString& text)
{
    m_textEdit->setPlainText(text);
}

void MRichTextEdit::setHtml(const QString& text)
{
    m_textEdit->setHtml(text);
}

// Resets the whole document, not just the selection: first the characters, then the paragraphs.
// The cursor is moved to select everything on the way and is put back at the end.
void MRichTextEdit::textRemoveFormat()
{
    // The values are set explicitly, not left out, because applyCharFormat() merges and a merge
    // leaves unset properties as they were.
    QTextCharFormat format;
    format.setFontWeight(normalWeight);
    format.setFontUnderline(false);
    format.setFontStrikeOut(false);
    format.setFontItalic(false);
    format.setFontPointSize(plainPointSize);
    format.clearForeground();
    format.clearBackground();

    m_boldButton->setChecked(false);
    m_underlineButton->setChecked(false);
    m_italicButton->setChecked(false);
    m_strikeOutButton->setChecked(false);
    m_sizeBox->setCurrentIndex(m_sizeBox->findText(QString::number(plainPointSize)));

    const QTextCursor remembered = m_textEdit->textCursor();
    QTextCursor all = remembered;
    all.select(QTextCursor::Document);
    // Replaces the formats instead of merging, so properties not named above, such as a font
    // family or a link, go as well.
    all.setCharFormat(format);
    // The paragraphs' own format: what an empty paragraph is typed in.
    all.setBlockCharFormat(format);
    // With everything selected in the editor itself, applyCharFormat() works on the whole text and
    // not on the word at the cursor.
    m_textEdit->setTextCursor(all);
    applyCharFormat(format);

    QTextBlockFormat blockFormat;
    // Setting a format that holds just this margin also drops alignment and indent and takes the
    // paragraphs out of their lists.
    blockFormat.setBottomMargin(blockBottomMargin);
    QTextCursor blocks(m_textEdit->document());
    // Joins the changes to all paragraphs into one undo step.
    blocks.beginEditBlock();
    for (QTextBlock block = m_textEdit->document()->begin(); block.isValid(); block = block.next()) {
        blocks.setPosition(block.position());
        blocks.setBlockFormat(blockFormat);
    }
    blocks.endEditBlock();

    // The same place and selection, typing on in the format now there.
    QTextCursor restored(m_textEdit->document());
    // Anchor first, then position, so a selection made backwards keeps its direction.
    restored.setPosition(remembered.anchor());
    restored.setPosition(remembered.position(), QTextCursor::KeepAnchor);
    m_textEdit->setTextCursor(restored);
}

// Merges a partial format into the selection or, without one, into the word at the cursor;
// properties that the format does not set are kept. The editor's current format is merged too, so
// that text typed next follows the button.
void MRichTextEdit::applyCharFormat(const QTextCharFormat& format)
{
    QTextCursor cursor = m_textEdit->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    m_textEdit->mergeCurrentCharFormat(format);
    // The click has moved the focus to the tool bar, so it is given back for typing to go on.
    m_textEdit->setFocus(Qt::TabFocusReason);
}

void MRichTextEdit::textBold()
{
    QTextCharFormat format;
    // The button has already switched when clicked arrives, so isChecked() is the state wanted.
    // The other three toggles below rely on this as well.
    format.setFontWeight(m_boldButton->isChecked() ? boldWeight : normalWeight);
    applyCharFormat(format);
}

void MRichTextEdit::textUnderline()
{
    QTextCharFormat format;
    format.setFontUnderline(m_underlineButton->isChecked());
    applyCharFormat(format);
}

void MRichTextEdit::textStrikeout()
{
    QTextCharFormat format;
    format.setFontStrikeOut(m_strikeOutButton->isChecked());
    applyCharFormat(format);
}

void MRichTextEdit::textItalic()
{
    QTextCharFormat format;
    format.setFontItalic(m_italicButton->isChecked());
    applyCharFormat(format);
}

void MRichTextEdit::textSize(const QString& p)
{
    // A comma and a point both are the decimal mark, as in every number box.
    double size = 0;
    // Text that does not parse, and a size of zero or less, change nothing.
    if (DecimalRule::parse(p, false, &size, nullptr) && size > 0) {
        QTextCharFormat format;
        format.setFontPointSize(size);
        applyCharFormat(format);
    }
}

// Applies a paragraph box row to the selection or, without one, to the whole paragraph. It changes
// character formats alone, so a heading is known by its font and not by a property of the block.
void MRichTextEdit::textStyle(int index)
{
    QTextCursor cursor = m_textEdit->textCursor();
    // The format is set twice below; the edit block makes both one undo step.
    cursor.beginEditBlock();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::BlockUnderCursor);

    QTextCharFormat format;
    // Wipes the earlier style first. For Standard, or an index outside 1 to 5, this empty format
    // is also the final one.
    cursor.setCharFormat(format);
    m_textEdit->setCurrentCharFormat(format);

    const int headingSizes[] = { m_fontSizeH1, m_fontSizeH2, m_fontSizeH3, m_fontSizeH4 };
    if (index >= 1 && index <= 4) {
        // Row 1 takes the first size, hence the minus one. Row 2, for example, gets m_fontSizeH2,
        // bold and italic; row 3 gets m_fontSizeH3 and bold alone.
        format.setFontPointSize(headingSizes[index - 1]);
        if (index == 2 || index == 4)
            format.setFontItalic(true);
        format.setFontWeight(boldWeight);
    } else if (index == monospaceStyle) {
        format = cursor.charFormat();
        // Family and fixed pitch are both needed, as showFontState() recognises the style by the
        // two together.
        format.setFontFamily(QStringLiteral("Monospace"));
        format.setFontStyleHint(QFont::Monospace, QFont::PreferDefault);
        format.setFontFixedPitch(true);
    }

    cursor.setCharFormat(format);
    m_textEdit->setCurrentCharFormat(format);
    cursor.endEditBlock();
}

// Sets or clears one brush over the selection or the word at the cursor, working fragment by
// fragment: it collects the new formats first and writes them afterwards.
void MRichTextEdit::applyBrush(int property, const QColor& color)
{
    QTextCursor cursor = m_textEdit->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);

    // Only the one brush changes: the other character properties of the
    // selected text stay as they were, however many formats it holds.
    auto changed = [property, &color](QTextCharFormat format) {
        // An invalid colour removes the brush, so the text falls back to the default.
        if (color.isValid())
            format.setProperty(property, QBrush(color));
        else
            format.clearProperty(property);
        return format;
    };
    // The pieces of one format are gathered first: changing a format merges
    // and splits the fragments being walked.
    struct Piece
    {
        int from;
        int to;
        QTextCharFormat format;
    };
    QVector<Piece> pieces;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    for (QTextBlock block = m_textEdit->document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Cuts the fragment to the selection: for a selection from 5 to 12 and a fragment from
            // 3 to 9, the piece is 5 to 9. Fragments wholly outside end up with from not below to
            // and are skipped.
            const int from = qMax(start, fragment.position());
            const int to = qMin(end, fragment.position() + fragment.length());
            if (from < to)
                pieces.append({ from, to, changed(fragment.charFormat()) });
        }
    }
    // Edit blocks count for the document, so the changes made through the other cursor fall into
    // this undo step too.
    cursor.beginEditBlock();
    QTextCursor piece(m_textEdit->document());
    // The stored positions stay valid throughout, since a format change moves no text.
    for (const Piece& each : qAsConst(pieces)) {
        piece.setPosition(each.from);
        piece.setPosition(each.to, QTextCursor::KeepAnchor);
        piece.setCharFormat(each.format);
    }
    cursor.endEditBlock();
    // With a selection the text edit would apply a whole format to it; the
    // selection is done already.
    if (!m_textEdit->textCursor().hasSelection())
        m_textEdit->setCurrentCharFormat(changed(m_textEdit->currentCharFormat()));
}

void MRichTextEdit::textFgColor()
{
    QColorDialog dialog(m_textEdit->textColor(), this);
    runDialog(dialog);
    const QColor color = dialog.selectedColor();
    applyBrush(QTextFormat::ForegroundBrush, color);
    m_textEdit->setFocus(Qt::TabFocusReason);
    // An invalid colour shows as the window text colour, matching the brush that applyBrush() has
    // cleared.
    showTextColor(color);
}

void MRichTextEdit::textBgColor()
{
    QColorDialog dialog(m_textEdit->textBackgroundColor(), this);
    runDialog(dialog);
    applyBrush(QTextFormat::BackgroundBrush, dialog.selectedColor());
}

void MRichTextEdit::listBullet(bool checked)
{
    // The two list buttons are independent check buttons, so switching one on has to release the
    // other by hand.
    if (checked)
        m_orderedListButton->setChecked(false);
    applyList(checked, bulletStyle);
}

void MRichTextEdit::listOrdered(bool checked)
{
    if (checked)
        m_bulletListButton->setChecked(false);
    applyList(checked, orderedStyle);
}

// Puts the selected paragraphs into a new list of the style or takes them out of theirs.
void MRichTextEdit::applyList(bool on, int style)
{
    QTextCursor cursor = m_textEdit->textCursor();
    cursor.beginEditBlock();
    if (on) {
        QTextListFormat listFormat;
        // Starting from the present list's format keeps its other settings, such as the indent,
        // when bullets change to numbers or back.
        if (QTextList* list = cursor.currentList())
            listFormat = list->format();
        listFormat.setStyle(static_cast<QTextListFormat::Style>(style));
        cursor.createList(listFormat);
    } else {
        QTextBlockFormat blockFormat;
        // The new format names no list, which is what takes the paragraph out of it. Just the
        // indent is carried over; alignment and margins are reset.
        blockFormat.setIndent(cursor.blockFormat().indent());
        cursor.setBlockFormat(blockFormat);
    }
    cursor.endEditBlock();
    m_textEdit->setFocus(Qt::TabFocusReason);
}

void MRichTextEdit::alignLeft()
{
    setBlockAlignment(Qt::AlignLeft);
}

void MRichTextEdit::alignRight()
{
    setBlockAlignment(Qt::AlignRight);
}

void MRichTextEdit::alignCenter()
{
    setBlockAlignment(Qt::AlignCenter);
}

void MRichTextEdit::setBlockAlignment(Qt::Alignment alignment)
{
    QTextCursor cursor = m_textEdit->textCursor();
    cursor.beginEditBlock();
    QTextBlockFormat blockFormat;
    blockFormat.setAlignment(alignment);
    // Merging, unlike setBlockFormat(), keeps list membership, indent and margins.
    cursor.mergeBlockFormat(blockFormat);
    cursor.endEditBlock();
    slotCursorPositionChanged();
    // Inside a list the cursor slot keeps the buttons; the paragraph's new
    // alignment is shown all the same.
    showAlignment(cursor.blockFormat().alignment());
    m_textEdit->setFocus(Qt::TabFocusReason);
}

void MRichTextEdit::showAlignment(Qt::Alignment alignment)
{
    // Qt::AlignCenter also holds the vertical flag; without the mask a centred paragraph would not
    // compare equal to AlignHCenter.
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    m_alignRightButton->setChecked(horizontal == Qt::AlignRight);
    m_alignCenterButton->setChecked(horizontal == Qt::AlignHCenter);
    // Left stands for everything else, justified text included, so exactly one of the three
    // buttons is down.
    m_alignLeftButton->setChecked(horizontal != Qt::AlignRight && horizontal != Qt::AlignHCenter);
}

void MRichTextEdit::slotCurrentCharFormatChanged(const QTextCharFormat& format)
{
    showFontState(format.font());
    const QBrush foreground = format.foreground();
    // A format without a foreground has a brush that is not opaque. The invalid colour passed on
    // then makes the swatch show the default, and a partly transparent colour is treated alike.
    showTextColor(foreground.isOpaque() ? foreground.color() : QColor());
}

// Derives the tool bar state from the font alone, apart from the list buttons, which follow the
// cursor's list.
void MRichTextEdit::showFontState(const QFont& font)
{
    // A size missing from the list, say 10.5, gives index -1 and leaves no row selected.
    m_sizeBox->setCurrentIndex(m_sizeBox->findText(QString::number(font.pointSizeF())));
    m_boldButton->setChecked(font.weight() > boldAbove);
    m_italicButton->setChecked(font.style() != QFont::StyleNormal);
    m_underlineButton->setChecked(font.underline());
    m_strikeOutButton->setChecked(font.strikeOut());

    const int headingSizes[] = { m_fontSizeH1, m_fontSizeH2, m_fontSizeH3, m_fontSizeH4 };
    int style = standardStyle;
    for (int heading = 0; heading < 4; ++heading) {
        // The size alone makes a heading, whether or not the text is bold. If two headings share a
        // size, the lower number wins.
        if (font.pointSizeF() == headingSizes[heading]) {
            style = heading + 1;
            break;
        }
    }
    if (style == standardStyle && font.fixedPitch() && font.family() == QLatin1String("Monospace"))
        style = monospaceStyle;
    m_paragraphBox->setCurrentIndex(style);

    const QTextList* list = m_textEdit->textCursor().currentList();
    // 0 means no list; it equals neither style constant, as Qt's list styles are negative numbers.
    const int listStyle = list ? list->format().style() : 0;
    m_bulletListButton->setChecked(listStyle == bulletStyle);
    m_orderedListButton->setChecked(listStyle == orderedStyle);
}

void MRichTextEdit::showTextColor(const QColor& color)
{
    // icon().pixmap() returns a copy of the icon's size, so the refilled picture has to be set as
    // the icon again.
    QPixmap swatch = m_textColorButton->icon().pixmap(m_textColorButton->iconSize());
    swatch.fill(color.isValid() ? color : windowTextColor());
    m_textColorButton->setIcon(swatch);
}

void MRichTextEdit::slotCursorPositionChanged()
{
    QTextList* list = m_textEdit->textCursor().currentList();
    // Returns early while the cursor stays in the same list or enters one of the same style, and
    // the alignment buttons are then left alone too. Outside a list m_lastList is null, so the
    // buttons are refreshed at each move.
    if (m_lastList && (list == m_lastList || (list && list->format().style() == m_lastList->format().style())))
        return;
    m_lastList = list;
    const int listStyle = list ? list->format().style() : 0;
    m_bulletListButton->setChecked(listStyle == bulletStyle);
    m_orderedListButton->setChecked(listStyle == orderedStyle);
    showAlignment(m_textEdit->textCursor().blockFormat().alignment());
}

void MRichTextEdit::slotClipboardDataChanged()
{
    // Without clipboard data the button keeps its state; otherwise text must be present for
    // pasting to be offered.
    if (const QMimeData* data = QApplication::clipboard()->mimeData())
        m_pasteButton->setEnabled(data->hasText());
}

// The widget passes its own focus to the editor, so a caller can simply call setFocus() on it.
void MRichTextEdit::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    m_textEdit->setFocus(Qt::TabFocusReason);
}
