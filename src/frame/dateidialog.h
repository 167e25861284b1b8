// The program's dialog for choosing the format and the name of a file to
// import or to export, and the two file-name services every export uses.
//
// The caller hands over a small table of formats (caption and import format
// id, ended by a row with a null caption) or none, which selects the built-in
// table of the dialog's direction. The user picks a format, types a name or
// browses for one (a non-native QFileDialog run through runDialog()). An
// accepted close checks the name first and stays open on a refusal: an empty
// name, an import file that is missing or unreadable, an export file the user
// does not want to replace or that cannot be replaced. A bare name that does
// not exist goes into the default folder; an export name gets the format's
// suffix. The dialog never deletes a file: it only confirms that an existing
// export target may be replaced, and the writer replaces it (atomically, so a
// failed export leaves the old file). Every message and question goes through
// askUser().
//
// correctFilename() turns a text into one safe file-name component (never a
// path): no folder separators of any platform, no leading dots.
#pragma once

#include "core/helpers.h"
#include "core/jorvdblist.h"

#include <QDialog>
#include <QString>

class JorvDBSelector;
class QLineEdit;
class QRadioButton;

// One row of a format table; a row with a null name ends the table.
struct DateiFormat
{
    const char* name;   // caption in the format selector (UTF-8)
    int formatId;       // ImportFormat id
};

class DateiDialog : public QDialog
{
    Q_OBJECT

public:
    // formats null: the built-in table of the direction. The row whose id is
    // currentFormat is selected, else the first. interactive (may be null) is
    // the caller's flag behind the "interactive" button, written on every
    // toggle.
    DateiDialog(QWidget* parent, bool import, const DateiFormat* formats, int currentFormat,
                bool* interactive);
    ~DateiDialog() override;

    // The folder offered in the side bar of the file browser; a non-empty
    // folder always ends in "/".
    void setPath(const QString& folder);
    // Sets the name; an import dialog also selects the detected format when
    // the table has a row for it.
    void setFilename(const QString& name);
    void setInteractive(bool on);
    // The selected format id; 0 when onlyIfAccepted and not accepted.
    int getFormat(bool onlyIfAccepted) const;
    const char* getFormatSuffix() const;
    // The checked name after an accepted close, else an empty text.
    QString getFilename() const;

    // A safe file-name component made from name: blanks simplified, umlauts
    // transliterated when the local 8-bit code page lacks them, "?", "`",
    // "´" and "~" removed, blanks, slashes, backslashes, colons, "*", '"',
    // "<", ">", "|" and apostrophes turned into "_", runs of "_" collapsed,
    // leading dots removed. With ask, a changed name is offered to the user
    // first; Abort gives an empty result.
    static QString correctFilename(const QString& name, bool ask);

    // The user's home folder followed by "/Kunstrad", created with its
    // parents when missing; the result ends in "/".
    static QString defaultFolder();

public slots:
    void done(int r) override;
    void BrowseFile();
    void toggleInteractiv(bool checked);

private:
    // The name to check: the typed name, put into the default folder when it
    // is a bare name that does not exist.
    QString placedName() const;
    void acceptExport(QString name);
    void acceptImport(QString name);
    void closeAccepted(const QString& name);
    void refuse(const QString& text, int icon, const QString& title);

    JorvDBSelector* m_selector = nullptr;
    PointerList<JorvDBString> m_formats;
    QLineEdit* m_nameEdit = nullptr;
    QString m_folder;
    bool m_import;
    bool* m_interactive;
    QRadioButton* m_interactiveButton = nullptr;
};
