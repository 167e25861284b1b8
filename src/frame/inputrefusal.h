// What the office's typed inputs (the date field, the decimal box, the print
// preview's zoom box) share in showing a text they refuse and keep to
// correct: the red frame drawn over the field, the refusal said in a tip
// beside it and again as its tool tip, the warning of Return or of the check
// before a save through askUser(), the focus a window shown again gives
// back without selecting what was typed, and whether a field can be shown to
// be corrected at all: a field that cannot (hidden itself, on a hidden row or
// page, switched off) gives up its text instead of holding a save or the
// closing of its dialog up.
#pragma once

#include <QFocusEvent>
#include <QString>
#include <Qt>

#include <functional>

class QEvent;
class QWidget;

// Draws the red frame of a refused input over the widget; from its paint
// event, after the widget has drawn itself.
void paintRefusalFrame(QWidget* widget);

// Says the refusal (rich text) at once in a tip below the field, one that
// takes neither keys nor clicks.
void showRefusalTip(QWidget* field, const QString& refusal);

// Answers a tool-tip event of the field with the refusal it shows (shown()
// gives it, empty while it shows none); false for any other event and while
// the field shows no refusal: the field then handles the event as before.
bool showRefusalToolTip(QWidget* field, QEvent* event, const std::function<QString()>& shown);

// Warns about the field's text through askUser(), titled as the field's
// window, or with fallbackTitle where the window has no title.
void warnAboutInput(QWidget* field, const QString& text, const QString& fallbackTitle = QString());

// Whether the field can be shown to the user to correct what it holds: it is
// switched on, and every widget between it and its dialog is shown or is a
// page that the dialog can bring to the front (a page of a stacked widget,
// or of a tab widget whose tab is shown and switched on). The dialog is the
// field's window or the widget a sub-window of a workspace holds; whether
// the dialog itself is shown, minimized or switched off does not count.
bool canShowField(const QWidget* field);

// Brings every page that holds the field to the front and scrolls the field
// into view.
void bringFieldIntoView(QWidget* field);

// A field's name as its label gives it ("Geboren:"), without blanks and a
// colon at its end.
QString fieldNameOf(const QString& label);

// A focus-in as the field takes it, to hand on to its base class: a dialog
// shown again tells its focus widget of the focus as if by Tab, before its
// window has the focus; that focus-in is no Tab into the field and must not
// select the text typed for the next key to replace, so it is handed on as
// one of Qt::OtherFocusReason. Every other focus-in is handed on as it is.
class TakenFocusIn
{
public:
    TakenFocusIn(const QWidget* field, QFocusEvent* event);
    TakenFocusIn(const TakenFocusIn&) = delete;
    TakenFocusIn& operator=(const TakenFocusIn&) = delete;

    Qt::FocusReason reason() const;
    // The event to hand on: the one given or its stand-in.
    QFocusEvent* event() { return m_event; }

private:
    QFocusEvent m_standIn;
    QFocusEvent* m_event;
};
