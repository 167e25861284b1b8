// The program's plain combo box, and the two functions with which every
// combo box whose items carry a stored code or id as item data is set and
// read by that data (so that the order of the items never matters).
//
// JorvComboBox has no predictive text and a minimum width that follows its
// longest item; the minimum width never shrinks.
#pragma once

#include <QComboBox>
#include <QStringList>
#include <QVariant>

class JorvComboBox : public QComboBox
{
public:
    // objectName is 8-bit text; null gives an empty name.
    explicit JorvComboBox(QWidget* parent = nullptr, const char* objectName = nullptr);
    JorvComboBox(bool editable, QWidget* parent, const char* objectName = nullptr);

    // Raises the minimum width to chars letters x of the widget's font plus
    // 18 pixels; never lowers it.
    void setMinimumChars(int chars);
    // Appends the items, then makes room for the longest of them.
    void addItems(const QStringList& items);
};

// Makes the first item whose data (under role) equals value the current
// item; false, and nothing changes, when no item has it.
bool selectComboData(QComboBox* combo, const QVariant& value, int role = Qt::UserRole);

// The data (under role) of the current item; an invalid variant when there
// is no current item.
QVariant comboData(const QComboBox* combo, int role = Qt::UserRole);
