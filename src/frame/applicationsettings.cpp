// Appearance and per-user settings of the main-window base: tool tips, name
// format, decimal separator, widget style, global font, palette, window size
// and the virtual-store switch.
#include "applicationwindow.h"

#include "settingsread.h"
#include "tooltipeater.h"

#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "core/usermessages.h"

#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QFontDialog>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleFactory>

namespace {

// These two keys live in the user's QSettings, while tool tips, name format, separator and style
// are kept through JorvProps.
const char globalFontKey[] = "GlobalFont";
const char virtualStoreKey[] = "EMULATE_VIRTUAL_STORE";

int idOf(const QAction* action)
{
    return action ? action->data().toInt() : 0;
}

// Ticks the entry with the given id; an unknown id leaves the group as it is. setChecked() emits
// toggled but not triggered, so the handlers connected to the group's triggered signal do not
// write the setting back.
void checkEntry(QActionGroup* group, int id)
{
    const QList<QAction*> actions = group->actions();
    for (QAction* action : actions) {
        if (idOf(action) == id)
            action->setChecked(true);
    }
}

} // namespace

// The size comes last because the size hint depends on the captions, the style and the font set
// before it.
void ApplicationWindow::restoreSettings()
{
    languageChanged();
    applyStoredSettings();
    const QFont font = QSettings().value(QLatin1String(globalFontKey)).value<QFont>();
    // Without a stored font the value is a default-constructed QFont, which equals QFont() and
    // leaves the application font alone.
    if (font != QFont())
        QApplication::setFont(font);
    sizeToScreen();
}

void ApplicationWindow::applyStoredSettings()
{
    bool tooltips = true;
    bool lastNameFirst = false;
    char separator = ',';
    QString style;
    // Reads all four values into locals within one read, so a read that fails midway changes
    // neither menus nor style.
    const auto steps = [&] {
        tooltips = JorvProps::getInt("TOOLTIP", 1) != 0;
        lastNameFirst = JorvProps::getNameFormat();
        separator = JorvProps::getDezimalSeparation();
        style = JorvProps::getString("STYLE");
        return true;
    };
    JorvDB* db = JorvProps::database();
    const FileRead read = readWith(db, steps);
    if (!read.read()) {
        // The menus keep what they show; the stored settings follow once
        // the file is free.
        qWarning("ApplicationWindow: the stored settings were not read: %s", qPrintable(read.reason));
        // Only a file held elsewhere is tried again, and then with all four values; after other
        // failures the defaults are not applied either.
        if (read.held())
            whenFreeAgain(db, this, [this] { applyStoredSettings(); });
        return;
    }
    // The tick emits toggled, which the constructor connected to the tool tip filter, so this line
    // also switches the filter.
    if (tooltips)
        tooltipAction->setChecked(true);
    qDebug("NameFormat=%d", int(lastNameFirst));
    checkEntry(nameFormatGroup, lastNameFirst ? 142 : 141);
    checkEntry(dezimalTrennerGroup, separator == '.' ? 147 : 146);
    // styleSelected() takes the style name from an action's text, so a temporary action carries
    // the stored name. An empty name changes nothing.
    QAction storedStyle(style, nullptr);
    styleSelected(&storedStyle);
}

// The size hint, limited to the available screen less 100 pixels in height.
void ApplicationWindow::sizeToScreen()
{
    const QScreen* shown = screen();
    const QRect available = shown ? shown->availableGeometry() : QRect();
    adjustSize();
    updateGeometry();
    const QSize hint = sizeHint();
    qDebug("height: hint=%d / %d   maxScreen=%d / %d", hint.height(), hint.width(), available.height(),
           available.width());
    // A hint of 1400 x 1200 on an available area of 1920 x 1080 gives 1400 x 980: the width fits,
    // the height is cut to 1080 - 100.
    resize(qMin(hint.width(), available.width()), qMin(hint.height(), available.height() - 100));
}

void ApplicationWindow::styleSelected(QAction* action)
{
    const QString name = action ? action->text() : QString();
    QStyle* style = name.isEmpty() ? nullptr : QStyleFactory::create(name);
    // The factory returns null for a name it does not know; then neither the stored name nor the
    // running style changes.
    if (!style)
        return;
    JorvProps::setString("STYLE", name);
    QApplication::setStyle(style);
}

void ApplicationWindow::chooseFont()
{
    QFontDialog dialog(font(), this);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    // Takes effect for this run whatever the answer to the question below; only a yes keeps it for
    // the next start.
    QApplication::setFont(chosen);
    if (askYesNo(windowTitle(), tr("Möchten Sie diese Einstellung in Zukunft immer verwenden?"),
                 QMessageBox::Question, true, this))
        QSettings().setValue(QLatin1String(globalFontKey), chosen);
}

void ApplicationWindow::setupColors()
{
    // Starts from the present palette, so roles not set below keep their brushes.
    QPalette colors = palette();
    const auto set = [&colors](QPalette::ColorRole role, const QColor& active, const QColor& disabled) {
        colors.setBrush(QPalette::Active, role, QBrush(active));
        // Inactive windows get the active brush too, so colours do not change when a window loses
        // the focus.
        colors.setBrush(QPalette::Inactive, role, QBrush(active));
        colors.setBrush(QPalette::Disabled, role, QBrush(disabled));
    };
    const QColor text(Qt::black);
    const QColor window(Qt::lightGray);
    // The middle between text and window colour: black 0 and light grey 192 give 96 in each
    // channel.
    const QColor disabledText((text.red() + window.red()) / 2, (text.green() + window.green()) / 2,
                              (text.blue() + window.blue()) / 2);
    set(QPalette::Window, window, window);
    set(QPalette::Base, Qt::white, Qt::white);
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        set(role, text, disabledText);
    set(QPalette::Button, Qt::lightGray, Qt::gray);
    set(QPalette::AlternateBase, Qt::white, Qt::red);
    set(QPalette::BrightText, Qt::blue, Qt::blue);
    set(QPalette::Light, Qt::white, Qt::lightGray);
    set(QPalette::Midlight, Qt::white, Qt::lightGray);
    set(QPalette::Dark, Qt::darkGray, Qt::darkGray);
    set(QPalette::Mid, Qt::gray, Qt::gray);
    set(QPalette::Shadow, Qt::black, Qt::black);
    set(QPalette::Highlight, QColor(0xff, 0x9e, 0x39), QColor(0xef, 0xa5, 0x10));
    set(QPalette::HighlightedText, Qt::black, Qt::black);
    QApplication::setPalette(colors);
}

void ApplicationWindow::nameFormatSelected(QAction* action)
{
    const int id = idOf(action);
    qDebug("nameFormatSelected: %d", id);
    // Entry 142 stores 1, last name first; any other id, also the 0 of a missing action, stores 0.
    JorvProps::setNameFormat(id == 142 ? 1 : 0);
}

void ApplicationWindow::dezimalTrennerSelected(QAction* action)
{
    JorvProps::setDezimalSeparation(idOf(action) == 147 ? '.' : ',');
}

// Takes one byte from the descriptor, unbuffered so that no further bytes are drawn along with it,
// and leaves the descriptor open for the next call. The windows are then closed the normal way, so
// closeEvent() can still refuse because of edited data.
void ApplicationWindow::signal_handler(int fd)
{
    QFile pipe;
    if (pipe.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        char byte = 0;
        pipe.read(&byte, 1);
    }
    QApplication::closeAllWindows();
}

void ApplicationWindow::toggleVirtualStore()
{
    if (!virtualStoreAction)
        return;
    QSettings settings;
    // The stored value decides the question and its answer, not the tick of the menu entry.
    bool on = settings.value(QLatin1String(virtualStoreKey), false).toBool();
    const QString question = on ? tr("Zur Zeit ist die Windows <b>Problemlösung</b> aktive.<br>Wollen Sie diese nun "
                                     "wieder <b>deaktivieren</b>?")
                                : tr("Unter Windows gibt es gelegentlich Probleme mit dem Dateizugriff.<br>Wollen Sie "
                                     "die Windows <b>Problemlösung aktivieren</b>?");
    const QString restart = tr("<br><br>Sie müssen das <b>Programm neu starten</b>, damit die Änderung aktiv wird.");
    if (askYesNo(windowTitle(), question + restart, QMessageBox::Information, true, this)) {
        on = !on;
        settings.setValue(QLatin1String(virtualStoreKey), on);
    }
    // Sets the tick to the stored state, also after a no, without emitting toggled.
    const QSignalBlocker blocker(virtualStoreAction);
    virtualStoreAction->setChecked(on);
}
