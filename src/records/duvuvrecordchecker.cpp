/*
 * Decides whether a starter's final score reaches a listed record set, and separately whether the
 * sets' data are recent enough. A check runs in three steps: one read of the file fills the
 * SetFacts, a first loop drops sets by age, value and nation and turns the rest into Candidates,
 * and a second loop goes through these by type, asks conditions, announces and stores. The
 * inherited accessors work on whichever set the member name holds, so name has to be set before
 * each group of getters or setters. Questions block in a box, which is why they come only after
 * the read has ended.
 */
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
    QString title;
    QString condition;
    QString approval;
};

// What the check needs of one listed set, read with the sheet.
struct SetFacts
{
    QString name;
    bool outdated = false;
    double record = 0;      // of the starter's class and gender
    double openRecord = 0;  // of the class's open (gender 1) record
    int type = RecordOther;
    QString white;
    QString black;
    QString title;
    QString condition;
    QString approval;
};

// The box kind follows from the icon: the question icon gives a Question, every other icon a
// Message.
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

// The set name starts empty; checkRecord() and checkOutdated() put a listed name into it before
// they use an accessor.
DuvuvRecordChecker::DuvuvRecordChecker(RorezarivIvezeDB* db, ReglementDB* reglement)
    : DuvuvRecordsBase(QString(), nullptr, db, reglement)
{
}

// False means only that the read failed. An unknown sheet, one without judgements, an unfinished
// ride and a score that reaches no record are settled cases and return true, so that they are not
// tried again.
bool DuvuvRecordChecker::checkRecord(int WbID)
{
    // The sheet, its judgements and every listed set as one state of the
    // file, before anything is asked or stored: a check the file would not
    // give is not made (the caller tries again), never one of no record.
    ACCompetitorSheet sheet(db, reglement, Competition());
    // Each flag needs the one before it, and the read ends early at the first that fails. The
    // tests after the read use them in the same order to tell how far it came.
    bool loaded = false;
    bool judged = false;
    bool ran = false;
    int state = 0;
    double score = 0;
    int category = 0;
    QStringList nations;
    QList<SetFacts> sets;
    const QDate today = QDate::currentDate();
    const ACCompetitorData& entry = sheet.competitor;
    const FileRead read = db->read([&] {
        int current = 0;
        if (!readCurrentWettkampf(current))
            return false;
        loaded = sheet.loadCompetitor(WbID);
        ACJudgementList judgements;
        judged = loaded && ACJudgementList::getLatest(db, judgements, WbID, current, &state) && !judgements.isEmpty();
        ran = judged && judgements.hasRun();
        if (!ran || state != JudgementFinal)
            return true;
        // The sheet counts in hundredths. 18050 less a deduction of 1230 gives 168.20, and the
        // added 0.001 is the same that getValue() adds, so that an equal score and record compare
        // as equal.
        score = (sheet.getAufgestellt() - judgements.average().totalDeduction) / 100.0 + 0.001;
        category = entry.getAgeClass();
        // Records exist for classes 5, 6 and 7 only. Everything below 6 counts as 5, so class 3 is
        // compared with the records of 5. A class 7 starter is moved to 6 when class 6 is among
        // the sheet's possible classes.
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
        // An athlete without nation gives no nation.
        nations = sheet.team.nations(2);
        // Qt treats a null and an empty string as equal, so this removes both. The size test
        // further down then counts real nations only.
        nations.removeAll(QString());
        for (const QString& setName : getRecordList()) {
            // The getters below build their keys from name, so it has to change first.
            name = setName;
            SetFacts set;
            set.name = setName;
            set.outdated = isOutdated(today);
            set.record = getValue(entry.getDisci(), category, entry.getGender());
            // Read for every starter, because whether it is needed is decided only after the read.
            set.openRecord = getValue(entry.getDisci(), category, 1);
            set.type = getType();
            set.white = getWhitelist();
            set.black = getBlacklist();
            set.title = getTitle();
            set.condition = getCondition();
            set.approval = getApproval();
            sets << set;
        }
        return true;
    });
    if (!read.read()) {
        qWarning("DuvuvRecordChecker::checkRecord WB: %d not read: %s", WbID, qPrintable(read.reason));
        return false;
    }
    if (!loaded) {
        qWarning("DuvuvRecordChecker::checkRecord WB: %d not found", WbID);
        return true;
    }
    if (!judged) {
        qWarning("DuvuvRecordChecker::checkRecord WB: %d not found in result list", WbID);
        return true;
    }
    if (!ran) {
        qDebug("DuvuvRecordChecker::checkRecord WB: %d has Attest/Fehlt", WbID);
        return true;
    }
    // Only a finished ride can set a record, never an aborted or unfinished
    // one.
    if (state != JudgementFinal) {
        qDebug("DuvuvRecordChecker::checkRecord WB: %d not final (state %d)", WbID, state);
        return true;
    }

    const int startNr = entry.StartNr;
    const QString sheetName = entry.WbName;
    const int diszi = entry.getDisci();
    const int gender = entry.getGender();
    qDebug() << "DuvuvRecordChecker: WB:" << WbID << sheetName << category << score;

    QList<Candidate> candidates;
    for (const SetFacts& set : qAsConst(sets)) {
        if (set.outdated) {
            qDebug() << set.name << "  isOutdated!";
            continue;
        }
        int comparedGender = gender;
        double record = set.record;
        // getValue() gives 0.0 for a cell that does not exist, such as discipline 6 with gender 2.
        // The score is then measured against the gender 1 record, and comparedGender makes sure
        // that the new value is written to that same cell.
        if (record < 1.0 && gender == 2) {
            comparedGender = 1;
            record = set.openRecord;
        }
        qDebug() << "found record:" << record << "result:" << score;
        // An equal score passes: a record of 168.20 and a score of 168.20 are both 168.201 here. A
        // record never entered reads as 10.00, so nearly any score reaches it.
        if (record < 1.0 || record > score)
            continue;
        if (set.type == RecordContinental || set.type == RecordNational) {
            // No nation, or more than one, rules out a national or continental record without a
            // question.
            if (nations.size() != 1)
                continue;
            const QString nation = nations.first();
            QStringList white = set.white.split(QLatin1Char(';'));
            // A nation on the white list passes unasked. Otherwise a national set is dropped at
            // once, and a continental one is dropped if the black list holds the nation. Only a
            // nation on neither list of a continental set leads to the question.
            if (!listHolds(white, nation)) {
                if (set.type == RecordNational)
                    continue;
                QStringList black = set.black.split(QLatin1Char(';'));
                if (listHolds(black, nation))
                    continue;
                // Only Yes counts as possible; every other answer puts the nation on the black
                // list.
                const bool possible = QMessageBox::Yes == askRecordQuestion(
                    tr("Der Starter <b>%1 %2</b> könnte einen neuen <b>%3</b> erzielt haben.<br><br>Ist es mit der "
                       "Nationalität <b>%4</b> möglich, einen <b>%3</b> zu erzielen?")
                        .arg(QString::number(startNr), isolatedNameHtml(sheetName), isolatedNameHtml(set.title),
                             nation.toHtmlEscaped()));
                // After the read, name still stands on the last listed set, so it must be turned
                // to this one before a list is stored.
                name = set.name;
                // An answer the store cannot keep is asked again next time.
                if (!possible) {
                    // Splitting an empty list yields one empty item, so the first nation is stored
                    // as ";GER". listHolds() skips the empty item when it is read back.
                    black.append(nation);
                    if (!setBlacklist(black.join(QLatin1Char(';'))))
                        tellNotStored(tr("%1, black list").arg(set.title));
                    continue;
                }
                // Once stored, the nation passes without a question at the next check. If the
                // store refuses, the set still stays a candidate for this one.
                white.append(nation);
                if (!setWhitelist(white.join(QLatin1Char(';'))))
                    tellNotStored(tr("%1, white list").arg(set.title));
            }
        }
        candidates.append(Candidate{set.name, set.type, comparedGender, set.title, set.condition, set.approval});
    }
    if (candidates.isEmpty()) {
        qDebug("no possible new record found ...");
        return true;
    }

    bool found = false;
    // Going by type, and within a type by list order, settles which set is announced: the first
    // one accepted.
    for (int type = RecordWorld; type <= RecordOther; ++type) {
        for (const Candidate& candidate : qAsConst(candidates)) {
            if (candidate.type != type)
                continue;
            const QString& condition = candidate.condition;
            const QString& title = candidate.title;
            // Once one set is accepted, later ones are taken without asking their conditions,
            // except those of type RecordOther, which are asked each time. A refused set leaves
            // found false, so the next one is asked as usual.
            if (!condition.isEmpty() && !(found && type != RecordOther)) {
                // Here only No refuses. The condition is appended after arg() has run, so a
                // percent sign in it is not taken for a placeholder, and it keeps its own HTML.
                const bool met = QMessageBox::No != askRecordQuestion(
                    tr("Der Starter <b>%1 %2</b> könnte einen neuen <b>%3</b> erzielt haben.<br><br>Sind die "
                       "nachfolgenden Bedingungen für einen <b>%3</b> erfüllt?<br><br>")
                        .arg(QString::number(startNr), isolatedNameHtml(sheetName), isolatedNameHtml(title))
                    + condition);
                if (!met)
                    continue;
            }
            // Signal and message come once per check, however many sets are accepted. The signal
            // goes out before the box starts to wait for the user.
            if (!found) {
                emit recordAchieved(startNr, title);
                showRecordMessage(sheetName, QString::asprintf("%5.2lf", score), title);
            }
            name = candidate.name;
            // The 0.001 in the score does no harm, as setValue() cuts to whole hundredths. The
            // dates of the set are not touched.
            setValue(diszi, category, candidate.gender, score);
            if (!candidate.approval.isEmpty())
                openDocument(nullptr, urlFromText(candidate.approval));
            found = true;
        }
    }
    return true;
}

void DuvuvRecordChecker::showRecordMessage(const QString& name, const QString& score, const QString& title)
{
    // The three texts are filled in by one arg() call, so a "%2" inside a name is not replaced by
    // the score.
    askUser(recordPrompt(QStringLiteral("<font size=\"+8\"><b>%1<br><br>%2<br><br></b>%3</font>")
                             .arg(isolatedNameHtml(name), score.toHtmlEscaped(), isolatedNameHtml(title)),
                         QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok));
}

bool DuvuvRecordChecker::checkOutdated(QWidget* parent)
{
    // The competition's date and the sets' dates as one state of the file;
    // sets the file would not give are not called current.
    QString list;
    bool anyOutdated = false;
    QDate reference;
    const FileRead read = db->read([&] {
        int current = 0;
        if (!readCurrentWettkampf(current))
            return false;
        Competition competition;
        db->getWettkampf(competition, current);
        // With a competition on 10 May the reference is 13 May. A set last updated or visited on
        // 29 April is 14 days old and current; with 28 April as its latest date it is outdated.
        reference = competition.date.addDays(3);
        for (const QString& setName : getRecordList()) {
            name = setName;
            const bool outdated = isOutdated(reference);
            anyOutdated = anyOutdated || outdated;
            // Current sets are listed too, but the list is shown only if at least one set is
            // outdated.
            list += QStringLiteral("<br>") + isolatedNameHtml(setName) + QStringLiteral("  ...  ");
            if (outdated)
                list += QStringLiteral("<b><font color=\"red\">") + tr("veraltet") + QStringLiteral("</font></b>");
            else
                list += QStringLiteral("<b><font color=\"green\">") + tr("OK") + QStringLiteral("</font></b>");
        }
        return true;
    });
    if (!read.read()) {
        UserPrompt prompt;
        prompt.kind = UserPrompt::Message;
        prompt.icon = QMessageBox::Warning;
        prompt.text = tr("Ob die hinterlegten <b>Rekorde</b> aktuell sind, kann nicht geprüft werden: Die "
                         "Wettkampfdatei kann nicht gelesen werden.<br><br>%1")
                          .arg(read.reason.toHtmlEscaped());
        prompt.buttons = QMessageBox::Ok;
        prompt.defaultButton = QMessageBox::Ok;
        prompt.parent = parent;
        askUser(prompt);
        return false;
    }
    if (!anyOutdated)
        return true;

    QString text;
    // The reference lies three days after the competition. A competition six days ahead gives 9
    // and the "too old" text, one seven days ahead gives 10 and the advice to update ten days
    // before. Past competitions get the first text as well.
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
