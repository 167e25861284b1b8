// The search of the rules' exercises, in two forms:
//
// - the stand-alone rules search, a top-level window: discipline chooser,
//   number and text fields and the search button above the exercise list
//   and the rules text browser; pressing an exercise shows its explanation.
//   It opens listing the exercises of discipline 1.
// - the search inside the score-sheet editor: text field, exercise list,
//   points range and two filters that leave out what the score sheet already
//   holds (the exercise itself, or every letter variant of its number); the
//   discipline comes from the editor's own chooser. Exercises are dragged
//   from the list into the sheet's exercise table.
//
// The viewer only reads: the rules database and the sheet stay unchanged,
// nothing is asked and no signal is emitted. A failed query is logged and
// leaves the list as it was.
#pragma once

#include <QFrame>
#include <QPointer>

class ACCompetitorSheet;
class DisziplinArtSelector;
class QCheckBox;
class QLineEdit;
class QValidator;
class ReglementBrowser;
class ReglementDB;
class UebungViewer;

class ReglementViewer : public QFrame
{
    Q_OBJECT
public:
    // The stand-alone rules search over reglement.
    ReglementViewer(QWidget* parent, ReglementDB* reglement);
    // The search of a score-sheet editor: the sheet's rules database, the
    // editor's discipline chooser (null: none, no discipline).
    ReglementViewer(QWidget* parent, ACCompetitorSheet* sheet, QObject* disziSelector);

    // The check of every points field: up to two digits, a comma or point,
    // up to two decimals. One object for the whole run.
    static QValidator* pointsValidator();

    UebungViewer* uebungViewer() const { return m_tree; }
    // Null in the form inside the score-sheet editor.
    ReglementBrowser* browser() const { return m_browser; }

public slots:
    void suchen();
    // Shows the exercise's explanation in the browser (stand-alone form).
    void erleuterung(QString uebung);

private:
    // The minimum field, "< Punkte <", the maximum field.
    QWidget* pointsRangeWidget();
    QLineEdit* pointsEdit(const char* objectName);
    QLineEdit* textEdit();
    // The sheet's rules database in the score-sheet editor's form.
    ReglementDB* rules() const;

    ReglementDB* m_reglement = nullptr;
    ACCompetitorSheet* m_sheet = nullptr;
    QPointer<DisziplinArtSelector> m_selector;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_text = nullptr;
    QLineEdit* m_minimum = nullptr;
    QLineEdit* m_maximum = nullptr;
    QCheckBox* m_notOnSheet = nullptr;
    QCheckBox* m_groupNotOnSheet = nullptr;
    UebungViewer* m_tree = nullptr;
    ReglementBrowser* m_browser = nullptr;
};
