/*
 * Turns what the user typed and ticked into a filter, has the rules database run it and hands the
 * hits to the exercise list. Two constructors build two layouts over the same members; a field
 * that one form lacks stays null there, and suchen() tests such pointers before it reads them. The
 * return keys, the search button and, in the stand-alone form, the discipline chooser all end in
 * suchen(). An exercise selected in the stand-alone form's list goes on to the text browser.
 */
#include "reglementviewer.h"

#include "core/basetext.h"
#include "core/reglementdb.h"
#include "editors/disziplinartselector.h"
#include "editors/reglementbrowser.h"
#include "editors/uebungviewer.h"
#include "frame/iconprovider.h"
#include "frame/jorvdecimalbox.h"
#include "frame/jorvtoucharea.h"
#include "sheets/accompetitorsheet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const int textLength = 32;

QPushButton* searchButton(QWidget* parent)
{
    auto* button = new QPushButton(IconProvider::getIcon(IconFind), ReglementViewer::tr("Suchen"), parent);
    button->setObjectName(QStringLiteral("searchButton"));
    button->setDefault(true);
    // Fixed at its hint here, so that width() is right before the layout runs: the stand-alone
    // form measures its number field (once) and text field (twice) by it.
    button->setFixedSize(button->sizeHint());
    return button;
}

} // namespace

ReglementViewer::ReglementViewer(QWidget* parent, ReglementDB* reglement)
    : QFrame(parent, Qt::Window), m_reglement(reglement)
{
    auto* area = new JorvTouchArea(this);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(5, 0, 5, 0);

    setWindowTitle(tr("%1 (Reglement - Suche)").arg(QStringLiteral("Kavoline-Qt")));
    if (parent && !parent->windowIcon().isNull())
        setWindowIcon(parent->windowIcon());
    else
        setWindowIcon(IconProvider::getIcon(IconKavo));

    // Without rules the chooser gets no disciplines, and suchen() at the end of this constructor
    // returns before it touches the list.
    const QList<JorvDBString> disciplines = reglement ? reglement->getDisziplinen() : QList<JorvDBString>();
    m_selector = new DisziplinArtSelector(content, disciplines, 1, false);
    connect(m_selector, &DisziplinArtSelector::signalDisziChanged, this, &ReglementViewer::suchen);
    layout->addWidget(m_selector);

    auto* grid = new QGridLayout;
    grid->setSpacing(5);
    grid->addWidget(new QLabel(baseText(18).remove(QLatin1Char('\n')), content), 0, 1, Qt::AlignRight);
    m_number = new QLineEdit(content);
    m_number->setObjectName(QStringLiteral("numberEdit"));
    m_number->setMaxLength(6);
    m_number->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
    grid->addWidget(m_number, 0, 2, Qt::AlignLeft);
    QPushButton* button = searchButton(content);
    grid->addWidget(button, 0, 4);
    grid->addWidget(new QLabel(baseText(19), content), 1, 1, Qt::AlignRight);
    m_text = textEdit();
    grid->addWidget(m_text, 1, 2, Qt::AlignLeft);
    m_number->setFixedWidth(button->width());
    m_text->setFixedWidth(2 * button->width());
    connect(m_number, &QLineEdit::returnPressed, this, &ReglementViewer::suchen);
    connect(m_text, &QLineEdit::returnPressed, this, &ReglementViewer::suchen);
    connect(button, &QPushButton::clicked, this, &ReglementViewer::suchen);
    layout->addLayout(grid);

    auto* splitter = new QSplitter(Qt::Vertical, content);
    m_tree = new UebungViewer(splitter, true);
    m_browser = new ReglementBrowser(splitter);
    m_browser->show();
    connect(m_tree, &UebungViewer::uebungSelected, this, &ReglementViewer::erleuterung);
    layout->addWidget(splitter);

    // The first search waits for the tree, which suchen() fills.
    suchen();

    m_browser->setToolTip(tr("Hier wird die Erklärung der ausgewählten Übung angezeigt"));
    setMinimumWidth(640);
    area->setWidget(content);
    resize(sizeHint().expandedTo(minimumSize()));
}

// An object of another class, like null, gives no chooser. The guarded pointer becomes null by
// itself when the editor's chooser is destroyed. Unlike the stand-alone form, this one does not
// search when the discipline changes: suchen() reads it at the next search.
ReglementViewer::ReglementViewer(QWidget* parent, ACCompetitorSheet* sheet, QObject* disziSelector)
    : QFrame(parent), m_sheet(sheet), m_selector(qobject_cast<DisziplinArtSelector*>(disziSelector))
{
    setFrameStyle(QFrame::Box);
    setLineWidth(2);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(baseText(19), this));
    m_text = textEdit();
    row->addWidget(m_text);
    connect(m_text, &QLineEdit::returnPressed, this, &ReglementViewer::suchen);
    layout->addLayout(row);

    m_tree = new UebungViewer(this, true);
    layout->addWidget(m_tree);
    layout->addWidget(pointsRangeWidget());

    m_notOnSheet = new QCheckBox(tr("Übung nicht im Wertungsbogen"), this);
    m_notOnSheet->setObjectName(QStringLiteral("notOnSheet"));
    layout->addWidget(m_notOnSheet);
    m_groupNotOnSheet = new QCheckBox(tr("Übungsgruppe nicht im Wertungsbogen"), this);
    m_groupNotOnSheet->setObjectName(QStringLiteral("groupNotOnSheet"));
    layout->addWidget(m_groupNotOnSheet);

    QPushButton* button = searchButton(this);
    connect(button, &QPushButton::clicked, this, &ReglementViewer::suchen);
    layout->addWidget(button);
}

QLineEdit* ReglementViewer::textEdit()
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("textEdit"));
    edit->setMaxLength(textLength);
    edit->setInputMethodHints(Qt::ImhNoPredictiveText);
    return edit;
}

JorvDecimalBox* ReglementViewer::pointsEdit(const char* objectName, const QString& fieldName)
{
    // Up to 99,99 points; empty, no bound.
    auto* box = new JorvDecimalBox;
    box->setObjectName(QLatin1String(objectName));
    box->setAccessibleName(fieldName);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setDecimals(2);
    box->setRange(0, 99.99);
    box->setBlankMinimum(true);
    return box;
}

QWidget* ReglementViewer::pointsRangeWidget()
{
    auto* range = new QWidget(this);
    auto* layout = new QHBoxLayout(range);
    layout->setContentsMargins(0, 0, 0, 0);
    m_minimum = pointsEdit("minimumEdit", tr("Mindestpunkte"));
    layout->addWidget(m_minimum);
    layout->addWidget(new QLabel(tr("< Punkte <")));
    m_maximum = pointsEdit("maximumEdit", tr("Höchstpunkte"));
    layout->addWidget(m_maximum);
    layout->addStretch();
    return range;
}

ReglementDB* ReglementViewer::rules() const
{
    // Asked anew at each search, so a sheet that was given another database is followed.
    return m_sheet ? m_sheet->reglement : m_reglement;
}

void ReglementViewer::suchen()
{
    // A bound typed is taken; a text that is no number stops the search.
    for (JorvDecimalBox* box : { m_minimum, m_maximum }) {
        // Both boxes are null in the stand-alone form. pointsEdit() stored the field's name as the
        // accessible name; from there it reaches the warning.
        if (box && !box->finishTypingForSearch(box->accessibleName()))
            return;
    }
    UebungFilter filter;
    // A field this form does not have leaves the filter's own default in place.
    if (m_number)
        filter.numberPrefix = m_number->text();
    if (m_selector)
        filter.discipline = m_selector->currentDiszi();
    filter.textPart = m_text->text();
    if (m_minimum)
        filter.minPoints = m_minimum->value();
    if (m_maximum)
        filter.maxPoints = m_maximum->value();
    qDebug("ReglementViewer::suchen: %s %d %s %.2f %.2f", qPrintable(filter.numberPrefix), filter.discipline,
           qPrintable(filter.textPart), filter.minPoints, filter.maxPoints);

    // Without rules there is nothing to search: the list stays.
    ReglementDB* reglement = rules();
    if (!reglement)
        return;
    ACFigureList hits;
    // A failed query returns before ListChanged(), whatever it may have put into hits.
    if (!reglement->getUebungen(hits, &filter)) {
        qDebug("%s", qPrintable(QStringLiteral("ERROR selecting Übungen: ") + reglement->lastError));
        return;
    }

    const bool withoutExercise = m_notOnSheet && m_notOnSheet->isChecked();
    const bool withoutGroup = m_groupNotOnSheet && m_groupNotOnSheet->isChecked();
    if (m_sheet && (withoutExercise || withoutGroup)) {
        // The hits are thinned once for each occupied place; empty ones are skipped, as they name
        // no exercise.
        for (int place = 0; place < FigureCodeList::Places; ++place) {
            const FigureCode& code = m_sheet->competitor.figures.at(place);
            if (!code.isSet())
                continue;
            const auto onSheet = [&code, withoutGroup](const Uebung& hit) {
                // For a sheet holding number 1101 with letter a, the first box drops just that
                // hit, the second also 1101 with b. With both ticked the wider one decides.
                return hit.code == code || (withoutGroup && hit.code.number() == code.number());
            };
            // remove_if() moves the hits to keep forward in their order and erase() cuts the rest,
            // so the list keeps the order of the query.
            hits.erase(std::remove_if(hits.begin(), hits.end(), onSheet), hits.end());
        }
    }
    // Reached with an empty result too, so that a search without hits is passed on as well.
    m_tree->ListChanged(hits);
}

void ReglementViewer::erleuterung(QString uebung)
{
    // Without a browser, as in the score-sheet form, the call does nothing.
    if (m_browser)
        m_browser->showUebung(uebung);
}
