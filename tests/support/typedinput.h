// Typing into the office's input fields as a user does: under the system
// languages every number and date is tried with, in a window of a line
// edit, the field and a check box, through the ways a window is redrawn
// without the user leaving the field, and seeing the red frame a field
// draws around a text it refuses. Header only: it needs the widgets, which
// only the tests of the windows link.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QColor>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

// Sets the default locale, as the system language would, for as long as it
// lives; then the C locale.
struct SystemLanguage
{
    explicit SystemLanguage(const QString& name) { QLocale::setDefault(QLocale(name)); }
    ~SystemLanguage() { QLocale::setDefault(QLocale::c()); }
    SystemLanguage(const SystemLanguage&) = delete;
    SystemLanguage& operator=(const SystemLanguage&) = delete;
};

// The key of a word: Home, End, Right, Up, Down, PageUp, PageDown,
// Backspace, Delete, Escape, Return, Tab, Backtab, Space and F4 (which opens
// a combo box's list); Qt::Key_unknown for any other word.
inline Qt::Key namedKey(const QString& word)
{
    static const std::pair<const char*, Qt::Key> named[] = {
        {"Home", Qt::Key_Home},       {"End", Qt::Key_End},           {"Right", Qt::Key_Right},
        {"Up", Qt::Key_Up},           {"Backspace", Qt::Key_Backspace}, {"Delete", Qt::Key_Delete},
        {"Escape", Qt::Key_Escape},   {"Return", Qt::Key_Return},     {"Tab", Qt::Key_Tab},
        {"Backtab", Qt::Key_Backtab}, {"Down", Qt::Key_Down},         {"PageUp", Qt::Key_PageUp},
        {"PageDown", Qt::Key_PageDown}, {"F4", Qt::Key_F4},         {"Space", Qt::Key_Space},
    };
    const auto* found = std::find_if(std::begin(named), std::end(named),
                                     [&word](const auto& pair) { return word == QLatin1String(pair.first); });
    return found != std::end(named) ? found->second : Qt::Key_unknown;
}

// Presses the keys named, separated by blanks, on the field: the keys of
// namedKey() and SelectAll (Ctrl+A); any other word is typed as it stands.
inline void pressKeys(QWidget* field, const QString& keys)
{
    for (const QString& key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (key == QLatin1String("SelectAll")) {
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            continue;
        }
        const Qt::Key named = namedKey(key);
        if (named != Qt::Key_unknown)
            QTest::keyClick(field, named);
        else
            QTest::keyClicks(field, key);
    }
}

// The system languages every typed number is tried under: C, English and
// German.
inline QStringList systemLanguages()
{
    return {QStringLiteral("C"), QStringLiteral("en_US"), QStringLiteral("de_DE")};
}

// The clearly red pixels of the widget as drawn.
inline int redPixels(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() > 150 && colour.green() < 100 && colour.blue() < 100)
                ++red;
        }
    }
    return red;
}

// A window, titled as given, holding a line edit, the field (made with the
// arguments given and the window as parent) and a check box, in this order
// of the focus; showActive() shows it.
template <class Field>
struct FieldWindow
{
    template <class... Args>
    explicit FieldWindow(const QString& title, Args&&... args)
    {
        window.setWindowTitle(title);
        auto* layout = new QHBoxLayout(&window);
        before = new QLineEdit(&window);
        field = new Field(std::forward<Args>(args)..., &window);
        after = new QCheckBox(QStringLiteral("weiter"), &window);
        layout->addWidget(before);
        layout->addWidget(field);
        layout->addWidget(after);
    }

    // Shown and the active window, as a window the user works in.
    void showActive()
    {
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // The field's line edit.
    QLineEdit* text() const { return field->template findChild<QLineEdit*>(); }

    QWidget window;
    QLineEdit* before = nullptr;
    Field* field = nullptr;
    QCheckBox* after = nullptr;
};

// A click on the item of this text in the combo box's list, once the list
// is open; then the keyboard is back with the box's window, as for a user.
// False when the list does not open, holds no such item or stays open.
inline bool clickInList(QComboBox* combo, const QString& text)
{
    if (!QTest::qWaitFor([combo] { return combo->view()->isVisible(); }))
        return false;
    const int row = combo->findText(text);
    if (row < 0)
        return false;
    const QRect item = combo->view()->visualRect(combo->model()->index(row, 0));
    QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, item.center().y()));
    return QTest::qWaitFor([combo] {
        return !combo->view()->isVisible() && QGuiApplication::focusWindow() == combo->window()->windowHandle();
    });
}

// The ways a window is redrawn without the user leaving the field: hidden
// and shown (a dialog shown again tells its focus widget of the focus as if
// by Tab), minimized and restored, another window in front.
inline QStringList windowRedraws()
{
    return {QStringLiteral("hidden and shown"), QStringLiteral("minimized and restored"),
            QStringLiteral("another window in front")};
}

// Redraws the shown window (or sub-window) one of these ways, its window
// active again after it, as a window manager leaves it; false for a way it
// does not know or a window that did not minimize.
inline bool redrawWindow(QWidget* window, const QString& way)
{
    if (way == QLatin1String("hidden and shown")) {
        window->hide();
        window->show();
    } else if (way == QLatin1String("minimized and restored")) {
        window->setWindowState(Qt::WindowMinimized);
        const bool minimized = window->isMinimized();
        QApplication::setActiveWindow(nullptr);
        QCoreApplication::processEvents();
        window->setWindowState(Qt::WindowNoState);
        window->show();
        if (!minimized)
            return false;
    } else if (way == QLatin1String("another window in front")) {
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QCoreApplication::processEvents();
        other.hide();
    } else {
        return false;
    }
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(window);
    return true;
}

// The kinds of window a field is tried in: a top-level "window", a
// "dialog", a widget or a dialog in a sub-window of a main window's
// workspace ("sub-window", "dialog in a sub-window", as the office runs its
// dialogs), and a dialog in a sub-window whose "main window" is redrawn.
inline QStringList windowKinds()
{
    return {QStringLiteral("window"), QStringLiteral("dialog"), QStringLiteral("sub-window"),
            QStringLiteral("dialog in a sub-window"), QStringLiteral("main window")};
}

// Whether a field of a window of the kind that has the focus keeps it
// through the way the window is redrawn: a sub-window hidden moves the focus
// on, out of it, as a tab page switched away does.
inline bool windowKeepsFocus(const QString& kind, const QString& way)
{
    const bool sub = kind == QLatin1String("sub-window") || kind == QLatin1String("dialog in a sub-window");
    return !(sub && way == QLatin1String("hidden and shown"));
}

// A window of one of windowKinds(), titled as given, whose content holds
// the widgets tried; show() shows it and makes it the active window.
struct WindowOfKind
{
    WindowOfKind(const QString& kind, const QString& title)
    {
        if (kind == QLatin1String("window") || kind == QLatin1String("dialog")) {
            top.reset(kind == QLatin1String("dialog") ? new QDialog : new QWidget);
            content = redrawn = top.get();
        } else {
            auto* main = new QMainWindow;
            top.reset(main);
            auto* area = new QMdiArea(main);
            main->setCentralWidget(area);
            content = kind == QLatin1String("sub-window") ? new QWidget : new QDialog;
            QMdiSubWindow* sub = area->addSubWindow(content);
            sub->show();
            redrawn = kind == QLatin1String("main window") ? static_cast<QWidget*>(main) : sub;
        }
        top->setWindowTitle(title);
    }

    void show()
    {
        top->show();
        QApplication::setActiveWindow(top.get());
    }

    // Redraws the window of the kind the way named (redrawWindow()).
    bool redraw(const QString& way) { return redrawWindow(redrawn, way); }

    std::unique_ptr<QWidget> top;
    // What holds the widgets tried: the window, or the sub-window's widget.
    QWidget* content = nullptr;
    // The window the ways of windowRedraws() redraw.
    QWidget* redrawn = nullptr;
};

// The places where a field that holds typed text may stand when its dialog
// is saved or closed: "shown"; on a "page not shown" (of a tab widget) or a
// "stack page not shown", which the dialog brings to the front; "hidden"
// itself, on a "row hidden", a "tab hidden", a "tab switched off", a field
// "switched off" or a "row switched off", which nobody can see or reach;
// and in a "dialog hidden" itself, which does not hide its fields from the
// user once it shows again.
inline QStringList fieldPlaces()
{
    return {QStringLiteral("shown"),         QStringLiteral("page not shown"),
            QStringLiteral("stack page not shown"), QStringLiteral("hidden"),
            QStringLiteral("row hidden"),    QStringLiteral("tab hidden"),
            QStringLiteral("tab switched off"), QStringLiteral("switched off"),
            QStringLiteral("row switched off"), QStringLiteral("dialog hidden")};
}

// The column "place" (QString) of a table, one row per place of
// fieldPlaces(), named after it.
inline void addFieldPlaceRows()
{
    QTest::addColumn<QString>("place");
    for (const QString& place : fieldPlaces())
        QTest::newRow(qPrintable(place)) << place;
}

// Whether the user can be shown a field at that place of fieldPlaces().
inline bool placeCanBeShown(const QString& place)
{
    return place == QLatin1String("shown") || place.endsWith(QLatin1String("page not shown"))
           || place == QLatin1String("dialog hidden");
}

// A dialog titled "Optionen" whose tabs "Allgemein" (a first field) and
// "Faktoren" hold a stack whose second page holds a row with the second
// field; shown and active, the second field's page in front.
template <class Field>
struct PagedDialog
{
    PagedDialog()
    {
        window.setWindowTitle(QStringLiteral("Optionen"));
        auto* layout = new QHBoxLayout(&window);
        tabs = new QTabWidget(&window);
        layout->addWidget(tabs);
        first = new Field;
        tabs->addTab(first, QStringLiteral("Allgemein"));
        stack = new QStackedWidget;
        tabs->addTab(stack, QStringLiteral("Faktoren"));
        stack->addWidget(new QLineEdit);
        auto* page = new QWidget;
        auto* pageLayout = new QHBoxLayout(page);
        row = new QWidget(page);
        pageLayout->addWidget(row);
        auto* rowLayout = new QHBoxLayout(row);
        second = new Field(row);
        rowLayout->addWidget(second);
        stack->addWidget(page);
        tabs->setCurrentIndex(1);
        stack->setCurrentIndex(1);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Puts the second field at the place of fieldPlaces(); false for a
    // place it does not know.
    bool place(const QString& where)
    {
        if (where == QLatin1String("page not shown"))
            tabs->setCurrentIndex(0);
        else if (where == QLatin1String("stack page not shown"))
            stack->setCurrentIndex(0);
        else if (where == QLatin1String("hidden"))
            second->hide();
        else if (where == QLatin1String("row hidden"))
            row->hide();
        else if (where == QLatin1String("tab hidden"))
            tabs->setTabVisible(1, false);
        else if (where == QLatin1String("tab switched off"))
            tabs->setTabEnabled(1, false);
        else if (where == QLatin1String("switched off"))
            second->setEnabled(false);
        else if (where == QLatin1String("row switched off"))
            row->setEnabled(false);
        else if (where == QLatin1String("dialog hidden"))
            window.hide();
        else if (where != QLatin1String("shown"))
            return false;
        return true;
    }

    // Whether the second field's page and its stack's page are in front.
    bool secondInFront() const { return tabs->currentIndex() == 1 && stack->currentIndex() == 1; }

    QWidget window;
    QTabWidget* tabs = nullptr;
    QStackedWidget* stack = nullptr;
    QWidget* row = nullptr;
    Field* first = nullptr;
    Field* second = nullptr;
};
