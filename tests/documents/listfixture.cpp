/*
 * Fills a competition database with clubs, started sheets and judgements, then lets a list creator
 * render its body from it. ListFixture::open must succeed first: sheet falls back on a club id it
 * sets, and the creators are given its rules database.
 */
#include "listfixture.h"

#include "core/helpers.h"
#include "documents/ergebnislistcreator.h"
#include "model/acjudgementdata.h"
#include "rulesfixture.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QTextDocument>
#include <QWidget>

const int singles = makeCombinedID(1, 2, 7);
const int pairs = makeCombinedID(2, 2, 7);

bool ListFixture::open(const QString& name)
{
    if (!OfficeFixture::open(name))
        return false;
    const QString rulesPath = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    if (rulesPath.isEmpty() || !rules.open(rulesPath, true))
        return false;
    hessen = club(QStringLiteral("RV Adler"), QStringLiteral("Hessen"));
    bayern = club(QStringLiteral("RSV Falke"), QStringLiteral("Bayern"));
    return hessen > 0 && bayern > 0;
}

int ListFixture::sheet(const QString& name, int discipline, int startNumber, int clubId)
{
    if (!clubId)
        clubId = hessen;
    // A pair gets two athletes, numbered 1 and 2; any other discipline gets one.
    QList<int> athletes;
    for (int i = 0; i < (discipline == 2 ? 2 : 1); ++i)
        athletes << athlete(name + QString::number(i + 1), name, clubId);
    const int id = entry(name, clubId, discipline, athletes, 10000);
    start(id, startNumber);
    return id;
}

void ListFixture::judgeFinal(int sheet, int execution, const QDateTime& when)
{
    judge(sheet, 1, JudgementFinal, 100, execution, 0, QStringLiteral("Ansager|Schreiber|Obmann"), when);
    judge(sheet, 2, JudgementFinal, 100, execution, 0, QStringLiteral("Ansager2|Schreiber2|Obmann2"), when);
}

bool judgedCompetition(ListFixture& f, int starters)
{
    if (!f.open(QStringLiteral("competition.ldb")))
        return false;
    for (int i = 0; i < starters; ++i) {
        // Indexes 2, 5, 8 become pairs; even indexes start for bayern, odd ones for hessen.
        const int sheet = f.sheet(QStringLiteral("Starter%1").arg(i), i % 3 == 2 ? 2 : 1, 101 + i,
                                  i % 2 ? f.hessen : f.bayern);
        // Indexes 9, 19, 29 stay unjudged. Index 12 gets deduction 22, and index 90 starts again
        // at 10.
        if (i % 10 != 9)
            f.judgeFinal(sheet, 10 + i % 90);
    }
    return true;
}

namespace {

// Deriving from the creator gives access to its body; this-> is needed because the base depends on
// the template parameter.
template<typename Creator>
struct WithBody : Creator
{
    using Creator::Creator;
    QTextDocument& bodyDocument() { return this->body; }
};

template<typename Creator>
void listBody(ListFixture& f, QTextDocument& body)
{
    WithBody<Creator> creator(&f.db, &f.rules, f.competition);
    QWidget parent;
    // Clicking emits the signals a user's click would; isEnabled is read in turn, so boxes enabled
    // by an earlier click count too.
    for (QCheckBox* box : creator.optionsWidget(&parent)->template findChildren<QCheckBox*>()) {
        if (box->objectName().startsWith(QLatin1String("option")) && !box->isChecked() && box->isEnabled())
            box->click();
    }
    creator.create();
    // The creator and its document end with this function, so the content is carried over as HTML.
    body.setDefaultFont(creator.bodyDocument().defaultFont());
    body.setHtml(creator.bodyDocument().toHtml());
}

} // namespace

void officeListBody(ListFixture& f, OfficeList list, QTextDocument& body)
{
    if (list == OfficeList::Results)
        listBody<ErgebnislistCreator>(f, body);
    else
        listBody<StarterlistCreator>(f, body);
}
