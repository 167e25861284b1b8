// The last page of the options, captioned "Print": the page header that the
// document creators put on every printed or exported list. Either two logos,
// left and right, with the document title, competition and date and place
// between them, or one banner picture across the page (full width or at
// most a height in millimetres) above a chosen selection of those lines.
//
// Every choice and every logo is written to the property store at once
// ("HEADER_LAYOUT", "HEADER_CONTENT", "BANNER_LAYOUT", "HEADER_MAX_HEIGHT",
// "HEADER_LOGO_0" left, "_1" right, "_2" banner). Building writes the
// layout, banner width and content mask shown (and the logo keys when they
// are missing, as reading a missing logo does); showing the stored logos and
// the stored height stores nothing. The height is kept in pixels at
// dotsPerCm. A logo that cannot be stored is reported in the information
// box "Logo Auswahl" (through askUser); nothing else asks the user.
//
// The stored choices are read as one state of the file. While the file
// would not give them (another program holds it) the page stays disabled
// with a notice and writes nothing; it shows them once the file is free
// (SettingsRead).
#pragma once

#include <QImage>
#include <QWidget>

class LogoInput;
class QButtonGroup;
class QFormLayout;
class QSpinBox;
class RorezarivIvezeDB;
class SettingsRead;

class DuvuvOptionenPrint : public QWidget
{
    Q_OBJECT

public:
    enum whichLogo { LogoLeft = 0, LogoRight = 1, LogoBanner = 2 };

    DuvuvOptionenPrint(QWidget* parent, RorezarivIvezeDB* db);
    ~DuvuvOptionenPrint() override;

    // The primary screen's vertical logical dots per inch divided by 2.54,
    // taken anew whenever a page is built.
    static double dotsPerCm;

public slots:
    // Stores the picture of that logo input.
    void getLogo(whichLogo which);
    void getLogo();
    void getLogoRight();
    void getLogoBanner();
    // 0 full width, 1 limited to the maximum height.
    void bannerLayout(int id);
    void maxHeightChanged(int mm);
    // 0 two logos, 1 banner.
    void layoutSelected(int id);
    void contentChanged();

private:
    // The stored choices as one read of the file gave them.
    struct Stored
    {
        bool banner = false;
        int content = 0;
        bool limited = false;
        int height = 0;
        QImage logos[3];
        bool logoStored[3] = {false, false, false};
    };
    // Shows the stored choices and writes those that building writes.
    void showStored(const Stored& stored);
    QWidget* buildLogosWidget();
    QWidget* buildBannerWidget();
    void buildContentForm();

    RorezarivIvezeDB* db;
    LogoInput* logoLeft = nullptr;
    LogoInput* logoRight = nullptr;
    LogoInput* logoBanner = nullptr;
    QButtonGroup* layoutGroup = nullptr;
    QButtonGroup* contentGroup = nullptr;
    QButtonGroup* bannerGroup = nullptr;
    QSpinBox* maxHeight = nullptr;
    QFormLayout* contentForm = nullptr;
    QWidget* logosWidget = nullptr;
    QWidget* bannerWidget = nullptr;
    SettingsRead* settings = nullptr;
};
