// What the tests of the entries administration stand on: the fixture's
// office database bound to the property store with its competition as the
// current one, a small rules database, and recorders of the editors opened
// through the lists' openers.
#pragma once

#include "core/reglementdb.h"
#include "officefixture.h"

#include "frame/editoropeners.h"

#include <QList>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

struct AdminBed
{
    AdminBed();
    ~AdminBed();
    AdminBed(const AdminBed&) = delete;
    AdminBed& operator=(const AdminBed&) = delete;

    // A single rider's sheet of the club "RV Halle", discipline 1.
    int sheet(const QString& name);
    // The state of the sheet's latest judgements in the competition (7: none).
    int latestState(int sheetId);
    // The number of the sheet's stored judgements (rows) in every competition.
    int judgementCount(int sheetId);

    OfficeFixture office;
    ReglementDB rules;
    int club = 0;
    bool ok = false;
};

struct OpenedEditor
{
    QString kind; // "sheet", "person" or "club"
    int id;
    bool handwertung;
};

// Records the editors opened while it lives instead of opening them.
class EditorOpenRecorder
{
public:
    EditorOpenRecorder();
    ~EditorOpenRecorder();

    QList<OpenedEditor> opened;

private:
    SheetEditorOpener sheets;
    PersonEditorOpener persons;
    ClubEditorOpener clubs;
};

// The top-level row of the sheet; null when there is none.
QTreeWidgetItem* sheetRow(QTreeWidget* tree, int sheetId);
