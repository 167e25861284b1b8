/*
 * Adds a currency field and a postage box below the grid of fee cells and stores each edit. The
 * postage box shares the slot input() with the cells and is told apart by its id of -1. The order
 * in the constructor matters: the cells exist before the postage box joins them in one list, and
 * the last step reads all stored values together and shows them.
 */
#include "duvuvoptionenstartgeld.h"

#include "core/helpers.h"
#include "frame/jorvdecimalbox.h"
#include "frame/settingsread.h"
#include "frame/settingwarning.h"
#include "optionencells.h"
#include "running/duvuvsettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <memory>

namespace {

// The combined id of the postage box.
const int postageId = -1;

} // namespace

DuvuvOptionenStartgeld::DuvuvOptionenStartgeld(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement)
    : DuvuvOptionenDisziTable(parent, db, reglement)
{
    buildGrid(true);

    const int r = grid->rowCount();
    const int c = grid->columnCount();

    grid->addWidget(new QLabel(QStringLiteral("<b>") + tr("Währung:") + QStringLiteral("&nbsp;</b>"), this), r, 0, 1,
                    2, Qt::AlignRight);
    QLineEdit* valuta = new QLineEdit(this);
    valuta->setObjectName(QStringLiteral("valuta"));
    valuta->setToolTip(tr("Das <b>&euro;</b>-Zeichen wird (entsprechend der aktuellen Währungssituation) als "
                          "<b>?</b> angezeigt.Verwenden Sie bitte <b>EUR<b>."));
    // textEdited is emitted for typing but not for setText(), so showing the stored currency does
    // not write it back.
    connect(valuta, &QLineEdit::textEdited, this, &DuvuvOptionenStartgeld::valutaChanged);
    grid->addWidget(valuta, r, 2, 1, 8, Qt::AlignLeft);

    grid->setRowMinimumHeight(r + 1, 20);

    grid->addWidget(new QLabel(tr("Porto: "), this), r + 2, 0, 1, 2, Qt::AlignRight);
    JorvDecimalBox* porto = cellSpinBox(0.01, 0, 10000, 2);
    porto->setParent(this);
    porto->setObjectName(QStringLiteral("porto"));
    porto->setProperty("combinedID", postageId);
    connect(porto, &JorvDecimalBox::valueChanged, this, &DuvuvOptionenStartgeld::input);
    grid->addWidget(porto, r + 2, 2, 1, 8, Qt::AlignLeft);
    // The span runs to the last column: 2 columns when c is 12. With c at 10 or less, qMax keeps
    // it at 1.
    grid->addWidget(new QLabel(tr("(pro Zusendung)"), this), r + 2, 10, 1, qMax(1, c - 10), Qt::AlignLeft);

    grid->setRowStretch(r + 3, 10);

    struct Stored
    {
        QHash<int, double> fees;
        QString currency;
    };
    // Both steps share this struct, the first filling it and the second showing it. It must
    // outlive the constructor, since the file may be read later.
    const auto stored = std::make_shared<Stored>();
    // A copy with the postage box added; cells itself keeps only the fee cells.
    const QList<QWidget*> boxes = QList<QWidget*>(cells) << porto;
    readSettings(
        [stored, boxes] {
            stored->fees = cellValues(boxes, ::getStartgeld);
            stored->currency = getStartgeldValuta();
            return true;
        },
        [stored, boxes, valuta] {
            showCellValues(boxes, stored->fees);
            const QSignalBlocker blocker(valuta);
            valuta->setText(stored->currency);
        });
}

DuvuvOptionenStartgeld::~DuvuvOptionenStartgeld() = default;

QWidget* DuvuvOptionenStartgeld::createCell(int diszi, int ak, int gender)
{
    if (ak < 5 || ak > 7)
        return nullptr;
    const int id = makeCombinedID(diszi, gender, ak);
    JorvDecimalBox* box = cellSpinBox(0.1, 0, 10000, 2);
    box->setProperty("combinedID", id);
    connect(box, &JorvDecimalBox::valueChanged, this, &DuvuvOptionenStartgeld::input);
    return box;
}

void DuvuvOptionenStartgeld::input(double amount)
{
    int id = 0;
    if (senderCombinedId(sender(), id))
        setStartgeld(id, amount);
}

void DuvuvOptionenStartgeld::valutaChanged(const QString& text)
{
    // The refused text stays in the field to be corrected.
    const bool wasRefused = valutaRefused;
    // Keeps the last outcome, so a warning follows only a change to refused: edits refused,
    // refused, accepted, refused warn at the first and the fourth.
    valutaRefused = !setStartgeldValuta(text);
    if (valutaRefused && !wasRefused)
        warnSettingNotStored(tr("Währung"), this);
}
