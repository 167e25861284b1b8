#include "duvuvwettkampfedit.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/reglementdb.h"
#include "core/usermessages.h"
#include "editors/wettkampfedit.h"
#include "frame/jorvdbselector.h"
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

namespace {

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    return new QLabel(QStringLiteral("<b>") + text + QStringLiteral("</b>"), parent);
}

QComboBox* countBox(QWidget* parent, const char* name, int count)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems({ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") });
    box->setCurrentIndex(count - 1);
    return box;
}

QCheckBox* flagRow(QVBoxLayout* layout, QWidget* parent, const QString& text, const char* name, bool checked)
{
    auto* row = new QHBoxLayout;
    row->addWidget(boldLabel(text, parent));
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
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
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowTitle(tr("Wettkampf"));
    auto* layout = new QVBoxLayout(this);

    m_edit = new WettkampfEdit(this, db, false, running);
    m_edit->setObjectName(QStringLiteral("wettkampfEdit"));
    layout->addWidget(m_edit);
    m_edit->setCurrentId(getCurrentWettkampf());

    auto* uciRow = new QHBoxLayout;
    uciRow->addWidget(boldLabel(tr("UCI Ranking:"), this));
    m_uciSelector = new JorvDBSelector(this, 0, -1);
    m_uciSelector->setObjectName(QStringLiteral("uciSelector"));
    QList<JorvDBString> classes;
    for (int code = -1; code <= 7; ++code)
        classes.append(JorvDBString(uciRankingName(code), code));
    m_uciSelector->setEntries(classes);
    m_uciSelector->setCurrentId(getUciRanking());
    uciRow->addWidget(m_uciSelector);
    uciRow->addStretch(10);
    layout->addLayout(uciRow);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(boldLabel(tr("Fahrflächen:"), this));
    m_areaBox = countBox(this, "areaBox", getAreaCount());
    countRow->addWidget(m_areaBox);
    countRow->addStretch(10);
    countRow->addWidget(boldLabel(tr("Jurys:"), this));
    m_juryBox = countBox(this, "juryBox", getJuryCount());
    countRow->addWidget(m_juryBox);
    m_areaBox->setEnabled(!running);
    m_juryBox->setEnabled(!running);
    layout->addLayout(countRow);

    m_qualiBox = flagRow(layout, this, tr("Quali-Wettkampf:"), "qualiBox", isQualiWettkampf());
    m_handwertungBox = flagRow(layout, this, tr("Handwertung:"), "handwertungBox", isHandwertung());

    layout->addSpacing(10);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(10);
    auto* cancelButton = new QPushButton(baseText(68), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setEnabled(getCurrentWettkampf() != 0);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    buttonRow->addWidget(cancelButton);
    auto* okButton = new QPushButton(baseText(73), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &DuvuvWettkampfEdit::change);
    buttonRow->addWidget(okButton);
    layout->addLayout(buttonRow);
}

DuvuvWettkampfEdit::~DuvuvWettkampfEdit() = default;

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

    Competition competition;
    if (!m_db || !m_db->getWettkampf(competition, id))
        return;
    if (m_reglement) {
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
    if (uciClass != -1)
        officeServices().checkOutdated(this, m_db, m_reglement);
    accept();
}

bool DuvuvWettkampfEdit::mayClose()
{
    if (getCurrentWettkampf() != 0)
        return true;
    UserPrompt prompt;
    prompt.title = windowTitle();
    prompt.icon = QMessageBox::Information;
    prompt.text = tr("Wettkampf <b>Name und Datum</b> müssen zwingend als erstes eingegeben werden!");
    prompt.parent = this;
    askUser(prompt);
    return false;
}

void DuvuvWettkampfEdit::reject()
{
    if (mayClose())
        QDialog::reject();
}

void DuvuvWettkampfEdit::closeEvent(QCloseEvent* event)
{
    if (getCurrentWettkampf() != 0) {
        QDialog::closeEvent(event);
        return;
    }
    mayClose();
    event->ignore();
}
