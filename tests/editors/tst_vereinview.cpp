// The club views, the club selector and their line edit: what typing writes
// into the club record, what a refresh leaves in it, and the selector
// following the clubs of the database.
#include "editors/jorvlineedit.h"
#include "editors/vereinselector.h"
#include "editors/vereinview.h"
#include "entriesbed.h"
#include "entriesfixture.h"
#include "pictures.h"
#include "frame/emailedit.h"
#include "frame/jorvcombobox.h"
#include "frame/logoinput.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_vereinview {

namespace {

// A club as the club editor loads it: contact with two first names and a
// logo stored through the logo's own conversion.
Club storedClub()
{
    Club club = newClub(QStringLiteral("RV Halle"));
    // The ID is only set here: no test stores this record, so the views work on it without a row
    // of their own in the database.
    club.ID = 7;
    club.Nation = QStringLiteral("GER");
    club.Verband = QStringLiteral("BDR");
    // Number and postcode begin with a zero, which survives only as long as they are treated as
    // text.
    club.Nummer = QStringLiteral("0815");
    club.contact.Vorname = QStringLiteral("Hans Peter");
    club.contact.Nachname = QStringLiteral("Meier");
    club.contact.PLZ = QStringLiteral("06108");
    club.contact.Ort = QStringLiteral("Halle");
    club.contact.Str = QStringLiteral("Marktplatz 1");
    club.contact.Tel = QStringLiteral("0345 1");
    club.contact.Fax = QStringLiteral("0345 2");
    club.contact.Email = QStringLiteral("hans@rv-halle.de");
    // Has to come before setPng(), which converts the picture to fit this size.
    club.logo.setMaximumSize(Club::maxLogoSize());
    club.logo.setPng(pngOf(120, 80));
    return club;
}

// The line edit of a label: its buddy in a form, else the first line edit
// made after it.
JorvLineEdit* lineAfter(QWidget& view, const QString& label)
{
    // Walks the children in the order findChildren() returns them. A label with a suitable buddy
    // decides at once; otherwise found is set and the next JorvLineEdit is taken. The text has to
    // match exactly, colon included. Without a match the result is null.
    bool found = false;
    for (QObject* object : view.findChildren<QObject*>()) {
        auto* text = qobject_cast<QLabel*>(object);
        if (text && text->text() == label) {
            if (auto* buddy = qobject_cast<JorvLineEdit*>(text->buddy()))
                return buddy;
            found = true;
        } else if (auto* edit = qobject_cast<JorvLineEdit*>(object); edit && found) {
            return edit;
        }
    }
    return nullptr;
}

} // namespace

// No state is kept between the tests. Each makes its own club and hands the view a pointer to it,
// so what typing wrote can be read straight from the record; a database is made only where a view
// or selector needs one.
class TestVereinView : public QObject
{
    Q_OBJECT

private slots:
    void lineEditText();
    void lineEditColour();
    void lineEditReadOnly();
    void refreshLeavesRecord_data();
    void refreshLeavesRecord();
    void typedClubName();
    void logo_data();
    void logo();
    void fachwart_data();
    void fachwart();
    void emailColour();
    void selectorFollowsDatabase();
    void selectorCurrentClub();
};

void TestVereinView::lineEditText()
{
    JorvLineEdit edit(nullptr);
    edit.setText(QStringLiteral("Marktplatz 1"));
    QCOMPARE(edit.text(), QStringLiteral("Marktplatz 1"));
    // Setting a text puts the cursor at the start, so that a text longer than the field shows its
    // beginning.
    QCOMPARE(edit.cursorPosition(), 0);
    QCOMPARE(edit.styleSheet(), QStringLiteral("QLineEdit { color: black;}"));
}

void TestVereinView::lineEditColour()
{
    JorvLineEdit edit(nullptr);
    // The colour follows the validator: "hans@" is an address only begun and turns red, the
    // complete one turns black again. A line edit without a validator stays black, as in the test
    // before.
    edit.setValidator(EmailEdit::emailValidator(&edit));
    edit.setText(QStringLiteral("hans@"));
    QCOMPARE(edit.styleSheet(), QStringLiteral("QLineEdit { color: red;}"));
    edit.setText(QStringLiteral("hans@rv-halle.de"));
    QCOMPARE(edit.styleSheet(), QStringLiteral("QLineEdit { color: black;}"));
}

void TestVereinView::lineEditReadOnly()
{
    Club club = storedClub();
    AnsprechpartnerView view(nullptr, &club, false);
    JorvLineEdit* tel = lineAfter(view, QStringLiteral("Tel.:"));
    QVERIFY(tel);
    QSignalSpy focused(&view, &AnsprechpartnerView::focused);
    QSignalSpy lineFocused(tel, &JorvLineEdit::focused);

    // As long as the field can be edited, a click announces nothing; once it is read-only, the
    // same click emits the signal.
    QTest::mouseClick(tel, Qt::LeftButton);
    QCOMPARE(lineFocused.count(), 0);
    QVERIFY(tel->hasFrame());

    tel->setReadOnly(true);
    QVERIFY(tel->isReadOnly());
    QVERIFY(!tel->hasFrame());
    QTest::mouseClick(tel, Qt::LeftButton);
    QCOMPARE(lineFocused.count(), 1);
    // The view passes the signal of its line edit on, once for the one click.
    QCOMPARE(focused.count(), 1);
}

void TestVereinView::refreshLeavesRecord_data()
{
    QTest::addColumn<QString>("nation");
    QTest::newRow("nation") << QStringLiteral("GER");
    QTest::newRow("other nation") << QStringLiteral("SUI");
}

void TestVereinView::refreshLeavesRecord()
{
    QFETCH(QString, nation);
    EntriesBed bed;
    QVERIFY(bed.ok);
    Club club = storedClub();
    club.Nation = nation;
    // The copy is taken before the views exist. Filling the fields can set off the same signals as
    // typing, so building a view could already alter the record.
    const Club loaded = club;
    // The picture is compared byte by byte on its own, as converting it again could change the
    // data without changing the image.
    const QByteArray logoBytes = club.logo.png;

    VereinView clubView(nullptr, &bed.db, &club, false);
    AnsprechpartnerView contactView(nullptr, &club, false);
    QVERIFY(club == loaded);
    QCOMPARE(club.logo.png, logoBytes);
    // With two first names this is the value most easily lost, should a view split the displayed
    // name anew.
    QCOMPARE(club.contact.Vorname, QStringLiteral("Hans Peter"));

    clubView.updateAll();
    contactView.updateAll();
    QVERIFY(club == loaded);
    QCOMPARE(club.logo.png, logoBytes);
    QCOMPARE(lineAfter(contactView, QStringLiteral("Fachwart:"))->text(), loaded.contact.displayName());
}

void TestVereinView::typedClubName()
{
    EntriesBed bed;
    QVERIFY(bed.ok);
    Club club = storedClub();
    VereinView view(nullptr, &bed.db, &club, false);
    // The name field is a plain QLineEdit and the first one in the view; the cast makes the test
    // fail if another field gets in front of it.
    QLineEdit* name = view.findChildren<QLineEdit*>().value(0);
    QVERIFY(name && !qobject_cast<JorvLineEdit*>(name));
    name->clear();
    QTest::keyClicks(name, QStringLiteral("  RV   Halle  Nord "));
    // The record gets the name without outer blanks and with single inner ones, while the field
    // keeps what was typed. Rewriting the field while someone types would swallow the blank before
    // the next word.
    QCOMPARE(club.Name, QStringLiteral("RV Halle Nord"));
    QCOMPARE(name->text(), QStringLiteral("  RV   Halle  Nord "));

    JorvLineEdit* number = lineAfter(view, QStringLiteral("Nummer:"));
    number->clear();
    QTest::keyClicks(number, QStringLiteral(" 47 11 "));
    // Here the outer blanks go and the one inside stays.
    QCOMPARE(club.Nummer, QStringLiteral("47 11"));
}

void TestVereinView::logo_data()
{
    QTest::addColumn<QSize>("given");
    QTest::addColumn<QSize>("stored");
    // 600 x 400 is halved to 300 x 200, keeping its proportions; the smaller picture in the next
    // row is not enlarged.
    QTest::newRow("large") << QSize(600, 400) << QSize(300, 200);
    QTest::newRow("small") << QSize(200, 100) << QSize(200, 100);
}

void TestVereinView::logo()
{
    QFETCH(QSize, given);
    QFETCH(QSize, stored);
    EntriesBed bed;
    QVERIFY(bed.ok);
    Club club = storedClub();
    VereinView view(nullptr, &bed.db, &club, false);
    auto* input = view.findChild<LogoInput*>();
    QVERIFY(input);

    // Given to the input widget, not to the record; the view carries it over into the club.
    input->setLogo(QPixmap::fromImage(QImage::fromData(pngOf(given.width(), given.height()))));
    QCOMPARE(QImage::fromData(club.logo.png).size(), stored);

    input->removeLogo();
    QVERIFY(club.logo.png.isEmpty());
}

void TestVereinView::fachwart_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // What stands before the comma is the last name, the rest are first names. Without a comma, as
    // in the next row, the words are taken in order, and a doubled blank makes no empty name.
    QTest::newRow("comma") << QStringLiteral("Schulze, Anna Lena") << QStringLiteral("Anna Lena")
                           << QStringLiteral("Schulze");
    QTest::newRow("words") << QStringLiteral("Anna  Schulze") << QStringLiteral("Anna") << QStringLiteral("Schulze");
}

void TestVereinView::fachwart()
{
    QFETCH(QString, typed);
    QFETCH(QString, first);
    QFETCH(QString, last);
    Club club = storedClub();
    AnsprechpartnerView view(nullptr, &club, false);
    JorvLineEdit* fachwart = lineAfter(view, QStringLiteral("Fachwart:"));
    fachwart->clear();
    // The record is written anew while typing, from half-finished names as well; what counts is
    // its state after the last key.
    QTest::keyClicks(fachwart, typed);
    QCOMPARE(club.contact.Vorname, first);
    QCOMPARE(club.contact.Nachname, last);

    // The refresh replaces the typed text by the display form of the name. This must not be read
    // back as input and split differently.
    view.updateAll();
    QCOMPARE(fachwart->text(), club.contact.displayName());
    QCOMPARE(club.contact.Vorname, first);
    QCOMPARE(club.contact.Nachname, last);
}

void TestVereinView::emailColour()
{
    Club club = storedClub();
    AnsprechpartnerView view(nullptr, &club, false);
    JorvLineEdit* email = lineAfter(view, QStringLiteral("Email:"));
    JorvLineEdit* ort = lineAfter(view, QStringLiteral("Ort:"));
    email->clear();
    QTest::keyClicks(email, QStringLiteral("anna@"));
    QCOMPARE(email->styleSheet(), QStringLiteral("QLineEdit { color: red;}"));
    // Typed on after "anna@", so the field turns from red to black within one input.
    QTest::keyClicks(email, QStringLiteral("rv.de"));
    QCOMPARE(email->styleSheet(), QStringLiteral("QLineEdit { color: black;}"));
    QCOMPARE(club.contact.Email, QStringLiteral("anna@rv.de"));
    // The address check belongs to the email field alone: a single "@" is accepted as a town.
    ort->clear();
    QTest::keyClicks(ort, QStringLiteral("@"));
    QCOMPARE(ort->styleSheet(), QStringLiteral("QLineEdit { color: black;}"));
}

void TestVereinView::selectorFollowsDatabase()
{
    EntriesBed bed;
    QVERIFY(bed.ok);
    const int halle = bed.club(QStringLiteral("RV Halle"));
    VereinSelector withEmpty(nullptr, &bed.db, true);
    VereinSelector plain(nullptr, &bed.db, false);
    // The selector with the empty entry holds one item more than there are clubs.
    QCOMPARE(withEmpty.comboBox()->count(), 2);
    QCOMPARE(plain.comboBox()->count(), 1);

    // No call to the selectors follows: they hear of the new club from the database. It is sorted
    // in by name, so Aachen comes before Halle although it was added later, right after the empty
    // entry in one selector and first in the other.
    const int aachen = bed.club(QStringLiteral("Aachener RV"));
    QCOMPARE(withEmpty.comboBox()->count(), 3);
    QCOMPARE(withEmpty.comboBox()->itemText(0), QString());
    QCOMPARE(withEmpty.comboBox()->itemData(1).toInt(), aachen);
    QCOMPARE(plain.comboBox()->itemText(0), QStringLiteral("Aachener RV"));

    QVERIFY(bed.db.deleteVerein(halle));
    QCOMPARE(withEmpty.comboBox()->count(), 2);
    // The empty entry keeps its place at the top and carries ID 0.
    QCOMPARE(withEmpty.comboBox()->itemData(0).toInt(), 0);
    QCOMPARE(plain.comboBox()->count(), 1);
}

void TestVereinView::selectorCurrentClub()
{
    EntriesBed bed;
    QVERIFY(bed.ok);
    const int halle = bed.club(QStringLiteral("RV Halle"));
    VereinSelector selector(nullptr, &bed.db, true);
    // With the empty entry current, the selector reports ID 0 and a club without a name.
    QCOMPARE(selector.currentId(), 0);
    QCOMPARE(selector.currentClub().ID, 0);
    QVERIFY(selector.currentClub().Name.isEmpty());

    QSignalSpy announced(&selector, &VereinSelector::vereinSelected);
    selector.setCurrentClub(halle);
    QCOMPARE(spyIds(announced).last(), halle);
    QCOMPARE(selector.currentClub().Name, QStringLiteral("RV Halle"));

    announced.clear();
    // No club has this ID. The selector stays with the one it had and announces that again, so
    // listeners are never told of a club that does not exist.
    selector.setCurrentClub(4711);
    QCOMPARE(spyIds(announced), QList<int>{ halle });
    QCOMPARE(selector.currentId(), halle);
}

JORV_TEST_MAIN(TestVereinView)

} // namespace tst_vereinview
#include "tst_vereinview.moc"
