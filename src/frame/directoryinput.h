// Folder fields. DirectoryInput is a line edit with a browse button that
// checks a typed folder when the field is left and stores its absolute path
// in the property store under the caller's key; a refused text (a file, a
// missing folder) is reported through askUser() and replaced by the last
// accepted one. A folder the store refuses (a path too long for it) is
// reported the same way but stays in the field, and the next way out of the
// field tries it again. Without a key the field stores nothing.
// DirPropDialog shows one labelled field per row of a table of property keys,
// each with its folder as the file holds it; while another program holds the
// file the fields wait, with a notice, until it is free (SettingsRead).
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

class QLineEdit;

class DirectoryInput : public QWidget
{
    Q_OBJECT

public:
    // propKey (Latin-1) may be null: a plain field that never stores.
    DirectoryInput(QWidget* parent, const QString& path, const char* propKey);

    // The absolute path of the typed folder when it exists and is a folder;
    // else empty, after a warning unless the text is empty.
    QString checkedPath();

    QString text() const;
    QLineEdit* lineEdit() const { return m_pathEdit; }
    // Shows the folder as the store holds it: no edit of the user's, it
    // stores nothing.
    void setStoredPath(const QString& path);

public slots:
    void BrowseDirs();
    void updateProps();
    void edited();

private:
    QLineEdit* m_pathEdit;
    QString m_propKey;
    QString m_lastText;
    bool m_edited = false;
};

// One row of a DirPropDialog; a table ends with the first row whose label or
// key is null.
struct DirProp
{
    const char* label;
    const char* propKey;
};

class DirPropDialog : public QDialog
{
    Q_OBJECT

public:
    DirPropDialog(QWidget* parent, const DirProp* rows, bool withOk);
};
