// The base of the office's document creators: a document creator on the
// competition database and the rules database (neither owned), with the page
// header built from the competition and the default export file name
// "<document title>_<competition>_<year>". A document that has nothing to
// show says why as the document itself (noStartersHtml()), never as an
// empty page; one whose data the file would not give is refused (see
// DocCreator), never shown as one with nothing to show.
#pragma once

#include "doccreator.h"

class ACStartResultlist;
class Competition;
class MeldeListeDB;
class ReglementDB;
struct FileRead;

class JorvDocCreator : public DocCreator
{
    Q_OBJECT

public:
    JorvDocCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId);

    // The document title, the competition's name and its year unless the
    // name holds it already, made into one safe file-name component with
    // runs of "_" collapsed; without the competition the title alone. A
    // competition the file would not give refuses the output.
    QString defaultFileName() override;

    // Builds the page header from the competition of the stored id; without
    // that competition the header stays as it is (refused when the file
    // would not give it).
    void createHeader();

protected:
    // The body becomes the HTML in a default font of 10 points, under the
    // page header of the competition.
    void setBody(const QString& html);
    // Whether a start list is saved: some score sheet has a start number.
    // A start list the file would not give refuses the document.
    bool startListSaved();
    // Why a document of the start list's starters has nothing to show, as
    // the document's one heading: no start list saved yet, or no starter
    // of the start list in the choice.
    QString noStartersHtml();
    // The competition of the stored id; false when the file holds none, or
    // when it would not give it: the document is refused then.
    bool readCompetition(Competition& competition);
    // Whether the list was read whole; else the document is refused with
    // the list's reason.
    bool listRead(const ACStartResultlist& list);
    // Whether the file gave the read whole; else the document is refused
    // with the read's reason.
    bool wasRead(const FileRead& read);
    // The heading when none of the chosen starters is judged finally.
    static QString nothingFinalHtml();

    MeldeListeDB* db;
    ReglementDB* reglement;
};
