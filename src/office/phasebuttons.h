// The button column of a phase window, built row by row.
#pragma once

#include <QString>

class QObject;
class QPushButton;
class QVBoxLayout;
class QWidget;

// A vertical box with the margins 0, 10, 0, 10 on the column.
QVBoxLayout* phaseColumn(QWidget* column);
// A button of the column whose clicked() calls the receiver's member (a
// SLOT(); none: connected to nothing), followed by space pixels (0: none).
QPushButton* phaseButton(QVBoxLayout* layout, const QString& text, const QString& name, QObject* receiver,
                         const char* member, int space);
