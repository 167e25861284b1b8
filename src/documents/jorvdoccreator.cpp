/*
 * Ties document creators to the competition database. Reads go through the database's read(), and
 * wasRead() or listRead() turns a failed one into a refusal of the document. A false from the
 * helpers can therefore mean either nothing found or refused; callers need not refuse again.
 */
#include "jorvdoccreator.h"

#include "frame/dateidialog.h"
#include "model/competition.h"
#include "model/meldelistedb.h"
#include "model/wertunglistedb.h"
#include "sheets/acstartresultlist.h"

#include <QFont>
#include <QRegularExpression>

JorvDocCreator::JorvDocCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId)
    : DocCreator(competitionId), db(db), reglement(reglement)
{
}

QString JorvDocCreator::defaultFileName()
{
    QString name = documentTitle() + QLatin1Char('_');
    // A competition the file would not give refuses the output.
    Competition competition;
    if (readCompetition(competition)) {
        name += competition.Name;
        const QString year = competition.date.toString(QStringLiteral("yyyy"));
        // The title is searched too, as it is already part of the name. "Cup 2026" held in 2026
        // gets no second year; an invalid date gives an empty year, which any string contains, so
        // nothing is added.
        if (!name.contains(year))
            name += QLatin1Char('_') + year;
    }
    name = DateiDialog::correctFilename(name, false);
    static const QRegularExpression underscores(QStringLiteral("_{2,}"));
    name.replace(underscores, QStringLiteral("_"));
    return name;
}

void JorvDocCreator::createHeader()
{
    Competition competition;
    if (readCompetition(competition))
        setHeader(competition);
}

bool JorvDocCreator::readCompetition(Competition& competition)
{
    if (!db)
        return false;
    bool found = false;
    const FileRead read = db->read([&] {
        found = db->getWettkampf(competition, competitionId);
        // True even when no competition was found: a missing one is no failed read and must not
        // refuse the document.
        return true;
    });
    return wasRead(read) && found;
}

bool JorvDocCreator::listRead(const ACStartResultlist& list)
{
    if (!list.readError.isEmpty())
        refuse(list.readError);
    return list.readError.isEmpty();
}

bool JorvDocCreator::wasRead(const FileRead& read)
{
    if (!read.read())
        refuse(read.reason);
    return read.read();
}

void JorvDocCreator::setBody(const QString& html)
{
    QFont font = body.defaultFont();
    font.setPointSize(10);
    body.setDefaultFont(font);
    body.setHtml(html);
    createHeader();
}

bool JorvDocCreator::startListSaved()
{
    // Only a score database has a start list.
    auto* scores = qobject_cast<WertungListeDB*>(db);
    if (!scores)
        return false;
    QList<StarterIdPair> starters;
    // The list's emptiness counts only after a whole read. A failed read gives false as well, but
    // has refused the document by then, so the heading chosen in noStartersHtml() does not matter.
    return wasRead(scores->read([&] { return scores->getStarterIds(starters); })) && !starters.isEmpty();
}

QString JorvDocCreator::noStartersHtml()
{
    return startListSaved() ? tr("<H1>Für diese Auswahl sind keine Starter eingeteilt.</H1>")
                            : tr("<H1>Es ist noch keine Starterliste gespeichert.</H1>");
}

QString JorvDocCreator::nothingFinalHtml()
{
    return tr("<H1>Von den gewählten Startern ist noch keiner fertig gewertet.</H1>");
}
