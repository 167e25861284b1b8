#include "records/duvuvrecordchecker.h"

#include "core/helpers.h"
#include "core/usermessages.h"
#include "frame/settingwarning.h"
#include "model/competition.h"
#include "model/rorezarivivezedb.h"
#include "running/duvuvsettings.h"
#include "sheets/accompetitorsheet.h"

#include <QDebug>
#include <QMessageBox>

namespace {

// A set that the score may have beaten, with the gender whose record it
// was compared with.
struct Candidate
{
    QString name;
    int type = 0;
    int gender = 0;
};

UserPrompt recordPrompt(const QString& text, int icon, int buttons, int defaultButton)
{
    UserPrompt prompt;
    prompt.kind = icon == QMessageBox::Question ? UserPrompt::Question : UserPrompt::Message;
    prompt.icon = icon;
    prompt.title = QStringLiteral("Rekorde");
    prompt.text = text;
    prompt.buttons = buttons;
    prompt.defaultButton = defaultButton;
    return prompt;
}

// The button the user answered with.
int askRecordQuestion(const QString& text)
{
    return askUser(recordPrompt(text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes))
        .button;
}

// A nation list the store refused (asked again next time).
void tellNotStored(const QString& setting)
{
    askUser(recordPrompt(settingNotStoredText(setting), QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok));
}

// Whether a list of nation codes joined with ";" holds the nation; empty
// items match nothing.
bool listHolds(const QStringList& items, const QString& nation)
{
    for (const QString& item : items) {
        if (!item.isEmpty() && item.compare(nation, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

DuvuvRecordChecker::DuvuvRecordChecker(RorezarivIvezeDB* db, ReglementDB* reglement)
    : DuvuvRecordsBase(QString(), nullptr, db, reglement)
{
}

void DuvuvRecordChecker::checkRecord(int WbID)
{
    ACCompetitorSheet sheet(db, reglement, Competition());
    if (!sheet.loadCompetitor(WbID)) {
        qWarning("DuvuvRecordChecker::checkRecord WB: %d not found", WbID);
        return;
    }
    ACJudgementList judgements;
    int state = 0;
    if (!ACJudgementList::getLatest(db, judgements, WbID, getCurrentWettkampf(), &state) || judgements.isEmpty()) {
        qWarning("DuvuvRecordChecker::checkRecord WB: %d not found in result list", WbID);
        return;
    }
    if (!judgements.hasRun()) {
        qDebug("DuvuvRecordChecker::checkRecord WB: %d has Attest/Fehlt", WbID);
        return;
    }
    // Only a finished ride can set a record, never an aborted or unfinished
    // one.
    if (state != JudgementFinal) {
        qDebug("DuvuvRecordChecker::checkRecord WB: %d not final (state %d)", WbID, state);
        return;
    }

    const ACCompetitorData& entry = sheet.competitor;
    const int startNr = entry.StartNr;
    const QString sheetName = entry.WbName;
    const int diszi = entry.getDisci();
    const int gender = entry.getGender();
    const double score = (sheet.getAufgestellt() - judgements.average().totalDeduction) / 100.0 + 0.001;
    int category = entry.getAgeClass();
    if (category < 6) {
        category = 5;
    } else if (category == 7) {
        QList<Altersklasse> possible;
        sheet.getAgeClasses(possible);
        for (const Altersklasse& ageClass : qAsConst(possible)) {
            if (ageClass.ak == 6)
                category = 6;
        }
    }
    qDebug() << "DuvuvRecordChecker: WB:" << WbID << sheetName << category
             << formatPoints(int(score * 100.0));

    // An athlete without nation gives no nation.
    QStringList nations = sheet.team.nations(2);
    nations.removeAll(QString());

    const QDate today = QDate::currentDate();
    QList<Candidate> candidates;
    for (const QString& setName : getRecordList()) {
        name = setName;
        if (isOutdated(today)) {
            qDebug() << setName << "  isOutdated!";
            continue;
        }
        int comparedGender = gender;
        double record = getValue(diszi, category, gender);
        if (record < 1.0 && gender == 2) {
            comparedGender = 1;
            record = getValue(diszi, category, 1);
        }
        qDebug() << "found record:" << record << "result:" << score;
        if (record < 1.0 || record > score)
            continue;
        const int type = getType();
        if (type == RecordContinental || type == RecordNational) {
            if (nations.size() != 1)
                continue;
            const QString nation = nations.first();
            QStringList white = getWhitelist().split(QLatin1Char(';'));
            if (!listHolds(white, nation)) {
                if (type == RecordNational)
                    continue;
                QStringList black = getBlacklist().split(QLatin1Char(';'));
                if (listHolds(black, nation))
                    continue;
                const QString title = getTitle();
                const bool possible = QMessageBox::Yes == askRecordQuestion(
                    tr("Der Starter <b>%1 %2</b> könnte einen neuen <b>%3</b> erzielt haben.<br><br>Ist es mit der "
                       "Nationalität <b>%4</b> möglich, einen <b>%3</b> zu erzielen?")
                        .arg(QString::number(startNr), isolatedNameHtml(sheetName), isolatedNameHtml(title),
                             nation.toHtmlEscaped()));
                name = setName;
                // An answer the store cannot keep is asked again next time.
                if (!possible) {
                    black.append(nation);
                    if (!setBlacklist(black.join(QLatin1Char(';'))))
                        tellNotStored(tr("%1, black list").arg(title));
                    continue;
                }
                white.append(nation);
                if (!setWhitelist(white.join(QLatin1Char(';'))))
                    tellNotStored(tr("%1, white list").arg(title));
            }
        }
        candidates.append(Candidate{setName, type, comparedGender});
    }
    if (candidates.isEmpty()) {
        qDebug("no possible new record found ...");
        return;
    }

    bool found = false;
    for (int type = RecordWorld; type <= RecordOther; ++type) {
        for (const Candidate& candidate : qAsConst(candidates)) {
            if (candidate.type != type)
                continue;
            name = candidate.name;
            const QString condition = getCondition();
            const QString title = getTitle();
            if (!condition.isEmpty() && !(found && type != RecordOther)) {
                const bool met = QMessageBox::No != askRecordQuestion(
                    tr("Der Starter <b>%1 %2</b> könnte einen neuen <b>%3</b> erzielt haben.<br><br>Sind die "
                       "nachfolgenden Bedingungen für einen <b>%3</b> erfüllt?<br><br>")
                        .arg(QString::number(startNr), isolatedNameHtml(sheetName), isolatedNameHtml(title))
                    + condition);
                if (!met)
                    continue;
            }
            if (!found) {
                emit recordAchieved(startNr, title);
                showRecordMessage(sheetName, QString::asprintf("%5.2lf", score), title);
            }
            name = candidate.name;
            setValue(diszi, category, candidate.gender, score);
            const QString approval = getApproval();
            if (!approval.isEmpty())
                openDocument(nullptr, urlFromText(approval));
            found = true;
        }
    }
}

void DuvuvRecordChecker::showRecordMessage(const QString& name, const QString& score, const QString& title)
{
    askUser(recordPrompt(QStringLiteral("<font size=\"+8\"><b>%1<br><br>%2<br><br></b>%3</font>")
                             .arg(isolatedNameHtml(name), score.toHtmlEscaped(), isolatedNameHtml(title)),
                         QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok));
}

bool DuvuvRecordChecker::checkOutdated(QWidget* parent)
{
    Competition competition;
    if (db)
        db->getWettkampf(competition, getCurrentWettkampf());
    const QDate reference = competition.date.addDays(3);

    QString list;
    bool anyOutdated = false;
    for (const QString& setName : getRecordList()) {
        name = setName;
        const bool outdated = isOutdated(reference);
        anyOutdated = anyOutdated || outdated;
        list += QStringLiteral("<br>") + isolatedNameHtml(setName) + QStringLiteral("  ...  ");
        if (outdated)
            list += QStringLiteral("<b><font color=\"red\">") + tr("veraltet") + QStringLiteral("</font></b>");
        else
            list += QStringLiteral("<b><font color=\"green\">") + tr("OK") + QStringLiteral("</font></b>");
    }
    if (!anyOutdated)
        return true;

    QString text;
    if (QDate::currentDate().daysTo(reference) < 10)
        text = tr("<p>Für einige <b>Rekorde</b> sind die hinterlegten Daten <b>zu alt</b>.<p>Bitte aktualisieren Sie "
                  "die relavanten Rekorde (oder verzichten auf die Anzeige evtl. Rekorde).");
    else
        text = tr("<p>Bitte aktualisieren Sie die relavanten Rekorde <b>10 Tage vor dem Wettbewerb</b> (oder "
                  "verzichten auf die Anzeige evtl. Rekorde).");
    UserPrompt prompt;
    prompt.kind = UserPrompt::Message;
    prompt.icon = QMessageBox::Information;
    prompt.text = text + QStringLiteral("<br>") + list;
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
    prompt.parent = parent;
    askUser(prompt);
    return false;
}
