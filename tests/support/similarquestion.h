// The text of the question whether a record is the same as a similar stored
// one, as the duplicate checks ask it of each kind of record: in the kind's
// own grammar, each name set apart from the words around it.
#pragma once

#include <QHash>
#include <QString>

// The question of the kind word ("Verein", "Sportler", "Team",
// "Wertungsbogen") about the record and the stored one, both names given as
// rich text (escaped).
inline QString similarQuestionText(const QString& word, const QString& record, const QString& stored)
{
    // %1 the record, %2 the stored one.
    static const QHash<QString, QString> questions{
        {QStringLiteral("Verein"),
         QStringLiteral("Die Vereine <b>%1</b> und <b>%2</b> sind sehr ähnlich.<p>Handelt es sich um denselben "
                        "Verein?<p><b>Ja</b>: Es ist ein Verein, der gespeicherte Verein <b>%2</b> wird "
                        "genommen.<br><b>Nein</b>: <b>%1</b> ist ein anderer Verein.")},
        {QStringLiteral("Sportler"),
         QStringLiteral("Die Sportler <b>%1</b> und <b>%2</b> sind sehr ähnlich.<p>Handelt es sich um denselben "
                        "Sportler?<p><b>Ja</b>: Es ist ein Sportler, der gespeicherte Sportler <b>%2</b> wird "
                        "genommen.<br><b>Nein</b>: <b>%1</b> ist ein anderer Sportler.")},
        {QStringLiteral("Team"),
         QStringLiteral("Die Teams <b>%1</b> und <b>%2</b> sind sehr ähnlich.<p>Handelt es sich um dasselbe "
                        "Team?<p><b>Ja</b>: Es ist ein Team, das gespeicherte Team <b>%2</b> wird "
                        "genommen.<br><b>Nein</b>: <b>%1</b> ist ein anderes Team.")},
        {QStringLiteral("Wertungsbogen"),
         QStringLiteral("Die Wertungsbögen <b>%1</b> und <b>%2</b> sind sehr ähnlich.<p>Handelt es sich um "
                        "denselben Wertungsbogen?<p><b>Ja</b>: Es ist ein Wertungsbogen, der gespeicherte "
                        "Wertungsbogen <b>%2</b> wird genommen.<br><b>Nein</b>: <b>%1</b> ist ein anderer "
                        "Wertungsbogen.")}};
    return questions.value(word).arg(QStringLiteral("\u2068%1\u2069").arg(record),
                                     QStringLiteral("\u2068%1\u2069").arg(stored));
}
