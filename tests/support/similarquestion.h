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

// The entries import's question whether the file's team is the similar
// stored team, both named as plain texts (set apart and escaped here); each
// team's line-up and what Yes and No store given as rich text.
inline QString similarTeamQuestionText(const QString& team, const QString& stored, const QString& teamLineUp,
                                       const QString& storedLineUp, const QString& yes, const QString& no)
{
    const QString named = QStringLiteral("\u2068%1\u2069").arg(team.toHtmlEscaped());
    const QString storedNamed = QStringLiteral("\u2068%1\u2069").arg(stored.toHtmlEscaped());
    return QStringLiteral("Die Teams <b>%1</b> und <b>%2</b> sind sehr ähnlich.<p>Team der Meldung <b>%1</b>:<br>%3"
                          "<p>Gespeichertes Team <b>%2</b>:<br>%4<p><b>Fett</b> gesetzte Sportler stehen beim anderen "
                          "Team nicht in derselben Zeile.<p>Handelt es sich um dasselbe Team?<p>%5<br>%6")
        .arg(named, storedNamed, teamLineUp, storedLineUp, yes, no);
}

// What Yes to that question stores: the file's line-up under the stored
// team's name.
inline QString similarTeamYesText(const QString& stored)
{
    return QStringLiteral("<b>Ja</b>: Es ist dasselbe Team, jetzt in der Besetzung der Meldung: die Meldung wird als "
                          "Team <b>%1</b> mit ihren Sportlern gespeichert; die übrigen Wertungsbögen von <b>%1</b> "
                          "behalten ihre Sportler.")
        .arg(QStringLiteral("\u2068%1\u2069").arg(stored.toHtmlEscaped()));
}

// What No stores: "own" a team of the file's name ("second" where the
// stored one reads the same), "none" no team of its own; and what becomes
// of the stored team where its only sheet takes the file's entry: deleted
// (left empty), or kept for what it holds that the file's team lacks
// ("e-mail", "best", "both").
inline QString similarTeamNoText(const QString& how, const QString& team, const QString& stored,
                                 const QString& left = QString())
{
    const QString named = QStringLiteral("\u2068%1\u2069").arg(team.toHtmlEscaped());
    const QString storedNamed = QStringLiteral("\u2068%1\u2069").arg(stored.toHtmlEscaped());
    const QHash<QString, QString> held{{QStringLiteral("e-mail"), QStringLiteral("E-Mail-Adresse")},
                                       {QStringLiteral("best"), QStringLiteral("Bestleistung")},
                                       {QStringLiteral("both"), QStringLiteral("E-Mail-Adresse und Bestleistung")}};
    const QString fate = left.isEmpty() ? QStringLiteral("wird es gelöscht")
                                        : QStringLiteral("bleibt es mit seiner %1 ohne Wertungsbogen in der Teamliste")
                                              .arg(held.value(left));
    const QString kept = QStringLiteral("; das gespeicherte Team <b>%1</b> wird nicht geändert (übernimmt sein "
                                        "einziger Wertungsbogen die Meldung, %2).")
                             .arg(storedNamed, fate);
    if (how == QLatin1String("none"))
        return QStringLiteral("<b>Nein</b>: Es ist ein anderes Team: die Meldung wird mit ihren Sportlern ohne "
                              "eigenen Teameintrag gespeichert")
               + kept;
    if (how == QLatin1String("second"))
        return QStringLiteral("<b>Nein</b>: Es ist ein anderes Team: die Meldung wird als zweites Team namens "
                              "<b>%1</b> gespeichert")
                   .arg(named)
               + kept;
    return QStringLiteral("<b>Nein</b>: Es ist ein anderes Team: die Meldung wird als neues Team <b>%1</b> "
                          "gespeichert")
               .arg(named)
           + kept;
}
