/*
 * Builds two group boxes whose inputs edit one Club in place. Data runs both ways: updateAll()
 * copies the record into the inputs, and the inputs' signals run slots that write the new value
 * back. Filling an input whose text differs therefore runs its slot too, except for the contact's
 * name, which listens to typing alone. Neither view keeps a copy, so the owner of the Club sees a
 * change at once, but must call updateAll() after altering the record itself.
 */
#include "vereinview.h"

#include "core/basetext.h"
#include "frame/emailedit.h"
#include "frame/logoinput.h"
#include "frame/nationselector.h"
#include "jorvlineedit.h"
#include "model/club.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

// The club pointer is used right away by updateAll() at the end, so it must point to a complete
// record and may not be null.
VereinView::VereinView(QWidget* parent, AddressDB* db, Club* club, bool readOnly)
    : QGroupBox(baseText(11), parent), db(db), club(club)
{
    Q_UNUSED(readOnly)
    auto* form = new QFormLayout(this);

    name = new QLineEdit(this);
    name->setInputMethodHints(Qt::ImhNoPredictiveText);
    connect(name, &QLineEdit::textChanged, this, &VereinView::slotVereinInput);
    form->addRow(baseText(11), name);

    nation = new NationSelector(this, static_cast<const char*>(nullptr));
    // Listens to the edit text rather than to the chosen index, so a nation typed by hand reaches
    // the record as well as one picked from the list.
    connect(nation, &QComboBox::editTextChanged, this, &VereinView::slotNationInput);
    form->addRow(baseText(63), nation);

    verband = new JorvLineEdit(this);
    verband->setReadOnly(false);
    connect(verband, &QLineEdit::textChanged, this, &VereinView::slotVerbandInput);
    form->addRow(baseText(10), verband);

    nummer = new JorvLineEdit(this);
    nummer->setReadOnly(false);
    connect(nummer, &QLineEdit::textChanged, this, &VereinView::slotNummerInput);
    form->addRow(tr("Nummer:"), nummer);

    logo = new LogoInput(this, QSize(75, 75), true);
    // The size limit is set before updateAll() hands the first logo to the input.
    logo->setMaxSize(Club::maxLogoSize());
    connect(logo, &LogoInput::logoChanged, this, &VereinView::slotLogoInput);
    form->addRow(new QLabel(QStringLiteral("Logo:"), this), logo);

    // Comes last because it writes into the inputs created above. The signals are already
    // connected, so values shown here pass through the slots and return to the record in
    // simplified form.
    updateAll();
}

void VereinView::updateAll()
{
    // The temporary byte array lives until the end of this statement, so the pointer is valid
    // during the call but must not be kept in a variable.
    if (nation)
        nation->setNation(club->Nation.toLatin1().constData());
    // Plain text with the cursor at its end.
    const auto show = [](QLineEdit* input, const QString& text) {
        if (!input)
            return;
        input->QLineEdit::setText(text);
        input->setCursorPosition(text.size());
    };
    show(name, club->Name);
    show(verband, club->Verband);
    show(nummer, club->Nummer);
    if (logo)
        logo->setLogo(club->logo.png);
}

void VereinView::emitFocused()
{
    emit focused();
}

// Simplifying trims the ends and joins inner runs of white space, so "  TV   Nord " is kept as "TV
// Nord" while the input goes on showing what was typed.
void VereinView::slotVereinInput(QString input)
{
    club->setName(input.simplified());
}

void VereinView::slotNationInput(QString input)
{
    club->Nation = input.simplified();
}

void VereinView::slotVerbandInput(QString input)
{
    club->Verband = input.simplified();
}

void VereinView::slotNummerInput(QString input)
{
    club->Nummer = input.simplified();
}

// The picture is fetched from the input encoded as PNG, the same form in which updateAll() hands
// it back through logo.png.
void VereinView::slotLogoInput()
{
    club->logo.setPng(logo->logoData("PNG"));
}

void VereinView::mouseReleaseEvent(QMouseEvent* event)
{
    emit focused();
    QGroupBox::mouseReleaseEvent(event);
}

namespace {

// A widget holding a label and a line edit side by side, without margins.
QWidget* labelledPair(QWidget* parent, const QString& label, JorvLineEdit** edit)
{
    // The box owns the label and the edit and is itself owned by the parent. The new edit is
    // returned through the pointer, so the caller can fill and connect it like one standing in a
    // row of its own.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(label, box));
    *edit = new JorvLineEdit(box);
    row->addWidget(*edit);
    return box;
}

} // namespace

// Lays out the contact in two columns, labels on the left and inputs on the right. Row 2 differs:
// its left cell holds label and input of "plz", its right cell those of "ort".
AnsprechpartnerView::AnsprechpartnerView(QWidget* parent, Club* club, bool readOnly)
    : QGroupBox(baseText(46), parent), club(club)
{
    // A click on the box itself, beside its inputs, can give it the focus.
    setFocusPolicy(Qt::ClickFocus);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(2);

    // Stores the new input in the member passed by address. Each of the seven members must be set,
    // here or by labelledPair(), before the connections and the read-only loop below use them.
    auto addRow = [this, grid](int row, int textId, JorvLineEdit** edit) {
        grid->addWidget(new QLabel(baseText(textId), this), row, 0, Qt::AlignRight);
        *edit = new JorvLineEdit(this);
        grid->addWidget(*edit, row, 1);
    };
    addRow(0, 47, &fachwart);
    addRow(1, 48, &str);
    QWidget* plzBox = labelledPair(this, baseText(49), &plz);
    const QFontMetrics metrics(font());
    // The fixed width keeps the left cell just wide enough for the label and a code of that
    // length. Each part gets 20 percent extra and is cut to whole pixels by itself: text widths of
    // 32 and 64 give 38 and 76, together 114.
    plzBox->setFixedWidth(int(metrics.horizontalAdvance(QStringLiteral("PLZ:")) * 1.2)
                          + int(metrics.horizontalAdvance(QStringLiteral("D-888888")) * 1.2));
    grid->addWidget(plzBox, 2, 0);
    grid->addWidget(labelledPair(this, baseText(50), &ort), 2, 1);
    addRow(3, 51, &tel);
    addRow(4, 52, &fax);
    addRow(5, 53, &email);
    email->setValidator(EmailEdit::emailValidator(email));

    // textEdited is not emitted by setText(), unlike textChanged on the other inputs. Connecting
    // textChanged here would send the composed display name back into setName() on each refresh.
    connect(fachwart, &QLineEdit::textEdited, this, &AnsprechpartnerView::slotFachwartInput);
    connect(str, &QLineEdit::textChanged, this, &AnsprechpartnerView::slotStrInput);
    connect(plz, &QLineEdit::textChanged, this, &AnsprechpartnerView::slotPLZInput);
    connect(ort, &QLineEdit::textChanged, this, &AnsprechpartnerView::slotOrtInput);
    connect(plz, &JorvLineEdit::focused, this, &AnsprechpartnerView::emitFocused);
    connect(ort, &JorvLineEdit::focused, this, &AnsprechpartnerView::emitFocused);
    connect(tel, &QLineEdit::textChanged, this, &AnsprechpartnerView::slotTelInput);
    connect(fax, &QLineEdit::textChanged, this, &AnsprechpartnerView::slotFaxInput);
    connect(email, &QLineEdit::textChanged, this, &AnsprechpartnerView::slotEmailInput);

    for (JorvLineEdit* edit : { fachwart, plz, ort, str, tel, fax, email })
        edit->setReadOnly(readOnly);
    updateAll();
}

void AnsprechpartnerView::updateAll()
{
    // This is a reference to the record itself, not a copy. Where a text differs from the one
    // shown, setText() on the six inputs below the name runs their slots, which hand the same text
    // back to the contact's setters.
    const Athlete& contact = club->contact;
    fachwart->setText(contact.displayName());
    plz->setText(contact.PLZ);
    ort->setText(contact.Ort);
    str->setText(contact.Str);
    tel->setText(contact.Tel);
    fax->setText(contact.Fax);
    email->setText(contact.Email);
}

void AnsprechpartnerView::emitFocused()
{
    emit focused();
}

void AnsprechpartnerView::slotFachwartInput(QString input)
{
    club->contact.setName(input);
}

void AnsprechpartnerView::slotPLZInput(QString input)
{
    club->contact.setPLZ(input);
}

void AnsprechpartnerView::slotOrtInput(QString input)
{
    club->contact.setOrt(input);
}

void AnsprechpartnerView::slotStrInput(QString input)
{
    club->contact.setStr(input);
}

void AnsprechpartnerView::slotTelInput(QString input)
{
    club->contact.setTel(input);
}

void AnsprechpartnerView::slotFaxInput(QString input)
{
    club->contact.setFax(input);
}

void AnsprechpartnerView::slotEmailInput(QString input)
{
    club->contact.setEmail(input);
}

// Announces the click before the group box handles the event, as VereinView does.
void AnsprechpartnerView::mouseReleaseEvent(QMouseEvent* event)
{
    emit focused();
    QGroupBox::mouseReleaseEvent(event);
}
