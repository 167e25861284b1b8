// Typing into the office's input fields as a user does: under the system
// languages every number and date is tried with, in a window of a line
// edit, the field and a check box, through the ways a window is redrawn
// without the user leaving the field, and seeing the red frame a field
// draws around a text it refuses. Header only: it needs the widgets, which
// only the tests of the windows link.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QWidget>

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

// The ways a window is redrawn without the user leaving the field: hidden
// and shown, minimized and restored, another window in front.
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
