// Support of the option-page tests: a competition database bound to the
// property store, what the store holds and which keys were written, a small
// rules database with chosen age classes, and the cell plan of the
// discipline grid.
#pragma once

#include "officefixture.h"
#include "sqltrace.h"

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class JorvDecimalBox;
class QGridLayout;
class QLayout;
class QWidget;

// An empty competition database, bound to the property store while the
// object lives.
struct OptionsStore
{
    OfficeFixture office;

    // Opens a new database in the working folder and binds it.
    bool open(const QString& name = QStringLiteral("options.ldb"));
    ~OptionsStore();

    // Every key of the store with its stored text.
    QMap<QString, QString> stored();
    void store(const QMap<QString, QString>& values);

    // Starts recording the keys written from now on.
    void trace();
    // The keys written since trace(), in order, once per write.
    QStringList writtenKeys() const;

private:
    std::unique_ptr<SqlTrace> tracer;
};

// Types the text into the shown box of the key, as a user does, and checks
// that it ends as meant (decimaltyping.h): a value (meant, 0 or more) stored
// under the key in units of 1/scale, or the text kept and drawn as refused,
// the value and the stored text as before.
void typeIntoOptionBox(OptionsStore& store, JorvDecimalBox* box, const QString& key, int scale, const QString& typed,
                       double meant);

// A rules database whose age-class table holds exactly these rows, each
// "age class|name for men|discipline" ("0" for every discipline); the
// disciplines are those of the standard rules fixture. Empty on failure.
QString rulesWithAgeClasses(const QStringList& rows, const QStringList& extraStatements = QStringList());

// The grid position of a class of the discipline grid: the first row of the
// discipline's block plus the gender, the age class's column.
int blockRow(int diszi);
int akColumn(int ak);

// The widget at a position of a grid layout, or null.
QWidget* widgetAt(QLayout* grid, int row, int column);
