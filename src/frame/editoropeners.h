// How the lists open the editors of persons, clubs and score sheets.
//
// The real editors live in a library above the frame, so the lists call them
// through three replaceable functions here. The program installs the real
// editors' open functions at start; until then (and in the frame's own
// tests) a stand-in editor opens: an empty window that knows which record it
// was opened for. Every opener, real or stand-in, opens an editor once per
// record: for an id other than 0 without copy it raises the editor already
// open for that id instead of opening a second one (JorvDialog::findDialog,
// then bringToFront); otherwise it makes and shows a new, non-modal editor.
#pragma once

#include "jorvdialog.h"

#include <functional>

class AddressDB;
class MeldeListeDB;
class ReglementDB;

// A person: clubId is the club of a new person (below 1 the editor takes the
// property store's default club).
using PersonEditorOpener
    = std::function<JorvDialog*(AddressDB* db, ReglementDB* reglement, int id, bool copy, int clubId)>;
using ClubEditorOpener = std::function<JorvDialog*(AddressDB* db, ReglementDB* reglement, int id, bool copy)>;
// A score sheet; handwertung opens the editor in manual-scoring mode.
using SheetEditorOpener = std::function<JorvDialog*(MeldeListeDB* db, ReglementDB* reglement, int sheetId,
                                                    bool copy, bool handwertung)>;

JorvDialog* openPersonEditor(AddressDB* db, ReglementDB* reglement, int id, bool copy, int clubId);
JorvDialog* openClubEditor(AddressDB* db, ReglementDB* reglement, int id, bool copy);
JorvDialog* openSheetEditor(MeldeListeDB* db, ReglementDB* reglement, int sheetId, bool copy, bool handwertung);

// Each replaces its opener and returns the one installed before; an empty
// function restores the stand-in.
PersonEditorOpener setPersonEditorOpener(PersonEditorOpener opener);
ClubEditorOpener setClubEditorOpener(ClubEditorOpener opener);
SheetEditorOpener setSheetEditorOpener(SheetEditorOpener opener);

// The stand-in editors: empty windows that answer the id of their record
// (0 for a new record or a copy) and keep what they were opened with.
class EditorStandIn : public JorvDialog
{
    Q_OBJECT

public:
    int id() override;

    int recordId = 0;
    bool copy = false;

protected:
    EditorStandIn(AddressDB* database, ReglementDB* reglement, int id, bool copy, const QString& title);

    // The open stand-in of this class for the record, raised; null when a
    // new one is to be made.
    static JorvDialog* raiseOpen(const char* className, int id, bool copy);
};

class PersonEditorStandIn : public EditorStandIn
{
    Q_OBJECT

public:
    static PersonEditorStandIn* open(AddressDB* db, ReglementDB* reglement, int id, bool copy, int clubId);

    // The club of a new person: the one given, or the default club (none
    // when the file would not tell it).
    int clubId = 0;

private:
    PersonEditorStandIn(AddressDB* db, ReglementDB* reglement, int id, bool copy, int clubId);
};

class ClubEditorStandIn : public EditorStandIn
{
    Q_OBJECT

public:
    static ClubEditorStandIn* open(AddressDB* db, ReglementDB* reglement, int id, bool copy);

private:
    ClubEditorStandIn(AddressDB* db, ReglementDB* reglement, int id, bool copy);
};

class SheetEditorStandIn : public EditorStandIn
{
    Q_OBJECT

public:
    static SheetEditorStandIn* open(MeldeListeDB* db, ReglementDB* reglement, int sheetId, bool copy,
                                    bool handwertung);

    bool handwertung = false;

private:
    SheetEditorStandIn(MeldeListeDB* db, ReglementDB* reglement, int sheetId, bool copy, bool handwertung);
};
