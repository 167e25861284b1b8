// The rule by which the office reads a number typed and writes one to be
// typed over: whatever the system's language, a comma and a point both are
// the decimal mark and never a thousands separator ("2,5" and "2.5" are 2.5,
// "1,234" is 1.234). A number has digits and at most one mark (",5" and "5,"
// are numbers), trailing zeros of its decimals do not count, a sign only
// where the range goes below zero. Numbers are written with the program's
// decimal mark (decimalMark(): the file's, or while another program holds
// the file the one it gave last), as every points text of the program is.
// Where the minimum stands for none, it may be written as nothing, and
// nothing is then read as the minimum.
//
// The decimal box (JorvDecimalBox) reads and refuses by it; the rich-text
// editor reads a font size typed with it.
#pragma once

#include <QChar>
#include <QCoreApplication>
#include <QString>

// Numbers of a range with a number of decimals, as typed and as shown.
class DecimalRule
{
    Q_DECLARE_TR_FUNCTIONS(DecimalRule)

public:
    enum Verdict {
        Number,     // a number of the rule
        Unfinished, // may still become one by typing on: empty, a lone mark, below the range
        Refused,    // never becomes one by typing on
    };

    // blankMinimum: the minimum is written as nothing, and nothing is read
    // as the minimum.
    DecimalRule(double minimum, double maximum, int decimals, bool blankMinimum = false);

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    int decimals() const { return m_decimals; }
    bool blankMinimum() const { return m_blankMinimum; }

    // What the text is; value receives the number of a Number.
    Verdict read(const QString& text, double* value = nullptr) const;
    // Why the text is no number of the rule (rich text, the text escaped);
    // empty for a number.
    QString refusal(const QString& text) const;
    // The value rounded to the rule's decimals.
    double rounded(double value) const;
    // The value with the rule's decimals and the program's decimal mark.
    QString text(double value) const;

    // Digits with at most one decimal mark, a comma or a point, and a minus
    // sign before them when allowed; blanks around them are left out. value
    // receives the number, decimals the count of decimals without trailing
    // zeros. False for any other text and for a number too large to hold.
    static bool parse(const QString& text, bool signAllowed, double* value, int* decimals);
    // The program's decimal mark.
    static QChar mark();
    // Says how to correct a text refused: by hand, or Escape for the text
    // shown before (an empty field where nothing was shown).
    static QString correctionHint(const QString& shown);

private:
    double m_minimum;
    double m_maximum;
    int m_decimals;
    bool m_blankMinimum;
};
