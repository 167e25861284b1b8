/*
 * Draws small labelled tiles at run time and hands them out as icons, preferring the desktop
 * theme's icon where the table names one. getIcon() looks up an id in iconTable and lets draw()
 * paint its tile; formatIcon() maps an import format to such an id or to a picture outside the
 * table. The icon() overload for a file builds on both: it gives certain folders their own icon,
 * asks detectImportFormat() about files and falls back on Qt's icon when formatIcon() has none.
 * Nothing is cached here, so a tile is painted anew on every request.
 */
#include "iconprovider.h"

#include "dateidialog.h"
#include "importformat.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>

namespace {

// A built-in picture: a rounded tile of the given colour with a short label.
// A width of 0 means no picture.
struct BuiltInImage
{
    short width;
    short height;
    QRgb colour;
    // Read as Latin-1 by draw(), which shrinks the font for a long text, so a few characters stay
    // most readable.
    const char* label;
};

struct IconTableEntry
{
    int id;
    // Null when the drawn picture is to be used whatever the theme offers.
    const char* themeName;
    BuiltInImage image;
    // Left as {}, its width is 0, which getIcon() takes as having no second picture.
    BuiltInImage offImage;
};

// Colours by role.
const QRgb edit = 0xff3465a4;
// The leading ff of a QRgb value is its alpha and makes the tile opaque; draw() derives the darker
// outline from the same value.
const QRgb format = 0xff5c3566;
const QRgb file = 0xff4e9a06;
const QRgb nav = 0xff204a87;
const QRgb print = 0xff555753;
const QRgb data = 0xffc4a000;
const QRgb role = 0xffce5c00;
const QRgb alert = 0xffa40000;
// Fills the second pictures, which repeat the label and size of the first and differ only in this
// colour.
const QRgb off = 0xff888a85;
const QRgb spare = 0xffbabdb6;

// Rows are found by their id, not by their position. More rows than IconCount do not compile;
// missing ones are filled with zeros, and since their id is then 0, a search stops at the real row
// 0 before it reaches them. An id without a row of its own thus gives a null icon.
const IconTableEntry iconTable[IconCount] = {
    { 0, "edit-cut", { 32, 32, edit, "Cut" }, {} },
    { 1, "edit-copy", { 32, 32, edit, "Cp" }, {} },
    { 2, "edit-paste", { 32, 32, edit, "Pst" }, {} },
    { 3, "edit-undo", { 32, 32, edit, "<-" }, {} },
    { 4, "edit-redo", { 32, 32, edit, "->" }, {} },
    { 5, "edit-delete", { 32, 32, alert, "Del" }, {} },
    { 6, "edit-clear", { 32, 32, edit, "Clr" }, {} },
    { 7, "edit-find", { 32, 32, edit, "?" }, {} },
    { 8, nullptr, { 32, 32, edit, "Ed" }, { 32, 32, off, "Ed" } },
    { 9, nullptr, { 32, 32, spare, "9" }, {} },
    { 10, "format-text-bold", { 32, 32, format, "B" }, {} },
    { 11, "format-text-italic", { 32, 32, format, "I" }, {} },
    { 12, "format-text-underline", { 32, 32, format, "U" }, {} },
    { 13, "format-text-strikethrough", { 32, 32, format, "S" }, {} },
    { 14, "format-justify-left", { 32, 32, format, "|=" }, {} },
    { 15, "format-justify-center", { 32, 32, format, "=" }, {} },
    { 16, "format-justify-right", { 32, 32, format, "=|" }, {} },
    { 17, nullptr, { 21, 17, format, "*" }, {} },
    { 18, nullptr, { 21, 17, format, "1." }, {} },
    { 19, "document-open", { 32, 32, file, "Opn" }, {} },
    { 20, "document-new", { 32, 32, file, "New" }, {} },
    { 21, "window-close", { 32, 32, alert, "X" }, {} },
    { 22, nullptr, { 32, 32, file, "Exp" }, {} },
    { 23, nullptr, { 32, 32, file, "Imp" }, {} },
    { 24, nullptr, { 64, 64, file, "Exp" }, {} },
    { 25, "document-save", { 22, 22, file, "Sv" }, {} },
    { 26, "document-print", { 35, 34, print, "Prn" }, {} },
    { 27, "document-print-preview", { 34, 34, print, "Pre" }, {} },
    { 28, "system-help", { 34, 34, nav, "?" }, {} },
    { 29, "go-home", { 16, 16, nav, "H" }, {} },
    { 30, nullptr, { 33, 34, file, "OK" }, {} },
    { 31, nullptr, { 32, 32, edit, "+R" }, {} },
    { 32, nullptr, { 32, 32, edit, "-R" }, {} },
    { 33, nullptr, { 64, 64, spare, "33" }, { 64, 64, off, "33" } },
    { 34, "media-playback-start", { 32, 32, nav, ">" }, {} },
    { 35, "go-down", { 32, 31, nav, "v" }, {} },
    { 36, "go-up", { 32, 31, nav, "^" }, {} },
    { 37, "go-next", { 32, 32, nav, ">" }, {} },
    { 38, "go-previous", { 32, 32, nav, "<" }, {} },
    { 39, "zoom-in", { 32, 32, print, "+" }, {} },
    { 40, "zoom-out", { 32, 32, print, "-" }, {} },
    { 41, nullptr, { 32, 32, print, "[P]" }, {} },
    { 42, nullptr, { 32, 32, print, "[W]" }, {} },
    { 43, "view-fullscreen", { 32, 32, print, "[ ]" }, {} },
    { 44, "input-keyboard", { 128, 128, spare, "Kbd" }, {} },
    { 45, "input-tablet", { 128, 128, spare, "Tab" }, {} },
    { 46, nullptr, { 48, 48, data, "Cfg" }, {} },
    { 47, nullptr, { 129, 92, file, "BDR" }, {} },
    { 48, "x-office-document", { 53, 52, file, "Doc" }, {} },
    { 49, "x-office-spreadsheet", { 128, 128, file, "Xls" }, {} },
    { 50, nullptr, { 64, 64, nav, "@" }, {} },
    { 51, nullptr, { 32, 32, alert, "PDF" }, {} },
    { 52, "video-x-generic", { 32, 32, nav, "Vid" }, {} },
    { 53, "image-x-generic", { 32, 32, nav, "Img" }, {} },
    { 54, "applications-internet", { 32, 32, nav, "www" }, {} },
    { 55, "folder", { 32, 32, data, "Dir" }, {} },
    { 56, nullptr, { 48, 48, data, "Snd" }, { 48, 48, off, "Snd" } },
    { 57, nullptr, { 48, 48, data, "Tm" }, {} },
    { 58, nullptr, { 34, 34, spare, "58" }, {} },
    { 59, nullptr, { 57, 55, data, "Fee" }, {} },
    { 60, nullptr, { 48, 48, spare, "60" }, { 48, 48, off, "60" } },
    { 61, nullptr, { 32, 32, spare, "61" }, { 32, 32, off, "61" } },
    { 62, nullptr, { 48, 48, data, "Pf" }, {} },
    { 63, nullptr, { 32, 32, spare, "63" }, {} },
    { 64, nullptr, { 32, 32, role, "Att" }, {} },
    { 65, nullptr, { 32, 32, spare, "65" }, {} },
    { 66, nullptr, { 32, 32, alert, "F" }, {} },
    { 67, nullptr, { 29, 32, nav, "M" }, {} },
    { 68, nullptr, { 64, 64, role, "1Rd" }, {} },
    { 69, nullptr, { 64, 64, role, "2Rd" }, {} },
    { 70, nullptr, { 64, 63, data, "Best" }, {} },
    { 71, nullptr, { 64, 64, data, "Rec" }, {} },
    { 72, nullptr, { 48, 48, spare, "72" }, {} },
    { 73, nullptr, { 48, 48, spare, "73" }, { 48, 48, off, "73" } },
    { 74, nullptr, { 32, 32, file, "Qt" }, {} },
    { 75, nullptr, { 38, 38, data, "Rgl" }, {} },
    { 76, nullptr, { 78, 86, role, "Club" }, {} },
    { 77, nullptr, { 64, 64, role, "Pers" }, {} },
    { 78, nullptr, { 32, 32, role, "A" }, {} },
    { 79, nullptr, { 51, 32, role, "K" }, {} },
    { 80, nullptr, { 32, 28, role, "V" }, {} },
    { 81, nullptr, { 96, 96, data, "WB" }, {} },
    { 82, nullptr, { 64, 64, file, "Team" }, {} },
    { 83, nullptr, { 19, 32, edit, "<>" }, {} },
    { 84, nullptr, { 64, 44, data, "UCI" }, {} },
    { 85, nullptr, { 32, 32, spare, "85" }, { 32, 32, off, "85" } },
    { 86, nullptr, { 48, 48, spare, "86" }, {} },
    { 87, nullptr, { 48, 48, file, "CSV" }, {} },
    { 88, nullptr, { 48, 48, file, "Trn" }, {} },
    { 89, nullptr, { 48, 48, nav, "RI" }, {} },
    { 90, nullptr, { 48, 48, file, "Kavo" }, {} },
    { 91, nullptr, { 48, 48, file, "Tosk" }, {} },
};

// The two file-type pictures outside the table.
const BuiltInImage databaseImage = { 32, 32, data, "LDB" };
const BuiltInImage workbookImage = { 56, 70, file, "HKG" };

// A tile of 32 by 32 gets corners of radius 32 / 6, about 5.3, and a label that starts at 16
// pixels. One of 129 by 92 takes the smaller side, 92, for a radius of about 15.3 and starts at 46
// pixels.
QPixmap draw(const BuiltInImage& image)
{
    QImage picture(image.width, image.height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, which would show in the corners outside the rounded tile.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QColor::fromRgba(image.colour);
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    const qreal radius = qMin(image.width, image.height) / 6.0;
    // The inset of half a pixel centres the thin outline on the pixels: at width 32 it runs from
    // 0.5 to 31.5 and is not cut off at the edge.
    painter.drawRoundedRect(QRectF(0.5, 0.5, image.width - 1.0, image.height - 1.0), radius, radius);
    QFont font;
    font.setBold(true);
    int pixels = qMax(6, image.height / 2);
    font.setPixelSize(pixels);
    const QString label = QString::fromLatin1(image.label);
    // Leaves 4 pixels of the width free, so a tile 32 wide has 28 for its label. The size goes
    // down one pixel at a time and stops at 6, even if the label is still wider.
    while (pixels > 6 && QFontMetrics(font).horizontalAdvance(label) > image.width - 4)
        font.setPixelSize(--pixels);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, image.width, image.height), Qt::AlignCenter, label);
    // Painting has to be finished before the image is converted.
    painter.end();
    return QPixmap::fromImage(picture);
}

} // namespace

// With singleState the caller gets just the main picture, even for a row that has two. Otherwise a
// row with an off picture gives an icon that changes with the checked state of its button or
// action.
QIcon IconProvider::getIcon(int id, bool singleState)
{
    const IconTableEntry* row = nullptr;
    for (const IconTableEntry& entry : iconTable) {
        if (entry.id == id) {
            row = &entry;
            break;
        }
    }
    if (!row)
        return QIcon();
    QIcon icon;
    if (singleState || row->offImage.width == 0) {
        icon = QIcon(draw(row->image));
    } else {
        icon.addPixmap(draw(row->image), QIcon::Normal, QIcon::On);
        icon.addPixmap(draw(row->offImage), QIcon::Normal, QIcon::Off);
    }
    // The drawn icon is the fallback for a theme that lacks the name. A theme icon replaces both
    // states, which is why the rows with an off picture name no theme icon; a new row of that kind
    // should keep to this.
    if (row->themeName)
        return QIcon::fromTheme(QLatin1String(row->themeName), icon);
    return icon;
}

// Several formats may share one icon, as the three Kavo ones do. The null icon for any other
// format is a signal: icon() relies on it to fall back on Qt's own.
QIcon IconProvider::formatIcon(int formatId)
{
    switch (formatId) {
    case ImportKurasXml:
        return getIcon(IconFederation);
    case ImportKavoXml:
    case ImportKavoXqz:
    case ImportKavo:
        return getIcon(IconKavo);
    case ImportPdf:
        return getIcon(IconPdf);
    case ImportJudgementCsv:
        return getIcon(IconCsvExport);
    case ImportDatabase:
        return QIcon(draw(databaseImage));
    case ImportWorkbook:
        return QIcon(draw(workbookImage));
    case ImportTeamXml:
        return getIcon(IconTeamEntry);
    case ImportTrainingCsv:
        return getIcon(IconTrainingTimes);
    case ImportToskCsv:
    case ImportToskXml:
        return getIcon(IconTosk);
    default:
        return QIcon();
    }
}

// Only forwards, but it is needed: the other overload alone would hide this one from callers that
// use an IconProvider directly.
QIcon IconProvider::icon(QFileIconProvider::IconType type) const
{
    return QFileIconProvider::icon(type);
}

QIcon IconProvider::icon(const QFileInfo& info) const
{
    if (info.isDir()) {
        const QString path = info.absoluteFilePath();
        // The order of the folder tests decides when paths coincide: the root comes first, and a
        // download folder that is also the default folder gets the import icon.
        if (path == QDir::rootPath())
            return QFileIconProvider::icon(QFileIconProvider::Computer);
        // The slash is added for the comparison, so defaultFolder() has to end in one to match.
        // Case is ignored here, unlike in the download folder's test below.
        if ((path + QLatin1Char('/')).compare(DateiDialog::defaultFolder(), Qt::CaseInsensitive) == 0)
            return getIcon(IconImport);
        if (path == QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
            return getIcon(IconInternet);
        return QFileIconProvider::icon(info);
    }
    // Anything that is no folder comes here, a path that does not exist included.
    const QIcon typeIcon = formatIcon(detectImportFormat(info));
    return typeIcon.isNull() ? QFileIconProvider::icon(info) : typeIcon;
}
