// A small rules database built from code, in the table layouts the rules
// database reads, and a recorder of the statements a database runs.
#pragma once

#include <QString>
#include <QStringList>

class JorvDB;

// Writes a new rules file at path with the given Descriptor version and the
// tables Disziplinen, Figures, Standdrehungen, einzeln, Folgeuebungen,
// taktisch, uebungen and Altersklassen filled with a few rows. Returns path,
// or an empty text when the file could not be written.
QString createRulesFile(const QString& path, const QString& version = QStringLiteral("15.03.2022"));

// Runs the statements on the file through a plain database object (so the
// write lock of the rules does not apply); false at the first failure.
bool execOnFile(const QString& path, const QStringList& statements);

// Teams of four (discipline 4) with exercises of their own, 4001a and 4002a,
// added to the rules file at path; false when the file refused them.
bool addTeamsOfFour(const QString& path);

