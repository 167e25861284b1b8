// An office database bound to the property store, with its competition made
// the current one and a small rules database, for the tests of the record
// sets and the record check.
#pragma once

#include "core/reglementdb.h"
#include "officefixture.h"

#include <QMap>
#include <QString>

struct RecordsBed
{
    OfficeFixture office;
    ReglementDB reglement;
    // The rules file that reglement reads.
    QString rulesFile;

    RecordsBed();
    ~RecordsBed();

    // Opens the databases; false on failure.
    bool open(const QString& name);
    // Every stored key beginning with "Record", with its text.
    QMap<QString, QString> stored() const;
};
