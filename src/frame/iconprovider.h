// The program's icons: one constant table of 92 icons addressed by id, each
// with an optional theme name (the desktop's theme icon of that name wins
// when the theme has it) and built-in pictures of fixed sizes, some with a
// second picture for the off state of checkable buttons. IconProvider is also
// the icon provider of the program's file dialogs: files of a recognised
// import format show the program's file-type icons, and the default data
// folder and the download folder get their own icons.
#pragma once

#include <QFileIconProvider>
#include <QIcon>

// Ids of the icons this program uses; the rows without a name keep their
// numbers free.
enum IconId {
    IconCut = 0,
    IconCopy = 1,
    IconPaste = 2,
    IconUndo = 3,
    IconRedo = 4,
    IconDelete = 5,
    IconClear = 6,
    IconFind = 7,
    IconEdit = 8,
    IconBold = 10,
    IconItalic = 11,
    IconUnderline = 12,
    IconStrikeOut = 13,
    IconAlignLeft = 14,
    IconAlignCenter = 15,
    IconAlignRight = 16,
    IconBulletList = 17,
    IconOrderedList = 18,
    IconOpen = 19,
    IconNew = 20,
    IconClose = 21,
    IconExport = 22,
    IconImport = 23,
    IconFileExport = 24,
    IconSave = 25,
    IconPrint = 26,
    IconPreview = 27,
    IconHelp = 28,
    IconHome = 29,
    IconCheck = 30,
    IconInsertRow = 31,
    IconDeleteRow = 32,
    IconPlay = 34,
    IconDown = 35,
    IconUp = 36,
    IconNext = 37,
    IconPrevious = 38,
    IconZoomIn = 39,
    IconZoomOut = 40,
    IconFitPage = 41,
    IconFitWidth = 42,
    IconFullScreen = 43,
    IconKeyboard = 44,
    IconTablet = 45,
    IconConfigure = 46,
    IconFederation = 47,
    IconDocument = 48,
    IconSpreadsheet = 49,
    IconMail = 50,
    IconPdf = 51,
    IconVideo = 52,
    IconPicture = 53,
    IconInternet = 54,
    IconFolder = 55,
    IconSound = 56,
    IconTimes = 57,
    IconEntryFee = 59,
    IconPerfect = 62,
    IconAttest = 64,
    IconAbsent = 66,
    IconMainMenu = 67,
    IconUnicycle = 68,
    IconCycle = 69,
    IconAnnualBest = 70,
    IconRecords = 71,
    IconQt = 74,
    IconRules = 75,
    IconClubs = 76,
    IconPersons = 77,
    IconRoleAthlete = 78,
    IconRoleCommissaire = 79,
    IconRoleResponsible = 80,
    IconScoreSheets = 81,
    IconTeamEntry = 82,
    IconSwapNames = 83,
    IconUci = 84,
    IconCsvExport = 87,
    IconTrainingTimes = 88,
    IconProgram = 89,
    IconKavo = 90,
    IconTosk = 91,
    IconCount = 92
};

class IconProvider : public QFileIconProvider
{
public:
    IconProvider() = default;
    ~IconProvider() override = default;

    // The icon of table row id, built anew on every call; an empty icon for
    // an id outside the table. With singleState a two-picture icon shows its
    // first picture in both states.
    static QIcon getIcon(int id, bool singleState = false);

    // The file-type icon of an import format id; an empty icon for formats
    // without one.
    static QIcon formatIcon(int formatId);

    QIcon icon(QFileIconProvider::IconType type) const override;
    // Folders: the root as the computer, the default data folder (any letter
    // case) as icon 23, the download folder as icon 54; files: the icon of
    // their detected import format, else the platform's icon.
    QIcon icon(const QFileInfo& info) const override;
};
