// A rich-text field with its own one-row formatting tool bar: paragraph style
// and font size boxes, bold, italic, underline and strike-out, the three
// alignments, bullet and ordered lists, the text colour, clear formatting, and
// undo, redo, cut, copy and paste.
//
// The owner fills it with setHtml() or setText(), listens to textChanged()
// and reads the text back with toHtml(): an HTML fragment without document
// envelope, written by the program's HTML writer (frame/documentseam.h).
// The colour dialog runs through runDialog(); nothing else asks the user.
// The tool bar follows the format and the list under the cursor.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QTextCharFormat>
#include <QWidget>

class QColor;
class QComboBox;
class QFont;
class QHBoxLayout;
class QSpacerItem;
class QTextEdit;
class QTextList;
class QToolButton;
class QVBoxLayout;

class MRichTextEdit : public QWidget
{
    Q_OBJECT
public:
    explicit MRichTextEdit(QWidget* parent = nullptr);
    ~MRichTextEdit() override;

    // The document as an HTML fragment (no document type, html, head or body
    // envelope), images referred to by their names, no-break spaces and runs
    // of blanks written as one plain blank.
    QString toHtml() const;

signals:
    void textChanged();

public slots:
    // Text that starts with "<" is read as HTML, anything else as plain text.
    void setText(const QString& text);
    void setPlainText(const QString& text);
    void setHtml(const QString& text);

    // The whole document back to 10-point normal text in plain paragraphs
    // with a bottom margin of 12.
    void textRemoveFormat();
    void textBold();
    void textUnderline();
    void textStrikeout();
    void textItalic();
    // The point size typed, a comma or a point its decimal mark; texts that
    // are not a positive number are ignored.
    void textSize(const QString& p);
    // 0 standard, 1..4 headings, 5 monospace.
    void textStyle(int index);
    // A cancelled colour dialog removes the colour.
    void textFgColor();
    void textBgColor();
    void listBullet(bool checked);
    void listOrdered(bool checked);
    void slotCurrentCharFormatChanged(const QTextCharFormat& format);
    void slotCursorPositionChanged();
    void slotClipboardDataChanged();
    void alignLeft();
    void alignRight();
    void alignCenter();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void buildToolBar();
    QToolButton* makeToolButton(int iconId, bool checkable, const QString& toolTip, const char* name);
    void makeSeparator();
    void applyCharFormat(const QTextCharFormat& format);
    void applyList(bool on, int style);
    void setBlockAlignment(Qt::Alignment alignment);
    void showAlignment(Qt::Alignment alignment);
    void showFontState(const QFont& font);
    void showTextColor(const QColor& color);
    // Sets or removes one brush of the selection (or the word under the
    // cursor) and of the current format, leaving every other property as it
    // is.
    void applyBrush(int property, const QColor& color);

    QStringList m_paragraphItems;
    int m_fontSizeH1 = 18;
    int m_fontSizeH2 = 16;
    int m_fontSizeH3 = 14;
    int m_fontSizeH4 = 12;
    QPointer<QTextList> m_lastList;

    QVBoxLayout* m_mainLayout = nullptr;
    QWidget* m_toolBar = nullptr;
    QHBoxLayout* m_toolBarLayout = nullptr;
    QComboBox* m_paragraphBox = nullptr;
    QComboBox* m_sizeBox = nullptr;
    QToolButton* m_boldButton = nullptr;
    QToolButton* m_italicButton = nullptr;
    QToolButton* m_underlineButton = nullptr;
    QToolButton* m_strikeOutButton = nullptr;
    QToolButton* m_alignLeftButton = nullptr;
    QToolButton* m_alignCenterButton = nullptr;
    QToolButton* m_alignRightButton = nullptr;
    QToolButton* m_bulletListButton = nullptr;
    QToolButton* m_orderedListButton = nullptr;
    QToolButton* m_textColorButton = nullptr;
    QToolButton* m_clearFormatButton = nullptr;
    QSpacerItem* m_spacer = nullptr;
    QToolButton* m_undoButton = nullptr;
    QToolButton* m_redoButton = nullptr;
    QToolButton* m_cutButton = nullptr;
    QToolButton* m_copyButton = nullptr;
    QToolButton* m_pasteButton = nullptr;
    QTextEdit* m_textEdit = nullptr;
};
