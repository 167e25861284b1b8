/*
 * Exercises the duplicate search of JorvDBList for clubs, athletes, teams and sheets, together
 * with the German prompts it shows. Small builders make the records, and each test declares a
 * PromptRecorder before it searches, so that prompts are gathered and answered from a queue
 * instead of waiting for a user. A test then compares two things: the pointer or ID the search
 * returned, and the number and wording of the prompts. Without a queued answer a question counts
 * as No, so a search that is to find a similar record needs its Yes queued first. The last,
 * data-driven test holds the complete wording for each kind of record.
 */
#include "core/jorvdblist.h"
#include "core/jorvprops.h"
#include "model/accompetitordata.h"
#include "model/acteamdata.h"
#include "model/athlete.h"
#include "model/club.h"
#include "similarquestion.h"
#include "testsupport.h"

#include <QHash>
#include <QMessageBox>
#include <QtTest>
#include "testmain.h"

namespace tst_duplicatechecks {

namespace {
// The tests pass ID 0 for a record not yet stored; stored ones get an ID above 0, because a search
// skips the entry with the record's own ID.
Club club(int id, const QString& name)
{
    Club c;
    c.ID = id;
    c.setName(name);
    return c;
}

// Birth date and, by default, club are equal for all persons made here, so two of them differ only
// in their names unless a test passes another club.
Athlete person(int id, const QString& first, const QString& last, int club = 3)
{
    Athlete a;
    a.ID = id;
    a.Verein = club;
    a.setVorname(first);
    a.setNachname(last);
    a.birthDate = QDate(2005, 4, 1);
    return a;
}

// The discipline is fixed, which leaves name and regulars as the only differences. The tests count
// {1, 2, 3, 4} and {4, 3, 2, 1} as the same team, and {1, 2, 3, 9}, with three shared riders, as a
// similar one.
ACTeamData team(int id, const QString& name, const QList<int>& regulars)
{
    ACTeamData t;
    t.ID = id;
    t.discipline = 4;
    t.setName(name);
    t.addRegulars(regulars);
    return t;
}

} // namespace

// QtTest runs the private slots as tests in the order declared here; a slot ending in _data
// supplies the rows for the test of the same name.
class TestDuplicateChecks : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row. lastNameFirst is global and
    // idAsksOncePerSimilarPerson leaves it true, which would turn "Anna Berger" into "Berger,
    // Anna" in the texts expected later.
    void init() { lastNameFirst = false; }
    void similarSkipsOwnId();
    void similarWithoutAskTakesFirst();
    void similarAsksUntilYes();
    void similarEscapesNames();
    void sameWarns();
    void sameWithoutWarnIsSilent();
    void idOfTwinWithoutQuestion();
    void idAsksOncePerSimilarPerson();
    void teamsAndEntries();
    void questionsOfEachKind_data();
    void questionsOfEachKind();
};

// The record looked for is the list's own entry, so its ID 7 meets itself. Asking and warning are
// both switched on, so a wrong hit would also show up as a recorded prompt.
void TestDuplicateChecks::similarSkipsOwnId()
{
    PromptRecorder recorder;
    JorvDBList<Club> list;
    list << club(7, QStringLiteral("RV Musterstadt"));
    QVERIFY(!list.findSimilar(list.first(), true));
    QVERIFY(!list.findSame(list.first(), true));
    QCOMPARE(recorder.prompts.size(), 0);
}

// Without asking, list order decides and not closeness: "RV Musterstadt 1920" at index 1 is
// returned although "RV Musterstadt" at index 2 is nearer to the name looked for.
void TestDuplicateChecks::similarWithoutAskTakesFirst()
{
    PromptRecorder recorder;
    JorvDBList<Club> list;
    list << club(1, QStringLiteral("SV Beispiel")) << club(2, QStringLiteral("RV Musterstadt 1920"))
         << club(3, QStringLiteral("RV Musterstadt"));
    const Club* found = list.findSimilar(club(0, QStringLiteral("RV Musterstadt e.V.")), false);
    QCOMPARE(found, &list.at(1));
    QCOMPARE(recorder.prompts.size(), 0);
}

// Club 1 is asked about and refused, "SV Beispiel" is passed over without a question, club 3 is
// accepted. The search stops there, so club 4, similar too, raises no third question.
void TestDuplicateChecks::similarAsksUntilYes()
{
    PromptRecorder recorder;
    // Answers are used up in the order they are queued: the first question gets No, the second
    // Yes.
    recorder.queueAnswer(QMessageBox::No);
    recorder.queueAnswer(QMessageBox::Yes);
    JorvDBList<Club> list;
    list << club(1, QStringLiteral("RV Musterstadt")) << club(2, QStringLiteral("SV Beispiel"))
         << club(3, QStringLiteral("RV Musterstadt 1920")) << club(4, QStringLiteral("RV Musterstadt"));
    const Club record = club(9, QStringLiteral("RV Musterstadt e.V."));
    QCOMPARE(list.findSimilar(record, true), &list.at(2));
    QCOMPARE(recorder.prompts.size(), 2);
    // The second question is the accepted one, so it has to name club 3 and not club 1.
    const UserPrompt& p = recorder.prompts.at(1);
    QCOMPARE(p.kind, UserPrompt::Question);
    QCOMPARE(p.title, QStringLiteral("Ähnliche Einträge"));
    QCOMPARE(p.icon, int(QMessageBox::Question));
    QCOMPARE(p.buttons, int(QMessageBox::Yes | QMessageBox::No));
    // With No as the default button, a mere Enter keeps the two records apart.
    QCOMPARE(p.defaultButton, int(QMessageBox::No));
    QCOMPARE(p.text, similarQuestionText(QStringLiteral("Verein"), record.Name, QStringLiteral("RV Musterstadt 1920")));
}

// The question is rich text with its own <b> and <p>, so markup characters in a name must arrive
// as entities or they would be taken for formatting. The expected names are therefore written
// already escaped. No answer is queued, hence No and no club found.
void TestDuplicateChecks::similarEscapesNames()
{
    PromptRecorder recorder;
    JorvDBList<Club> list;
    list << club(1, QStringLiteral("RV <i>Muster</i> & Co"));
    QVERIFY(!list.findSimilar(club(0, QStringLiteral("RV <i>Muster</i> & Co.")), true));
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts.first().text,
             similarQuestionText(QStringLiteral("Verein"), QStringLiteral("RV &lt;i&gt;Muster&lt;/i&gt; &amp; Co."),
                      QStringLiteral("RV &lt;i&gt;Muster&lt;/i&gt; &amp; Co")));
}

// Lower case and a doubled space still make the same club: "rv  musterstadt" finds "RV
// Musterstadt". The warning quotes the stored spelling, not the one typed.
void TestDuplicateChecks::sameWarns()
{
    PromptRecorder recorder;
    JorvDBList<Club> list;
    list << club(1, QStringLiteral("SV Beispiel")) << club(2, QStringLiteral("RV Musterstadt"));
    const Club* found = list.findSame(club(0, QStringLiteral("rv  musterstadt")), true);
    QCOMPARE(found, &list.at(1));
    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& p = recorder.prompts.first();
    QCOMPARE(p.kind, UserPrompt::Message);
    QCOMPARE(p.title, QStringLiteral("Eintrag vorhanden"));
    QCOMPARE(p.icon, int(QMessageBox::Critical));
    QCOMPARE(p.buttons, int(QMessageBox::Ok));
    // U+2068 and U+2069 are Unicode's directional isolates; they keep a name written right to left
    // from reordering the quotes and words around it.
    QCOMPARE(p.text, QStringLiteral("Verein '\u2068RV Musterstadt\u2069' existiert bereits!\n"));
}

void TestDuplicateChecks::sameWithoutWarnIsSilent()
{
    PromptRecorder recorder;
    JorvDBList<Athlete> list;
    list << person(4, QStringLiteral("Anna"), QStringLiteral("Berger"));
    // Upper and lower case do not matter for either part of the name.
    QCOMPARE(list.findSame(person(0, QStringLiteral("anna"), QStringLiteral("BERGER")), false), &list.at(0));
    // Another club: not the same person.
    QVERIFY(!list.findSame(person(0, QStringLiteral("Anna"), QStringLiteral("Berger"), 5), false));
    QCOMPARE(recorder.prompts.size(), 0);
}

// Anna-Lena Berger stands first and is similar enough to be asked about, yet the exact twin behind
// her is returned silently. So findId has to look through the whole list for the same person
// before it asks about similar ones.
void TestDuplicateChecks::idOfTwinWithoutQuestion()
{
    PromptRecorder recorder;
    JorvDBList<Athlete> list;
    list << person(4, QStringLiteral("Anna-Lena"), QStringLiteral("Berger"))
         << person(6, QStringLiteral("Anna"), QStringLiteral("Berger"));
    QCOMPARE(list.findId(person(0, QStringLiteral("Anna"), QStringLiteral("Berger")), true), 6);
    QCOMPARE(recorder.prompts.size(), 0);
}

// Anna-Lena Berger and Anna Berger-Kurz are similar to Anna Berger, Tom Meier is not, so a full
// round of refusals makes two questions.
void TestDuplicateChecks::idAsksOncePerSimilarPerson()
{
    PromptRecorder recorder;
    JorvDBList<Athlete> list;
    list << person(4, QStringLiteral("Anna-Lena"), QStringLiteral("Berger"))
         << person(5, QStringLiteral("Tom"), QStringLiteral("Meier"))
         << person(6, QStringLiteral("Anna"), QStringLiteral("Berger-Kurz"));
    const Athlete record = person(0, QStringLiteral("Anna"), QStringLiteral("Berger"));
    // An ID of 0 means nobody was found. Unlike findSimilar, findId without asking does not settle
    // for a merely similar person.
    QCOMPARE(list.findId(record, false), 0);
    QCOMPARE(recorder.prompts.size(), 0);
    QCOMPARE(list.findId(record, true), 0); // No to each (the default)
    QCOMPARE(recorder.prompts.size(), 2);
    QCOMPARE(recorder.prompts.at(0).text,
             similarQuestionText(QStringLiteral("Sportler"), QStringLiteral("Anna Berger"), QStringLiteral("Anna-Lena Berger")));

    // The setting changes how names are written in the questions, not who counts as similar: the
    // same two persons are asked about again, as prompts 2 and 3.
    lastNameFirst = true;
    recorder.queueAnswer(QMessageBox::No);
    recorder.queueAnswer(QMessageBox::Yes);
    QCOMPARE(list.findId(record, true), 6);
    QCOMPARE(recorder.prompts.size(), 4);
    QCOMPARE(recorder.prompts.at(3).text,
             similarQuestionText(QStringLiteral("Sportler"), QStringLiteral("Berger, Anna"),
                      QStringLiteral("Berger-Kurz, Anna")));
}

// Teams are compared by their riders, and sheets by the team they hold. One recorder serves the
// whole test, so the later checks look at the last prompt instead of a fixed index.
void TestDuplicateChecks::teamsAndEntries()
{
    PromptRecorder recorder;
    JorvDBList<ACTeamData> teams;
    teams << team(1, QStringLiteral("Team A"), {1, 2, 3, 4}) << team(2, QStringLiteral("Team B"), {4, 3, 2, 1});
    // Rider 9 in place of 4 leaves three of four in common: too few for the same team, enough for
    // a question about Team A and one about Team B.
    const ACTeamData newTeam = team(0, QStringLiteral("Neu"), {1, 2, 3, 9});
    QVERIFY(!teams.findSame(newTeam, false));
    // Both questions get the default No, so the result is null; the cast gives QCOMPARE two
    // operands of one type.
    QCOMPARE(teams.findSimilar(newTeam, true), static_cast<const ACTeamData*>(nullptr));
    QCOMPARE(recorder.prompts.size(), 2);
    QCOMPARE(recorder.prompts.at(1).text, similarQuestionText(QStringLiteral("Team"), QStringLiteral("Neu"), QStringLiteral("Team B")));
    // The stored team itself is skipped, its twin in other order is the same.
    QCOMPARE(teams.findSame(teams.at(0), true), &teams.at(1));
    QCOMPARE(recorder.prompts.last().text, QStringLiteral("Team '\u2068Team B\u2069' existiert bereits!\n"));

    JorvDBList<ACCompetitorData> entries;
    ACCompetitorData stored;
    stored.ID = 11;
    stored.setName(QStringLiteral("Vierer Nord"));
    stored.team = teams.at(0);
    entries << stored;
    ACCompetitorData entry;
    // The sheet's name differs from the stored one, and so does its team's name, so the match
    // found below rests on the riders.
    entry.setName(QStringLiteral("Vierer Neu"));
    entry.team = newTeam;
    recorder.queueAnswer(QMessageBox::Yes);
    QCOMPARE(entries.findSimilar(entry, true), &entries.at(0));
    QCOMPARE(recorder.prompts.last().text,
             similarQuestionText(QStringLiteral("Wertungsbogen"), QStringLiteral("Vierer Neu"), QStringLiteral("Vierer Nord")));
    // Team B has the stored team's riders in reverse order, which makes it the same sheet despite
    // the other name. The warning shows the sheet's name "Vierer Nord", not its team's name "Team
    // A".
    entry.team = teams.at(1);
    QCOMPARE(entries.findSame(entry, true), &entries.at(0));
    QCOMPARE(recorder.prompts.last().text, QStringLiteral("Wertungsbogen '\u2068Vierer Nord\u2069' existiert bereits!\n"));
}

// Each kind's question in its own words and grammar, titled in the
// program's words, naming the record and the stored one and what each
// answer does; the warning of the same record likewise.
void TestDuplicateChecks::questionsOfEachKind_data()
{
    // The kind is the word used in the prompts and also selects the branch in questionsOfEachKind.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("similar");
    QTest::addColumn<QString>("exists");
    // The sentences are written out in full, without similarQuestionText, so this data also pins
    // the wording which the other tests take from that helper.
    QTest::newRow("club") << "Verein"
                          << "Die Vereine <b>\u2068RV Musterstadt e.V.\u2069</b> und <b>\u2068RV Musterstadt\u2069</b> "
                             "sind sehr ähnlich.<p>Handelt es sich um denselben Verein?<p><b>Ja</b>: Es ist ein Verein, "
                             "der gespeicherte Verein <b>\u2068RV Musterstadt\u2069</b> wird genommen.<br><b>Nein</b>: "
                             "<b>\u2068RV Musterstadt e.V.\u2069</b> ist ein anderer Verein."
                          << "Verein '\u2068RV Musterstadt\u2069' existiert bereits!\n";
    QTest::newRow("person") << "Sportler"
                            << "Die Sportler <b>\u2068Anna Berger\u2069</b> und <b>\u2068Anna-Lena Berger\u2069</b> "
                               "sind sehr ähnlich.<p>Handelt es sich um denselben Sportler?<p><b>Ja</b>: Es ist ein "
                               "Sportler, der gespeicherte Sportler <b>\u2068Anna-Lena Berger\u2069</b> wird "
                               "genommen.<br><b>Nein</b>: <b>\u2068Anna Berger\u2069</b> ist ein anderer Sportler."
                            << "Sportler '\u2068Anna-Lena Berger\u2069' existiert bereits!\n";
    // Team is neuter, so article, pronoun and adjective change with it: "dasselbe Team", "das
    // gespeicherte Team", "ein anderes Team".
    QTest::newRow("team") << "Team"
                          << "Die Teams <b>\u2068Vierer Neu\u2069</b> und <b>\u2068Vierer Nord\u2069</b> sind sehr "
                             "ähnlich.<p>Handelt es sich um dasselbe Team?<p><b>Ja</b>: Es ist ein Team, das "
                             "gespeicherte Team <b>\u2068Vierer Nord\u2069</b> wird genommen.<br><b>Nein</b>: "
                             "<b>\u2068Vierer Neu\u2069</b> ist ein anderes Team."
                          << "Team '\u2068Vierer Nord\u2069' existiert bereits!\n";
    // Here the plural differs from the singular: "Wertungsbögen" in the opening, "Wertungsbogen"
    // in the rest.
    QTest::newRow("sheet") << "Wertungsbogen"
                           << "Die Wertungsbögen <b>\u2068Vierer Neu\u2069</b> und <b>\u2068Vierer Nord\u2069</b> "
                              "sind sehr ähnlich.<p>Handelt es sich um denselben Wertungsbogen?<p><b>Ja</b>: Es ist ein "
                              "Wertungsbogen, der gespeicherte Wertungsbogen <b>\u2068Vierer Nord\u2069</b> wird "
                              "genommen.<br><b>Nein</b>: <b>\u2068Vierer Neu\u2069</b> ist ein anderer Wertungsbogen."
                           << "Wertungsbogen '\u2068Vierer Nord\u2069' existiert bereits!\n";
}

// Builds a list with one stored record for the row's kind, then provokes one question and one
// warning and compares both with the row's texts.
void TestDuplicateChecks::questionsOfEachKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, similar);
    QFETCH(QString, exists);
    PromptRecorder recorder;
    // The similar record is asked for, then the same one is warned of.
    const auto check = [](const auto& list, const auto& similarRecord, const auto& sameRecord) {
        // Nothing is queued, so the question is refused and null comes back. A failing QVERIFY
        // leaves only the lambda; the function itself goes on to the count of prompts.
        QVERIFY(!list.findSimilar(similarRecord, true));
        QVERIFY(list.findSame(sameRecord, true));
    };
    if (kind == QLatin1String("Verein")) {
        JorvDBList<Club> list;
        list << club(1, QStringLiteral("RV Musterstadt"));
        check(list, club(0, QStringLiteral("RV Musterstadt e.V.")), club(0, QStringLiteral("RV Musterstadt")));
    } else if (kind == QLatin1String("Sportler")) {
        JorvDBList<Athlete> list;
        list << person(4, QStringLiteral("Anna-Lena"), QStringLiteral("Berger"));
        check(list, person(0, QStringLiteral("Anna"), QStringLiteral("Berger")),
              person(0, QStringLiteral("Anna-Lena"), QStringLiteral("Berger")));
    } else if (kind == QLatin1String("Team")) {
        JorvDBList<ACTeamData> list;
        list << team(1, QStringLiteral("Vierer Nord"), {1, 2, 3, 4});
        check(list, team(0, QStringLiteral("Vierer Neu"), {1, 2, 3, 9}),
              team(0, QStringLiteral("Vierer Neu"), {4, 3, 2, 1}));
    } else {
        // Takes each kind not named above, which is the "sheet" row.
        JorvDBList<ACCompetitorData> list;
        ACCompetitorData stored;
        stored.ID = 11;
        stored.setName(QStringLiteral("Vierer Nord"));
        // The teams stay unnamed, so the names in the prompts can only come from the sheets
        // themselves.
        stored.team = team(1, QString(), {1, 2, 3, 4});
        list << stored;
        ACCompetitorData entry;
        entry.setName(QStringLiteral("Vierer Neu"));
        entry.team = team(0, QString(), {1, 2, 3, 9});
        // Keeps the name "Vierer Neu" and swaps only the team; the warning must still name the
        // stored "Vierer Nord".
        ACCompetitorData same = entry;
        same.team = team(0, QString(), {4, 3, 2, 1});
        check(list, entry, same);
    }
    // Must hold before the prompts are read by index: question first, warning second.
    QCOMPARE(recorder.prompts.size(), 2);
    const UserPrompt& question = recorder.prompts.at(0);
    QCOMPARE(question.kind, UserPrompt::Question);
    QCOMPARE(question.title, QStringLiteral("Ähnliche Einträge"));
    QCOMPARE(question.defaultButton, int(QMessageBox::No));
    QCOMPARE(question.text, similar);
    const UserPrompt& warning = recorder.prompts.at(1);
    QCOMPARE(warning.title, QStringLiteral("Eintrag vorhanden"));
    QCOMPARE(warning.text, exists);
}

JORV_TEST_MAIN(TestDuplicateChecks)

} // namespace tst_duplicatechecks
#include "tst_duplicatechecks.moc"
