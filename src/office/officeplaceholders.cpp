#include "officeplaceholders.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The title as text and a close button.
void buildMinimal(QDialog* dialog, const QString& title)
{
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(title, dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace

DuvuvNeu::DuvuvNeu(QWidget* parent, RorezarivIvezeDB* db) : QDialog(parent), db(db)
{
    buildMinimal(this, tr("neuer Wettkampf"));
}

UciFormularDialog::UciFormularDialog(QWidget* parent) : QDialog(parent)
{
    buildMinimal(this, tr("UCI + UEC Formulare"));
    if (parent)
        setWindowIcon(parent->windowIcon());
}

DuvuvCompare::DuvuvCompare(QWidget* parent, RorezarivIvezeDB* db, RorezarivIvezeDB* other, ReglementDB* reglement)
    : QDialog(parent), db(db), other(other), reglement(reglement)
{
    buildMinimal(this, QStringLiteral("Database Compare"));
}
