#include "core/jorvdblist.h"
#include "core/jorvprops.h"
#include "model/accompetitordata.h"
#include "model/acteamdata.h"
#include "model/athlete.h"
#include "model/club.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QtTest>
#include "testmain.h"

namespace tst_duplicatechecks {

namespace {
Club club(int id, const QString& name)
{
    Club c;
    c.ID = id;
    c.setName(name);
    return c;
}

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

ACTeamData team(int id, const QString& name, const QList<int>& regulars)
{
    ACTeamData t;
    t.ID = id;
    t.discipline = 4;
    t.setName(name);
    t.addRegulars(regulars);
    return t;
}

// The question, each name set apart from its words.
QString question(const QString& word, const QString& a, const QString& b)
{
    return QStringLiteral("Die %1 <b>\u2068%2\u2069</b> und <b>\u2068%3\u2069</b> sind sehr ähnlich.<p>Handelt es sich "
                          "um den gleichen %1 ?")
        .arg(word, a, b);
}
} // namespace

class TestDuplicateChecks : public QObject
{
    Q_OBJECT
private slots:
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
};

void TestDuplicateChecks::similarSkipsOwnId()
{
    PromptRecorder recorder;
    JorvDBList<Club> list;
    list << club(7, QStringLiteral("RV Musterstadt"));
    QVERIFY(!list.findSimilar(list.first(), true));
    QVERIFY(!list.findSame(list.first(), true));
    QCOMPARE(recorder.prompts.size(), 0);
}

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

void TestDuplicateChecks::similarAsksUntilYes()
{
    PromptRecorder recorder;
    recorder.queueAnswer(QMessageBox::No);
    recorder.queueAnswer(QMessageBox::Yes);
    JorvDBList<Club> list;
    list << club(1, QStringLiteral("RV Musterstadt")) << club(2, QStringLiteral("SV Beispiel"))
         << club(3, QStringLiteral("RV Musterstadt 1920")) << club(4, QStringLiteral("RV Musterstadt"));
    const Club record = club(9, QStringLiteral("RV Musterstadt e.V."));
    QCOMPARE(list.findSimilar(record, true), &list.at(2));
    QCOMPARE(recorder.prompts.size(), 2);
    const UserPrompt& p = recorder.prompts.at(1);
    QCOMPARE(p.kind, UserPrompt::Question);
    QCOMPARE(p.title, QStringLiteral("findSimilar"));
    QCOMPARE(p.icon, int(QMessageBox::Question));
    QCOMPARE(p.buttons, int(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(p.defaultButton, int(QMessageBox::No));
    QCOMPARE(p.text, question(QStringLiteral("Verein"), record.Name, QStringLiteral("RV Musterstadt 1920")));
}

void TestDuplicateChecks::similarEscapesNames()
{
    PromptRecorder recorder;
    JorvDBList<Club> list;
    list << club(1, QStringLiteral("RV <i>Muster</i> & Co"));
    QVERIFY(!list.findSimilar(club(0, QStringLiteral("RV <i>Muster</i> & Co.")), true));
    QCOMPARE(recorder.prompts.size(), 1);
    QCOMPARE(recorder.prompts.first().text,
             question(QStringLiteral("Verein"), QStringLiteral("RV &lt;i&gt;Muster&lt;/i&gt; &amp; Co."),
                      QStringLiteral("RV &lt;i&gt;Muster&lt;/i&gt; &amp; Co")));
}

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
    QCOMPARE(p.title, QStringLiteral("findSame"));
    QCOMPARE(p.icon, int(QMessageBox::Critical));
    QCOMPARE(p.buttons, int(QMessageBox::Ok));
    QCOMPARE(p.text, QStringLiteral("Verein '\u2068RV Musterstadt\u2069' existiert bereits!\n"));
}

void TestDuplicateChecks::sameWithoutWarnIsSilent()
{
    PromptRecorder recorder;
    JorvDBList<Athlete> list;
    list << person(4, QStringLiteral("Anna"), QStringLiteral("Berger"));
    QCOMPARE(list.findSame(person(0, QStringLiteral("anna"), QStringLiteral("BERGER")), false), &list.at(0));
    // Another club: not the same person.
    QVERIFY(!list.findSame(person(0, QStringLiteral("Anna"), QStringLiteral("Berger"), 5), false));
    QCOMPARE(recorder.prompts.size(), 0);
}

void TestDuplicateChecks::idOfTwinWithoutQuestion()
{
    PromptRecorder recorder;
    JorvDBList<Athlete> list;
    list << person(4, QStringLiteral("Anna-Lena"), QStringLiteral("Berger"))
         << person(6, QStringLiteral("Anna"), QStringLiteral("Berger"));
    QCOMPARE(list.findId(person(0, QStringLiteral("Anna"), QStringLiteral("Berger")), true), 6);
    QCOMPARE(recorder.prompts.size(), 0);
}

void TestDuplicateChecks::idAsksOncePerSimilarPerson()
{
    PromptRecorder recorder;
    JorvDBList<Athlete> list;
    list << person(4, QStringLiteral("Anna-Lena"), QStringLiteral("Berger"))
         << person(5, QStringLiteral("Tom"), QStringLiteral("Meier"))
         << person(6, QStringLiteral("Anna"), QStringLiteral("Berger-Kurz"));
    const Athlete record = person(0, QStringLiteral("Anna"), QStringLiteral("Berger"));
    QCOMPARE(list.findId(record, false), 0);
    QCOMPARE(recorder.prompts.size(), 0);
    QCOMPARE(list.findId(record, true), 0); // No to each (the default)
    QCOMPARE(recorder.prompts.size(), 2);
    QCOMPARE(recorder.prompts.at(0).text,
             question(QStringLiteral("Sportler"), QStringLiteral("Anna Berger"), QStringLiteral("Anna-Lena Berger")));

    lastNameFirst = true;
    recorder.queueAnswer(QMessageBox::No);
    recorder.queueAnswer(QMessageBox::Yes);
    QCOMPARE(list.findId(record, true), 6);
    QCOMPARE(recorder.prompts.size(), 4);
    QCOMPARE(recorder.prompts.at(3).text,
             question(QStringLiteral("Sportler"), QStringLiteral("Berger, Anna"),
                      QStringLiteral("Berger-Kurz, Anna")));
}

void TestDuplicateChecks::teamsAndEntries()
{
    PromptRecorder recorder;
    JorvDBList<ACTeamData> teams;
    teams << team(1, QStringLiteral("Team A"), {1, 2, 3, 4}) << team(2, QStringLiteral("Team B"), {4, 3, 2, 1});
    const ACTeamData newTeam = team(0, QStringLiteral("Neu"), {1, 2, 3, 9});
    QVERIFY(!teams.findSame(newTeam, false));
    QCOMPARE(teams.findSimilar(newTeam, true), static_cast<const ACTeamData*>(nullptr));
    QCOMPARE(recorder.prompts.size(), 2);
    QCOMPARE(recorder.prompts.at(1).text, question(QStringLiteral("Team"), QStringLiteral("Neu"), QStringLiteral("Team B")));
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
    entry.setName(QStringLiteral("Vierer Neu"));
    entry.team = newTeam;
    recorder.queueAnswer(QMessageBox::Yes);
    QCOMPARE(entries.findSimilar(entry, true), &entries.at(0));
    QCOMPARE(recorder.prompts.last().text,
             question(QStringLiteral("ACCompetitorData"), QStringLiteral("Vierer Neu"), QStringLiteral("Vierer Nord")));
    entry.team = teams.at(1);
    QCOMPARE(entries.findSame(entry, true), &entries.at(0));
    QCOMPARE(recorder.prompts.last().text, QStringLiteral("ACCompetitorData '\u2068Vierer Nord\u2069' existiert bereits!\n"));
}

JORV_TEST_MAIN(TestDuplicateChecks)

} // namespace tst_duplicatechecks
#include "tst_duplicatechecks.moc"
