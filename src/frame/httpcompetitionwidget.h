// The window in which the user picks a competition from the web calendar.
// search() asks the calendar readers for a date range; every group they
// deliver becomes a tab (titled with its nation and flag, "international"
// for "INT", the reader's name and picture for a group without nation) with
// the competitions in two columns: an "OK" button and the name (a link to
// its web page), place and date. Choosing a competition emits
// WettkampfSelected with a new Competition holding its date, place (Ort) and
// name (Name), and hides the window, which keeps its tabs until the next
// search. "go" searches the days around the date of the date field: a date
// typed there is taken first, and a text that is no date is refused with a
// warning (through askUser()) and nothing is searched.
//
// The calendar's texts come from the network: they are shown escaped, and
// only an http or https address becomes a link (opened in the desktop's
// browser); any other address leaves the name without a link.
#pragma once

#include "frame/httpcompetitionreader.h"
#include "model/competition.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QToolButton>

class JorvDateEdit;
class QLabel;
class QTabWidget;

// A button that stands for one competition of the calendar.
class CompetitionButton : public QToolButton
{
    Q_OBJECT
public:
    CompetitionButton(const HttpCompetition& competition, QWidget* parent = nullptr);

    const HttpCompetition& competition() const { return m_competition; }

private:
    HttpCompetition m_competition;
};

// The flag shown for a nation code: the language folders' flag pictures for
// "GER", "CZE", "FRA", "ESP" and "HKG", built-in pictures for "SUI" and
// "AUT", a null picture for any other code or a missing file.
QPixmap flagForNation(const QString& nation);

class HttpCompetitionWidget : public QDialog
{
    Q_OBJECT
public:
    explicit HttpCompetitionWidget(QWidget* parent = nullptr);
    ~HttpCompetitionWidget() override;

    // Shows the window with empty tabs and asks every reader for the
    // competitions from .. until.
    void search(const QDate& from, const QDate& until);
    // Removes every tab and deletes its page.
    void clearTabs();

signals:
    void WettkampfSelected(Competition wettkampf);

public slots:
    void updateFromHttp(QList<HttpCompetition>& result);
    void clicked();
    void go();

private:
    QList<HttpCompetitionReader*> m_readers;
    QLabel* m_heading = nullptr;
    QTabWidget* m_tabs = nullptr;
    JorvDateEdit* m_dateEdit = nullptr;
};
