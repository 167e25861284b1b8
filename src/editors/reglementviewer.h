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
// The points range is typed into two decimal boxes (a comma and a point
// both the decimal mark, up to 99,99; an empty box is no bound). A search
// with a box holding text that is no number is refused: a warning through
// askUser() names the field, the focus goes there and the list stays.
//
// The viewer only reads: the rules database and the sheet stay unchanged,
// nothing else is asked and no signal is emitted. A failed query is logged
// and leaves the list as it was.
#pragma once

#include <QFrame>
#include <QPointer>

class ACCompetitorSheet;
class DisziplinArtSelector;
class JorvDecimalBox;
class QCheckBox;
class QLineEdit;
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
    JorvDecimalBox* pointsEdit(const char* objectName, const QString& fieldName);
    QLineEdit* textEdit();
    // The sheet's rules database in the score-sheet editor's form.
    ReglementDB* rules() const;

    ReglementDB* m_reglement = nullptr;
    ACCompetitorSheet* m_sheet = nullptr;
    QPointer<DisziplinArtSelector> m_selector;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_text = nullptr;
    JorvDecimalBox* m_minimum = nullptr;
    JorvDecimalBox* m_maximum = nullptr;
    QCheckBox* m_notOnSheet = nullptr;
    QCheckBox* m_groupNotOnSheet = nullptr;
    UebungViewer* m_tree = nullptr;
    ReglementBrowser* m_browser = nullptr;
};
