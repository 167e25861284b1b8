// The program's one help window: an HTML browser over the help file of the
// running program with back, forward and home buttons and a search field.
// The shared viewer is created on first use (showHelp or setSource) and lives
// until the application ends; closing it only hides it. The help file is
// looked up in the current language's folder first, then beside the language
// folders, in the fallback language's folder and in "DE". A language change
// reloads the page from its top.
#pragma once

#include <QFrame>
#include <QUrl>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

class HelpViewer : public QFrame
{
    Q_OBJECT

public:
    // Creates the viewer when needed, scrolls a non-empty anchor into view,
    // restores a minimized window, shows and raises it.
    static void showHelp(const QString& anchor);
    // The same with the anchor as UTF-8 (ISO-8859-1 when not valid UTF-8).
    static void showHelp(const char* anchor);
    // Creates the viewer when needed, sets the search paths of the current
    // language and loads fileName (relative names through those paths), also
    // when it is the page already shown.
    static void setSource(const QString& fileName);

    // The shared viewer; null until help was first asked for.
    static HelpViewer* viewer();

    QTextBrowser* browser() const { return m_browser; }

public slots:
    void setBackwardAvailable(bool available);
    void setForwardAvailable(bool available);
    void search();
    void checkAnchorClicked(const QUrl& anchor);

protected:
    void changeEvent(QEvent* event) override;

private:
    HelpViewer();
    static HelpViewer* sharedViewer();
    void retranslate();
    QString currentFileName() const;

    QTextBrowser* m_browser = nullptr;
    QPushButton* m_backButton = nullptr;
    QPushButton* m_forwardButton = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QLabel* m_searchLabel = nullptr;
};
