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

UciFormularDialog::UciFormularDialog(QWidget* parent) : QDialog(parent)
{
    buildMinimal(this, tr("UCI + UEC Formulare"));
    if (parent)
        setWindowIcon(parent->windowIcon());
}

SendMailMenu::SendMailMenu(QWidget* parent) : QMenu(tr("Email"), parent) {}
