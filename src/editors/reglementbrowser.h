// The explanations of the rules: the rules text "Reglement.html" of the
// current language folder with one anchor per exercise, the animations it
// links to (played in place, fitted to the browser, with a speed slider), a
// text search, back and forward, and a button that opens the official rules
// as PDF documents.
//
// Links to web pages and to local files that are no text go to the desktop's
// default programs (openDesktopUrl); a linked file missing locally is opened
// from the rules web page, with its path relative to the language folders
// appended. Each hand-off shows a notice in place of the text for five
// seconds: that the program is starting, or in red that none was found.
//
// The PDF button asks (through askUser) for unicycling or artistic cycling,
// reads the list file "Einrad.url" or "Reglement.url" of the language folder
// (or of "GB" when the language has none) and opens each listed document,
// a local copy in that folder instead when there is one. It tells the user
// when no list exists, before a document is fetched from the web, and when
// no program opens it. Nothing is stored.
#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;
class QLineEdit;
class QMovie;
class QSlider;
class QTextBrowser;
class QTimer;

class ReglementBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit ReglementBrowser(QWidget* parent);
    ~ReglementBrowser() override;

    // Ends an animation or notice shown; the first call loads the rules
    // text anew, later ones stay on the page shown; then scrolls to the
    // anchor named uebung.
    void showUebung(const QString& uebung);
    // Fits the animation into the browser, keeping its aspect ratio.
    void scaleMovie();
    // Hands the address to the desktop and shows the notice of the outcome
    // for five seconds.
    void openExternal(const QUrl& url);

    // The current language's folder (its code is base text 87).
    static QString languageFolder();
    // The address a missing file's relative path is appended to: the web
    // page of the rules documents (Site::RulesWebPage).
    static QString rulesWebPage();

    QTextBrowser* textView() const { return m_text; }
    QLabel* movieLabel() const { return m_label; }
    QMovie* movie() const { return m_movie; }
    QSlider* speedSlider() const { return m_slider; }
    QWidget* searchBar() const { return m_searchBar; }
    QLineEdit* searchEdit() const { return m_searchEdit; }

public slots:
    // Loads the rules text of the current language folder.
    void languageChanged();
    void pdf();
    // A link clicked in the text.
    void sourceChanged(QUrl src);
    void back();
    void forward();
    // Percent; values below 1 count as 1.
    void setSpeed(int percent);
    // Back to the text; false when no animation or notice was shown.
    bool hideMovie();
    // Searches the next occurrence after the cursor, once more from the
    // start when there is none.
    void searchForward();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    // Whether the file holds a control character other than white space
    // within its first 1023 bytes; a file that does not open keeps the
    // verdict of the link examined before.
    bool isBinary(const QUrl& link);
    // The address of a missing local file on the rules web page.
    QUrl webPageOf(const QUrl& link) const;
    void showNotice(const QString& notice);
    // Opens every document of the list file in folder.
    void openPdfList(const QString& folder, const QString& listFile);
    void tellUser(const QString& text);

    QLabel* m_title = nullptr;
    QTextBrowser* m_text = nullptr;
    QLabel* m_label = nullptr;
    QMovie* m_movie = nullptr;
    QSlider* m_slider = nullptr;
    QWidget* m_searchBar = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QWidget* m_pdfButton = nullptr;
    QTimer* m_noticeTimer = nullptr;
    int m_savedScroll = -1;
    QUrl m_lastLink;
    bool m_binary = false;
    bool m_reload = true;
};
