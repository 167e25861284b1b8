/*
 * Lets the user pick one of several documents and send it to an output. Each DocCreator added gets
 * a radio button and its options widget in one grid row, and the output buttons follow what the
 * chosen creator supports. A click on an output goes through ready(), which finds the chosen
 * creator and, if the last read of the current competition failed, tries that read again first.
 * The competition id is passed to the creators by setCompetition(), either directly or from
 * readCompetition(), which uses the database and callback given to followCompetition().
 */
#include "printdialog.h"

#include "core/basetext.h"
#include "core/jorvdb.h"
#include "doccreator.h"
#include "frame/iconprovider.h"
#include "frame/jorvtoucharea.h"
#include "frame/roomkeeper.h"
#include "frame/veltotitle.h"

#include <QButtonGroup>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QPushButton* outputButton(QWidget* parent, QLayout* layout, const char* name, int icon, const QString& text)
{
    auto* button = new QPushButton(IconProvider::getIcon(icon, false), text, parent);
    button->setObjectName(QLatin1String(name));
    layout->addWidget(button);
    return button;
}

} // namespace

PrintDialog::PrintDialog(QWidget* parent, int competitionId) : QDialog(parent), competitionId(competitionId)
{
    setWindowTitle(QStringLiteral("Velto PrintDialog - Qt"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new VeltoTitle(baseText(77), this));
    fileState = new QLabel(this);
    fileState->setObjectName(QStringLiteral("fileState"));
    fileState->setWordWrap(true);
    fileState->setTextFormat(Qt::RichText);
    fileState->hide();
    followNotice(fileState);
    layout->addWidget(fileState);

    creatorGroup = new QButtonGroup(this);
    creatorGroup->setExclusive(true);
    // The documents scroll where the screen is lower than the list: the
    // outputs and "Schließen" stay in sight, and so does the file's state.
    auto* choices = new JorvTouchArea;
    choices->setObjectName(QStringLiteral("choices"));
    choiceBox = new QGroupBox(tr("Auswahl"), choices);
    choiceBox->setObjectName(QStringLiteral("choiceBox"));
    choiceGrid = new QGridLayout(choiceBox);
    choices->setWidget(choiceBox);
    layout->addWidget(choices);
    // idClicked reports clicks only, not setChecked(), so addCreator() calls auswahlChanged()
    // itself for the first document.
    connect(creatorGroup, &QButtonGroup::idClicked, this, &PrintDialog::auswahlChanged);

    auto* outputBox = new QGroupBox(tr("Ausgabe"), this);
    auto* outputs = new QHBoxLayout(outputBox);
    outputs->addStretch();
    printButton = outputButton(outputBox, outputs, "printButton", IconPrint, baseText(77));
    previewButton = outputButton(outputBox, outputs, "previewButton", IconPreview, baseText(79));
    pdfButton = outputButton(outputBox, outputs, "pdfButton", IconPdf, tr("PDF"));
    officeButton = outputButton(outputBox, outputs, "officeButton", IconDocument, tr("Office"));
    excelButton = outputButton(outputBox, outputs, "excelButton", IconSpreadsheet, tr("Excel"));
    connect(printButton, &QPushButton::clicked, this, &PrintDialog::printAll);
    connect(previewButton, &QPushButton::clicked, this, &PrintDialog::previewAll);
    connect(pdfButton, &QPushButton::clicked, this, &PrintDialog::Pdf);
    connect(officeButton, &QPushButton::clicked, this, &PrintDialog::Html);
    connect(excelButton, &QPushButton::clicked, this, &PrintDialog::Xls);
    layout->addWidget(outputBox);

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(10);
    auto* closeButton = new QPushButton(IconProvider::getIcon(IconClose, false), baseText(66), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    closeRow->addWidget(closeButton);
    layout->addLayout(closeRow);
    keepInRoom(this);
}

PrintDialog::~PrintDialog() = default;

void PrintDialog::addCreator(DocCreator* creator)
{
    // The count before appending serves as button id, grid row and index into creators alike;
    // auswahlChanged() and chosen() rely on the three being equal.
    const int id = creators.size();
    auto* choice = new QRadioButton(creator->title(), choiceBox);
    choice->setObjectName(QStringLiteral("creator%1").arg(id));
    creatorGroup->addButton(choice, id);
    QWidget* options = creator->optionsWidget(choiceBox);
    choiceGrid->addWidget(choice, id, 0, Qt::AlignVCenter);
    choiceGrid->addWidget(options, id, 1, Qt::AlignVCenter);
    // Options stay disabled until auswahlChanged() enables those of the chosen row.
    options->setEnabled(false);

    creators.append(creator);
    creator->setCompetition(competitionId);
    // Any creator may send this, chosen or not; the slot looks up the checked button, so a signal
    // from another one does not switch the outputs to that creator's.
    connect(creator, &DocCreator::supportedOutputChanged, this, &PrintDialog::supportedOutputChanged);
    if (id == 0) {
        choice->setChecked(true);
        auswahlChanged(0);
    }
}

void PrintDialog::setCompetition(int id)
{
    // Kept as well for creators added later, which receive it in addCreator().
    competitionId = id;
    for (DocCreator* creator : qAsConst(creators))
        creator->setCompetition(id);
}

void PrintDialog::followCompetition(JorvDB* db, std::function<int()> current)
{
    // Drops the connection to the database followed so far; otherwise following the same one twice
    // would run the handler twice per signal.
    if (followedDB)
        disconnect(followedDB, &JorvDB::freeAgain, this, nullptr);
    followedDB = db;
    // Nothing is read at this point. The first read is up to a call of readCompetition(); the
    // signal repeats it only after a failure.
    currentCompetition = std::move(current);
    if (db) {
        connect(db, &JorvDB::freeAgain, this, [this] {
            if (unread)
                readCompetition();
        });
    }
}

bool PrintDialog::readCompetition()
{
    // With nothing to follow there is nothing that could fail, so this counts as success and the
    // creators keep their competition.
    if (!followedDB || !currentCompetition)
        return true;
    // Filled by the callback during the read, and passed on only when the read succeeded.
    int id = 0;
    const FileRead read = followedDB->read([&] {
        id = currentCompetition();
        return true;
    });
    // Remembered for ready() and the freeAgain handler, which both try again only while this is
    // set. After a failure the creators keep the competition they had.
    unread = !read.read();
    unreadReason = read.reason;
    fileState->setVisible(unread);
    if (unread) {
        // The label shows rich text, so the reason is escaped; a "<" in it would otherwise be
        // taken for markup.
        fileState->setText(
            tr("<b>Der aktuelle Wettkampf kann nicht gelesen werden:</b> %1").arg(unreadReason.toHtmlEscaped()));
        return false;
    }
    setCompetition(id);
    return true;
}

// Returns the creator to run, or null when the output must not start. The competition is read
// again only if the last read failed; if it fails once more, the creator reports the reason and
// the click ends there.
DocCreator* PrintDialog::ready()
{
    DocCreator* creator = chosen();
    if (!creator || !unread || readCompetition())
        return creator;
    creator->tellNotMade(unreadReason);
    return nullptr;
}

DocCreator* PrintDialog::chosen() const
{
    const int id = creatorGroup->checkedId();
    // checkedId() is -1 while no button is checked, which gives null here.
    return id >= 0 && id < creators.size() ? creators.at(id) : nullptr;
}

void PrintDialog::auswahlChanged(int id)
{
    for (int i = 0; i < creators.size(); ++i) {
        // Column 1 holds the options widget, column 0 the radio button. Only the row whose number
        // equals the id is enabled, so an id of -1 disables them all.
        QLayoutItem* item = choiceGrid->itemAtPosition(i, 1);
        if (QWidget* options = item ? item->widget() : nullptr)
            options->setEnabled(i == id);
    }
    const bool valid = id >= 0 && id < creators.size();
    // Without a valid choice the print and preview buttons are enabled, but a click does nothing
    // because ready() returns null.
    const int outputs =
        valid ? creators.at(id)->supportedOutputs() : DocCreator::PrintOutput | DocCreator::PreviewOutput;
    printButton->setEnabled(outputs & DocCreator::PrintOutput);
    previewButton->setEnabled(outputs & DocCreator::PreviewOutput);
    pdfButton->setEnabled(outputs & DocCreator::PdfOutput);
    excelButton->setEnabled(outputs & DocCreator::ExcelOutput);
    officeButton->setEnabled(outputs & DocCreator::WordOutput);
}

void PrintDialog::supportedOutputChanged()
{
    qDebug("supportedOutputChanged()");
    auswahlChanged(creatorGroup->checkedId());
}

// The output slots differ only in the creator's method they call; a null from ready() ends each of
// them without output.
void PrintDialog::printAll()
{
    if (DocCreator* creator = ready())
        creator->print();
}

void PrintDialog::previewAll()
{
    if (DocCreator* creator = ready())
        creator->preview();
}

void PrintDialog::Pdf()
{
    if (DocCreator* creator = ready())
        creator->pdf();
}

// Serves the office button, which auswahlChanged() enables by WordOutput, hence the call to
// word().
void PrintDialog::Html()
{
    if (DocCreator* creator = ready())
        creator->word();
}

void PrintDialog::Xls()
{
    if (DocCreator* creator = ready())
        creator->excel();
}
