/*
 * Builds the competition dialog around the embedded competition editor, shows the office settings
 * as read from the file and stores them on OK. The constructor creates all controls before it
 * starts the read, whose values pass through a shared buffer into the controls and m_current.
 * change() keeps a fixed order: the editor's entry is stored, the competition is loaded by its id,
 * the rules' year is compared, and then the settings are written. Cancel, Escape and a window
 * close all have to pass mayClose(), which asks the file again and falls back on m_current.
 */
#include "duvuvwettkampfedit.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/reglementdb.h"
#include "core/usermessages.h"
#include "editors/wettkampfedit.h"
#include "frame/jorvdbselector.h"
#include "frame/settingsread.h"
#include "model/rorezarivivezedb.h"
#include "records/ucirankingname.h"
#include "running/duvuvsettings.h"
#include "running/officeservices.h"
#include "sheets/accompetitorsheet.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    return new QLabel(QStringLiteral("<b>") + text + QStringLiteral("</b>"), parent);
}

// The entry at index i reads i + 1, so a count n is shown through index n - 1 and taken back from
// the text. With nothing chosen the text is empty and toInt() gives 0.
QComboBox* countBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems({ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") });
    // Nothing shown until the stored count was read.
    box->setCurrentIndex(-1);
    return box;
}

// The box is a child of the given parent, not of the row, so it is disabled and enabled together
// with the settings panel.
QCheckBox* flagRow(QVBoxLayout* layout, QWidget* parent, const QString& text, const char* name)
{
    auto* row = new QHBoxLayout;
    row->addWidget(boldLabel(text, parent));
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    row->addWidget(box);
    row->addStretch(10);
    layout->addLayout(row);
    return box;
}

} // namespace

DuvuvWettkampfEdit::DuvuvWettkampfEdit(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement,
                                       bool running)
    : QDialog(parent), m_db(db), m_reglement(reglement)
{
    // CustomizeWindowHint drops the platform's default title bar controls, so the title has to be
    // asked for again.
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowTitle(tr("Wettkampf"));
    auto* layout = new QVBoxLayout(this);

    m_edit = new WettkampfEdit(this, db, false, running);
    m_edit->setObjectName(QStringLiteral("wettkampfEdit"));
    layout->addWidget(m_edit);

    // The settings of the competition, shown as the file holds them.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("settingsPanel"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);

    auto* uciRow = new QHBoxLayout;
    uciRow->addWidget(boldLabel(tr("UCI Ranking:"), panel));
    m_uciSelector = new JorvDBSelector(panel, 0, -1);
    m_uciSelector->setObjectName(QStringLiteral("uciSelector"));
    QList<JorvDBString> classes;
    // The code is also the entry's id, so change() can store currentId() as it is. That makes nine
    // entries, -1 to 7.
    for (int code = -1; code <= 7; ++code)
        classes.append(JorvDBString(uciRankingName(code), code));
    m_uciSelector->setEntries(classes);
    uciRow->addWidget(m_uciSelector);
    uciRow->addStretch(10);
    panelLayout->addLayout(uciRow);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(boldLabel(tr("Fahrflächen:"), panel));
    m_areaBox = countBox(panel, "areaBox");
    countRow->addWidget(m_areaBox);
    countRow->addStretch(10);
    countRow->addWidget(boldLabel(tr("Jurys:"), panel));
    m_juryBox = countBox(panel, "juryBox");
    countRow->addWidget(m_juryBox);
    // Disabled on the boxes themselves, so they stay disabled when the panel around them is
    // enabled after the read. change() still takes their texts and writes the same counts back.
    m_areaBox->setEnabled(!running);
    m_juryBox->setEnabled(!running);
    panelLayout->addLayout(countRow);

    m_qualiBox = flagRow(panelLayout, panel, tr("Quali-Wettkampf:"), "qualiBox");
    m_handwertungBox = flagRow(panelLayout, panel, tr("Handwertung:"), "handwertungBox");

    layout->addSpacing(10);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(10);
    m_cancelButton = new QPushButton(baseText(68), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Enabled only by the display step below, once the file named a current competition.
    m_cancelButton->setEnabled(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &QWidget::close);
    buttonRow->addWidget(m_cancelButton);
    auto* okButton = new QPushButton(baseText(73), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &DuvuvWettkampfEdit::change);
    buttonRow->addWidget(okButton);
    layout->addLayout(buttonRow);

    // Settings the file would not give (another program holds it) are not
    // shown as their defaults, and OK, which would store them all, waits
    // until they were read.
    struct Stored
    {
        int current = 0;
        int uciClass = -1;
        int areas = 2;
        int juries = 2;
        bool quali = false;
        bool handwertung = false;
    };
    // Both functions share ownership of the buffer, because a read that has to wait can finish
    // after the constructor has returned. The first function touches only the buffer, the second
    // only the buffer's values and the dialog.
    const auto stored = std::make_shared<Stored>();
    m_settings = new SettingsRead(
        this, db,
        [stored] {
            stored->current = getCurrentWettkampf();
            stored->uciClass = getUciRanking();
            stored->areas = getAreaCount();
            stored->juries = getJuryCount();
            stored->quali = isQualiWettkampf();
            stored->handwertung = isHandwertung();
            return true;
        },
        [this, stored] {
            m_current = stored->current;
            m_edit->setCurrentId(stored->current);
            m_uciSelector->setCurrentId(stored->uciClass);
            // Two areas select index 1, the entry "2", which change() turns back into 2.
            m_areaBox->setCurrentIndex(stored->areas - 1);
            m_juryBox->setCurrentIndex(stored->juries - 1);
            m_qualiBox->setChecked(stored->quali);
            m_handwertungBox->setChecked(stored->handwertung);
            m_cancelButton->setEnabled(stored->current != 0);
        });
    layout->insertWidget(0, m_settings->notice());
    m_settings->guard(panel);
    m_settings->guard(okButton);
    // Started last, when every control the display step writes to exists and both guards are set.
    m_settings->load();
}

DuvuvWettkampfEdit::~DuvuvWettkampfEdit() = default;

// Every early return leaves the dialog open with no setting written. The editor may have stored
// the competition by then, so a later OK starts from that entry.
void DuvuvWettkampfEdit::change()
{
    // Nothing else is stored unless the competition was.
    if (m_edit->saveEntry() == WettkampfEdit::NotStored)
        return;
    const int areas = m_areaBox->currentText().toInt();
    const int juries = m_juryBox->currentText().toInt();
    const int id = m_edit->currentId();
    qDebug("DuvuvWettkampfEdit::change: WettID=%d FL=%d KR=%d", id, areas, juries);
    if (id == 0)
        return;

    // The stored row supplies the date for the rules check and the sheets' default competition.
    // Without a database or a matching row nothing further is written.
    Competition competition;
    if (!m_db || !m_db->getWettkampf(competition, id))
        return;
    if (m_reglement) {
        // Only the years count: rules of 2025 raise the question for a competition in 2024, but
        // not for one earlier in 2025. A version text that gives no valid date skips the question.
        const QDate rulesDate = dateFromText(m_reglement->version().toLatin1().constData());
        if (rulesDate.isValid() && rulesDate.year() > competition.date.year()
            && !askYesNo(windowTitle(),
                         tr("Zum angegebenen Wettkampfdatum ist ihr <b>Reglement noch nicht gültig</b>!<br><br>"
                            "Wollen Sie trotzdem fortfahren?"),
                         QMessageBox::Information, false, this))
            return;
    }

    const int uciClass = m_uciSelector->currentId();
    setCurrentWettkampf(id);
    setAreaCount(areas);
    setJuryCount(juries);
    setQualiWettkampf(m_qualiBox->isChecked());
    setHandwertung(m_handwertungBox->isChecked());
    setUciRanking(uciClass);
    ACCompetitorSheet::defaultWettkampf = competition;
    // -1 skips the check. For the other classes the settings are already stored and the dialog is
    // still open as the parent when it runs.
    if (uciClass != -1)
        officeServices().checkOutdated(this, m_db, m_reglement);
    accept();
}

bool DuvuvWettkampfEdit::mayClose()
{
    // Whether a current competition is stored, as the file tells it now;
    // one it would not tell is the one it told at the opening, and while it
    // never told one, what it says is told instead of a refusal.
    int current = 0;
    const FileRead read = m_settings->read([&current] {
        current = getCurrentWettkampf();
        return true;
    });
    // After a failed read current is still 0 and must not replace the remembered id. A successful
    // read does replace it, even with 0, and the close is then refused.
    if (read.read())
        m_current = current;
    if (m_current != 0)
        return true;
    UserPrompt prompt;
    prompt.title = windowTitle();
    prompt.icon = QMessageBox::Information;
    // The reason is escaped because the prompt's text is rich text.
    prompt.text = read.read() ? tr("Wettkampf <b>Name und Datum</b> müssen zwingend als erstes eingegeben werden!")
                              : tr("Der Wettkampf kann gerade nicht gelesen werden: %1")
                                    .arg(read.reason.toHtmlEscaped());
    prompt.parent = this;
    askUser(prompt);
    return false;
}

void DuvuvWettkampfEdit::reject()
{
    if (mayClose())
        QDialog::reject();
}

// For a visible dialog QDialog::closeEvent() calls the virtual reject(), so mayClose() is asked a
// second time on this path. Ignoring the event keeps the dialog open.
void DuvuvWettkampfEdit::closeEvent(QCloseEvent* event)
{
    if (mayClose())
        QDialog::closeEvent(event);
    else
        event->ignore();
}
