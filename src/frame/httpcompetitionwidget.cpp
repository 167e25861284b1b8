/*
 * Lets the user pick a competition from web calendars, in a dialog with one tab per delivered
 * group. search() empties the tabs and starts each reader; the answers arrive later in
 * updateFromHttp(), which builds a page of buttons and labels for each. go() repeats the search
 * around the date in the field. A click on a record's button sends its date, place and name out
 * through WettkampfSelected and closes the dialog. The readers have no parent, so the destructor
 * deletes them.
 */
#include "httpcompetitionwidget.h"

#include "core/helpers.h"
#include "core/programfolder.h"
#include "frame/jorvdateedit.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QPixmap swissFlag()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0x00, 0x00));
    QPainter painter(&image);
    // The cross about the centre: arms 5 pixels wide and 19 long, edged by a
    // band of lighter red.
    const QRect vertical(14, 7, 5, 19);
    const QRect horizontal(7, 14, 19, 5);
    const QColor edge(0xFF, 0x90, 0x90);
    // The edge is the bar grown by 1 pixel on each side, 5 by 19 becoming 7 by 21. Both edges are
    // painted before either white bar, as a later one would draw a reddish line across the white
    // where the bars cross.
    painter.fillRect(vertical.adjusted(-1, -1, 1, 1), edge);
    painter.fillRect(horizontal.adjusted(-1, -1, 1, 1), edge);
    painter.fillRect(vertical, Qt::white);
    painter.fillRect(horizontal, Qt::white);
    painter.end();
    return QPixmap::fromImage(image);
}

QPixmap austrianFlag()
{
    QImage image(48, 32, QImage::Format_RGB32);
    const QColor red(0xED, 0x29, 0x39);
    image.fill(red);
    QPainter painter(&image);
    // The white band covers rows 11 to 21, leaving 11 red rows above and 10 below.
    painter.fillRect(0, 11, 48, 11, Qt::white);
    painter.end();
    return QPixmap::fromImage(image);
}

// A link is made only to a web page.
bool isWebLink(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    // QUrl lowercases the scheme, so "HTTPS" passes too. An address without a scheme or host does
    // not, and its competition shows a plain name.
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString competitionText(const HttpCompetition& competition)
{
    // The label shows rich text, so the calendar's texts are escaped before they go between the
    // tags. The arg() calls with several texts replace in one pass, which keeps a "%2" inside a
    // name from being filled in.
    QString name = competition.name.toHtmlEscaped();
    if (isWebLink(competition.url))
        name = QStringLiteral("<a href=\"%1\">%2</a>").arg(competition.url.toHtmlEscaped(), name);
    return QStringLiteral("<b>%1</b><br>%2<br>%3")
        .arg(name, competition.place.toHtmlEscaped(), dateText(competition.date));
}

} // namespace

QPixmap flagForNation(const QString& nation)
{
    if (nation == QLatin1String("SUI"))
        return swissFlag();
    if (nation == QLatin1String("AUT"))
        return austrianFlag();
    static const struct
    {
        const char* nation;
        const char* file;
    } files[] = { { "GER", "DE/flag.png" }, { "CZE", "CZ/flag.png" }, { "FRA", "FR/flag.png" },
                  { "ESP", "ES/flag.png" }, { "HKG", "HKG/flag.png" } };
    for (const auto& flag : files) {
        if (nation == QLatin1String(flag.nation))
            return QPixmap(languagePath(QLatin1String(flag.file)));
    }
    return QPixmap();
}

CompetitionButton::CompetitionButton(const HttpCompetition& competition, QWidget* parent)
    : QToolButton(parent), m_competition(competition)
{
    setText(QStringLiteral("OK"));
}

HttpCompetitionWidget::HttpCompetitionWidget(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Wettbewerbe"));

    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("heading"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_dateEdit = new JorvDateEdit(this);
    m_dateEdit->setObjectName(QStringLiteral("dateEdit"));
    auto* goButton = new QToolButton(this);
    goButton->setObjectName(QStringLiteral("go"));
    goButton->setText(QStringLiteral("go"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addStretch(10);
    top->addWidget(m_heading);
    top->addStretch(10);
    layout->addLayout(top);
    layout->addWidget(m_tabs);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(10);
    bottom->addWidget(m_dateEdit);
    bottom->addSpacing(20);
    bottom->addWidget(goButton);
    bottom->addStretch(10);
    layout->addLayout(bottom);

    auto* reader = new HttpTrelvanReader;
    connect(reader, &HttpCompetitionReader::competitionsReceived, this,
            &HttpCompetitionWidget::updateFromHttp);
    m_readers.append(reader);

    m_dateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_dateEdit->setCalendarPopup(true);
    // calendarWidget() returns null unless the popup is switched on and the format has date
    // sections, so both settings come first.
    m_dateEdit->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    m_dateEdit->setDate(QDate::currentDate());
    m_dateEdit->setMinimumWidth(m_dateEdit->sizeHint().width() + 20);

    connect(goButton, &QToolButton::clicked, this, &HttpCompetitionWidget::go);
}

HttpCompetitionWidget::~HttpCompetitionWidget()
{
    qDeleteAll(m_readers);
}

void HttpCompetitionWidget::search(const QDate& from, const QDate& until)
{
    clearTabs();
    show();
    raise();
    activateWindow();
    // Paints the emptied window at once, before the requests are started.
    repaint();
    for (HttpCompetitionReader* reader : qAsConst(m_readers))
        reader->query(from, until);
    m_heading->setText(QStringLiteral("<h2>%1 - %2</h2>").arg(dateText(from), dateText(until)));
    // The field gets the middle of the range, so go() without a change asks for the same days
    // again: from the 8th to the 12th is 4 days, (4 + 1) / 2 gives 2, hence the 10th, and go()
    // takes two days on either side.
    m_dateEdit->setDate(from.addDays((from.daysTo(until) + 1) / 2));
}

void HttpCompetitionWidget::go()
{
    if (!m_dateEdit->finishTyping(tr("Datum")))
        return;
    const QDate centre = m_dateEdit->date();
    search(centre.addDays(-2), centre.addDays(2));
}

void HttpCompetitionWidget::clearTabs()
{
    while (m_tabs->count() > 0) {
        // removeTab() takes the page out without deleting it, so the pointer is fetched first and
        // the page deleted afterwards.
        QWidget* page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        delete page;
    }
}

void HttpCompetitionWidget::updateFromHttp(QList<HttpCompetition>& result)
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    QString title;
    // The reader groups by nation, so the first nation found stands for the whole group. The title
    // stays empty for an empty group or for records without a nation, and the tab is then named
    // after the reader.
    for (const HttpCompetition& competition : qAsConst(result)) {
        if (!competition.nation.isEmpty()) {
            title = competition.nation;
            break;
        }
    }
    for (int i = 0; i < result.size(); ++i) {
        auto* cell = new QWidget(page);
        auto* row = new QHBoxLayout(cell);
        auto* button = new CompetitionButton(result.at(i), cell);
        connect(button, &CompetitionButton::clicked, this, &HttpCompetitionWidget::clicked);
        auto* label = new QLabel(competitionText(result.at(i)), cell);
        label->setTextFormat(Qt::RichText);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        label->setOpenExternalLinks(true);
        row->addWidget(button);
        row->addWidget(label);
        grid->addWidget(cell, i / 2, i % 2);
    }
    grid->setColumnMinimumWidth(0, 20);
    // With two cells per row, the stretch goes to the first row below them and keeps them at the
    // top: 5 records fill rows 0 to 2, so row 3 stretches.
    grid->setRowStretch(result.isEmpty() ? 1 : (result.size() - 1) / 2 + 1, 10);

    if (!title.isEmpty()) {
        const QString shown = title == QLatin1String("INT") ? tr("international") : title;
        m_tabs->addTab(page, QIcon(flagForNation(shown)), shown);
    } else if (auto* reader = qobject_cast<HttpCompetitionReader*>(sender())) {
        m_tabs->addTab(page, QIcon(reader->icon()), reader->name());
    } else {
        m_tabs->addTab(page, QStringLiteral("???"));
    }
}

void HttpCompetitionWidget::clicked()
{
    if (auto* button = qobject_cast<CompetitionButton*>(sender())) {
        Competition competition;
        competition.date = button->competition().date;
        competition.Ort = button->competition().place;
        competition.Name = button->competition().name;
        // Emitted before close(), so directly connected receivers run while the dialog is still
        // open.
        emit WettkampfSelected(competition);
    }
    close();
}
