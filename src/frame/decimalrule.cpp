/*
 * Judges the text typed into a number field against a range and a number of decimals, and turns
 * values back into text. parse() does the reading, read() makes a verdict of it, and refusal()
 * repeats the same tests in the same order to explain why a text is no valid number. Limits are
 * rounded to the rule's decimals before each comparison, so they match what text() shows.
 */
#include "decimalrule.h"

#include "core/helpers.h"

#include <cmath>
#include <limits>

namespace {

bool isDecimalDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isDecimalMark(QChar c)
{
    // Both marks mean the decimal point, so there is no thousands separator: "1.234" is a little
    // over one, and "1.234,5" is refused for its second mark.
    return c == QLatin1Char(',') || c == QLatin1Char('.');
}

// The value with a point and this many decimals; never "-0".
QString plainText(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // With one decimal, -0.04 becomes "-0.0", where only zeros and the point follow the sign, so
    // it is dropped. -0.06 becomes "-0.1" and keeps it.
    if (text.startsWith(QLatin1Char('-'))) {
        bool zero = true;
        for (int i = 1; i < text.size(); ++i)
            zero = zero && (text.at(i) == QLatin1Char('0') || text.at(i) == QLatin1Char('.'));
        if (zero)
            text.remove(0, 1);
    }
    return text;
}

} // namespace

DecimalRule::DecimalRule(double minimum, double maximum, int decimals, bool blankMinimum)
    : m_minimum(minimum), m_maximum(maximum), m_decimals(decimals), m_blankMinimum(blankMinimum)
{
}

QChar DecimalRule::mark()
{
    return QLatin1Char(decimalMark());
}

QString DecimalRule::correctionHint(const QString& shown)
{
    if (shown.isEmpty())
        return tr("Bitte korrigieren Sie die Zahl; mit Esc bleibt das Feld leer.");
    return tr("Bitte korrigieren Sie die Zahl; mit Esc bleibt es bei %1.").arg(shown);
}

// The outputs stay untouched when the result is false, and either pointer may be null. Where no
// sign is allowed, "-" fails like any other foreign character.
bool DecimalRule::parse(const QString& text, bool signAllowed, double* value, int* decimals)
{
    const QString trimmed = text.trimmed();
    int at = 0;
    const bool negative = signAllowed && trimmed.startsWith(QLatin1Char('-'));
    if (negative)
        ++at;
    QString plain = negative ? QStringLiteral("-") : QString();
    int digits = 0;
    int fraction = -1; // digits after the mark; -1 without a mark
    // Trailing zeros do not count as decimals: "1,50" has one and "2,00" none, so the latter
    // passes as a whole number.
    int lastNonZero = 0;
    for (; at < trimmed.size(); ++at) {
        const QChar c = trimmed.at(at);
        if (isDecimalDigit(c)) {
            ++digits;
            plain += c;
            if (fraction >= 0) {
                ++fraction;
                if (c != QLatin1Char('0'))
                    lastNonZero = fraction;
            }
        } else if (isDecimalMark(c) && fraction < 0) {
            fraction = 0;
            plain += QLatin1Char('.');
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    if (plain.endsWith(QLatin1Char('.')))
        plain.chop(1);
    if (plain.startsWith(QLatin1Char('.')) || plain.startsWith(QLatin1String("-.")))
        plain.insert(negative ? 1 : 0, QLatin1Char('0'));
    bool ok = false;
    double number = plain.toDouble(&ok);
    // Digits too many to hold are a number above any range.
    if (!ok || !std::isfinite(number))
        number = negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    if (value)
        *value = number;
    if (decimals)
        *decimals = lastNonZero;
    return true;
}

double DecimalRule::rounded(double value) const
{
    // Goes through text so that a limit becomes the same double that parse() gets from the same
    // digits, which makes exact comparison possible.
    return plainText(value, m_decimals).toDouble();
}

DecimalRule::Verdict DecimalRule::read(const QString& text, double* value) const
{
    const bool signAllowed = m_minimum < 0;
    // A blank field stands for the minimum, the counterpart of text(), which shows the minimum as
    // blank.
    if (m_blankMinimum && text.trimmed().isEmpty()) {
        if (value)
            *value = rounded(m_minimum);
        return Number;
    }
    double number = 0.0;
    int decimals = 0;
    if (!parse(text, signAllowed, &number, &decimals)) {
        // Nothing yet, a lone mark or sign: typing goes on.
        QString rest = text.trimmed();
        if (signAllowed && rest.startsWith(QLatin1Char('-')))
            rest.remove(0, 1);
        if (rest.isEmpty() || (rest.size() == 1 && isDecimalMark(rest.at(0))))
            return Unfinished;
        return Refused;
    }
    if (decimals > m_decimals || number > rounded(m_maximum))
        return Refused;
    // Too small is only Unfinished, because more digits may follow: with a minimum of 10, "1" can
    // still become "15". value is written only together with Number.
    if (number < rounded(m_minimum))
        return Unfinished;
    if (value)
        *value = number;
    return Number;
}

QString DecimalRule::refusal(const QString& typed) const
{
    // An Unfinished text gets an explanation too; only a valid number gives an empty result.
    if (read(typed) == Number)
        return QString();
    // The messages are rich text, so typed characters such as "<" must be escaped.
    const QString shown = typed.toHtmlEscaped();
    if (typed.trimmed().isEmpty())
        return tr("Hier steht keine Zahl.");
    double number = 0.0;
    int decimals = 0;
    if (!parse(typed, m_minimum < 0, &number, &decimals)) {
        const QString rest = typed.trimmed();
        bool onlyMarks = true;
        for (const QChar c : rest)
            onlyMarks = onlyMarks && (isDecimalDigit(c) || isDecimalMark(c));
        if (onlyMarks && rest.count(QLatin1Char(',')) + rest.count(QLatin1Char('.')) > 1)
            return tr("<b>%1</b> hat mehr als ein Dezimalzeichen; Komma und Punkt stehen beide für das "
                      "Dezimalzeichen.")
                .arg(shown);
        return tr("<b>%1</b> ist keine Zahl; eine Zahl hat Ziffern und höchstens ein Komma oder einen Punkt "
                  "als Dezimalzeichen.")
            .arg(shown);
    }
    if (decimals > m_decimals) {
        if (m_decimals == 0)
            return tr("<b>%1</b> hat Nachkommastellen; hier sind nur ganze Zahlen möglich.").arg(shown);
        return tr("<b>%1</b> hat zu viele Nachkommastellen; hier sind höchstens %2 möglich.")
            .arg(shown)
            .arg(m_decimals);
    }
    if (number > rounded(m_maximum))
        return tr("<b>%1</b> ist größer als %2 und hier nicht möglich.").arg(shown, text(m_maximum));
    // The minimum is formatted by a rule built without passing the blank flag, since with that
    // flag text() would leave a gap in the message.
    if (number < rounded(m_minimum))
        return tr("<b>%1</b> ist kleiner als %2 und hier nicht möglich.")
            .arg(shown, DecimalRule(m_minimum, m_maximum, m_decimals).text(m_minimum));
    return QString();
}

QString DecimalRule::text(double value) const
{
    // Compares rounded values: with a minimum of 0 and two decimals, 0.004 is shown as blank too.
    if (m_blankMinimum && rounded(value) == rounded(m_minimum))
        return QString();
    QString shown = plainText(value, m_decimals);
    shown.replace(QLatin1Char('.'), mark());
    return shown;
}
