// The texts every decimal box of the program is typed with, each under the
// C, English and German system languages, and typing them as a user does.
// Header only: it names the frame's decimal box, which only the tests of the
// windows link.
#pragma once

#include "frame/jorvdecimalbox.h"
#include "typedinput.h"

#include <QApplication>
#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtTest>

// A text typed and the value it must end in; a value below 0: refused.
using DecimalTyped = QPair<QString, double>;

// The texts typed into every box: "2,5", "2.5", "45,30", "45.30", "1,234"
// and a letter, with the values meant in the box given (refused: below 0).
inline QList<DecimalTyped> everyBoxTyping(double twoAndAHalf, double fortyFiveThirty)
{
    return {
        {QStringLiteral("2,5"), twoAndAHalf},      {QStringLiteral("2.5"), twoAndAHalf},
        {QStringLiteral("45,30"), fortyFiveThirty}, {QStringLiteral("45.30"), fortyFiveThirty},
        {QStringLiteral("1,234"), -1},             {QStringLiteral("x"), -1},
    };
}

// The columns of a table of typed texts: box (QString, which box of the
// window), locale (QString), typed (QString) and meant (double).
inline void addDecimalTypingColumns()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("meant");
}

// One row per text for each of the three system languages, named after the
// box, the text and the language.
inline void addDecimalTypingRows(const QString& box, const QList<DecimalTyped>& texts)
{
    for (const QString& locale : systemLanguages()) {
        for (const DecimalTyped& text : texts) {
            QTest::addRow("%s, %s, %s", qPrintable(box), qPrintable(text.first), qPrintable(locale))
                << box << locale << text.first << text.second;
        }
    }
}

// Tabs into the box as from the field before (its text selected), types the
// text and leaves it with Tab (or, where the box is the only field, as a
// click elsewhere does).
inline void typeIntoDecimalBox(JorvDecimalBox* box, const QString& text)
{
    QApplication::setActiveWindow(box->window());
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
    if (box->hasFocus())
        box->clearFocus();
}

// Types the text into the box of a shown window over its whole text, as
// after Tab, redraws the box's window the way named (redrawWindow()), then
// types more: what was typed stands as typed and the box has the focus
// again, so typing goes on where it stopped. False, the failure recorded,
// where it does not.
inline bool typeOnThroughRedraw(JorvDecimalBox* box, const QString& typed, const QString& way, const QString& more)
{
    QApplication::setActiveWindow(box->window());
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, typed);
    if (!QTest::qVerify(redrawWindow(box->window(), way), "redrawWindow()", "", __FILE__, __LINE__)
        || !QTest::qCompare(box->text(), typed, "box->text()", "typed", __FILE__, __LINE__)
        || !QTest::qVerify(box->hasFocus(), "box->hasFocus()", "", __FILE__, __LINE__))
        return false;
    QTest::keyClicks(box, more);
    return true;
}

// What the box ended in, for a failure message.
inline QByteArray decimalBoxState(const JorvDecimalBox* box)
{
    return QStringLiteral("value %1, text \"%2\", typed \"%3\", refused %4")
        .arg(box->value())
        .arg(box->text(), box->typedText())
        .arg(box->showsRefusal())
        .toUtf8();
}

// Whether the box ended as a text typed must: the value meant, shown in the
// box's form, or the text kept and drawn as refused with the value it had
// before.
inline bool endedAsMeant(const JorvDecimalBox* box, const QString& typed, double meant, double before)
{
    if (meant >= 0)
        return box->value() == meant && box->text() == box->textFromValue(meant) && !box->showsRefusal();
    return box->value() == before && box->typedText() == typed && box->showsRefusal();
}

#define QVERIFY_DECIMAL_ENDED(box, typed, meant, before) \
    QVERIFY2(endedAsMeant(box, typed, meant, before), decimalBoxState(box).constData())
