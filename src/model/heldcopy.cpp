/*
 * Turns a held score sheet into one block of bytes and back, and a list of jury numbers into text
 * and back. The block is the plain memory of the structs, so a change to the layout of either
 * struct makes stored copies unreadable or wrong.
 */
#include "model/heldcopy.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

// The first match wins. The pointer leads into the list and holds only while the list is
// unchanged.
const Wertung_t* HeldCopy::judgementOf(const QList<Wertung_t>& judgements, int jury)
{
    for (const Wertung_t& w : judgements) {
        if (w.Gericht == jury)
            return &w;
    }
    return nullptr;
}

QByteArray HeldCopy::bytes() const
{
    QByteArray out(reinterpret_cast<const char*>(&starter), int(sizeof(Starter_t)));
    for (const Wertung_t& w : judgements)
        out.append(reinterpret_cast<const char*>(&w), int(sizeof(Wertung_t)));
    return out;
}

bool HeldCopy::setBytes(const QByteArray& bytes)
{
    // Checked before anything is copied, so a refusal changes nothing. A rest of 0 is valid: an
    // entry without judgements.
    const int rest = bytes.size() - int(sizeof(Starter_t));
    if (rest < 0 || rest % int(sizeof(Wertung_t)) != 0 || rest / int(sizeof(Wertung_t)) > maxJudgements)
        return false;
    std::memcpy(&starter, bytes.constData(), sizeof(Starter_t));
    judgements.clear();
    for (int offset = int(sizeof(Starter_t)); offset < bytes.size(); offset += int(sizeof(Wertung_t))) {
        Wertung_t w;
        std::memcpy(&w, bytes.constData() + offset, sizeof(Wertung_t));
        judgements.append(w);
    }
    return true;
}

QString HeldCopy::juriesText(const QList<int>& juries)
{
    QList<int> sorted = juries;
    std::sort(sorted.begin(), sorted.end());
    QStringList texts;
    for (int jury : qAsConst(sorted))
        texts << QString::number(jury);
    return texts.join(QStringLiteral(", "));
}

QList<int> HeldCopy::juriesOf(const QString& text)
{
    QList<int> juries;
    // A jury list is a few characters; anything longer is no list of ours.
    if (text.size() > 64)
        return juries;
    // "2, x, 1, 2, 7" gives 1 and 2: non-numbers, repeats and numbers outside 1 to 3 drop out.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int jury = part.trimmed().toInt(&ok);
        if (ok && jury >= 1 && jury <= maxJudgements && !juries.contains(jury))
            juries.append(jury);
    }
    std::sort(juries.begin(), juries.end());
    return juries;
}
