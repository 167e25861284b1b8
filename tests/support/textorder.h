// How a message box lays its text out: whether the program's own words read
// left to right in their order, and each name stands between the words
// around it, as the box draws them (the text layout of the box's label,
// not the string).
#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

// A part of a box's text: the program's own words, or a name from a file.
struct TextPart
{
    QString text;
    bool name = false;
};

inline TextPart words(const QString& text)
{
    return TextPart{ text, false };
}

inline TextPart name(const QString& text)
{
    return TextPart{ text, true };
}

// The document the box's label lays its text out in, laid out; null when
// the label draws its text without one.
inline QTextDocument* laidOutText(QMessageBox& box)
{
    box.adjustSize();
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QTextDocument* document = label ? label->findChild<QTextDocument*>() : nullptr;
    if (document)
        document->size();
    return document;
}

// Whether the parts, found one after another in the document's text, stand
// from left to right in their order on their lines (a part beginning a new
// line starts it again), each in a paragraph laid out left to right, and
// every character of the program's words after the one before it; why not
// in why.
inline bool readsInOrder(QTextDocument* document, const QList<TextPart>& parts, QString* why)
{
    if (!document) {
        *why = QStringLiteral("no laid out text");
        return false;
    }
    const QString text = document->toPlainText();
    int from = 0;
    int lastLine = -1;
    int lastBlock = -1;
    qreal lastRight = -1;
    for (const TextPart& part : parts) {
        const int at = text.indexOf(part.text, from);
        if (at < 0) {
            *why = QStringLiteral("\"%1\" not found after position %2 in \"%3\"").arg(part.text).arg(from).arg(text);
            return false;
        }
        from = at + part.text.size();
        const QTextBlock block = document->findBlock(at);
        if (block.textDirection() != Qt::LeftToRight) {
            *why = QStringLiteral("the paragraph of \"%1\" is laid out right to left").arg(part.text);
            return false;
        }
        QTextLayout* layout = block.layout();
        // Where the part begins (the left end of its first line) and ends
        // (the right end of its last line).
        const int firstLine = layout->lineForTextPosition(at - block.position()).lineNumber();
        const int endLine = layout->lineForTextPosition(from - 1 - block.position()).lineNumber();
        qreal left = 1e9;
        qreal right = -1e9;
        qreal previous = -1e9;
        for (int i = at; i < from; ++i) {
            const int position = i - block.position();
            const QTextLine textLine = layout->lineForTextPosition(position);
            const qreal x = textLine.cursorToX(position);
            const qreal next = textLine.cursorToX(position + 1);
            if (textLine.lineNumber() == firstLine)
                left = std::min({ left, x, next });
            if (textLine.lineNumber() == endLine)
                right = std::max({ right, x, next });
            if (part.name || text.at(i).isSpace())
                continue;
            if (next <= x) {
                *why = QStringLiteral("\"%1\" of \"%2\" is not laid out left to right").arg(text.at(i)).arg(part.text);
                return false;
            }
            if (textLine.lineNumber() == firstLine && x < previous - 0.5) {
                *why = QStringLiteral("\"%1\" of \"%2\" stands left of the one before it").arg(text.at(i)).arg(part.text);
                return false;
            }
            previous = x;
        }
        if (block.blockNumber() == lastBlock && firstLine == lastLine && left < lastRight - 0.5) {
            *why = QStringLiteral("\"%1\" stands left of the part before it (%2 < %3)")
                       .arg(part.text)
                       .arg(left)
                       .arg(lastRight);
            return false;
        }
        lastBlock = block.blockNumber();
        lastLine = endLine;
        lastRight = right;
    }
    return true;
}
