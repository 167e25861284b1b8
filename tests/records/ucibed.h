// A competition for the tests of the special documents: the records bed
// with builders of persons and entries of any gender and age class, final
// judgements that leave the declared points as the result, and the creator
// with its export name, body and footer in view.
#pragma once

#include "recordsbed.h"
#include "records/ucidoccreator.h"

#include <QList>
#include <QString>

class UciCreator : public UciDocCreator
{
public:
    using UciDocCreator::UciDocCreator;

    void setExportName(const QString& name) { fileName = name; }
    QString html() const { return body.toHtml(); }
    QString text() const { return body.toPlainText(); }
    int pageOrientation() const { return orientation; }
    QString pageFooter() const { return footer; }
};

struct UciBed : RecordsBed
{
    // A person of the club (gender 1 or 2) born on 1 March of the year.
    int person(const QString& first, const QString& last, int club, int gender, int birthYear = 1994,
               const QString& uciId = QString(), const QString& nation = QStringLiteral("GER"));
    int entry(const QString& name, int club, int discipline, int gender, int ageClass, const QList<int>& athletes,
              int declared);
    // Started under the number and judged final by two juries without
    // deductions: the result is the declared points.
    int finalEntry(const QString& name, int club, int discipline, int gender, int ageClass,
                   const QList<int>& athletes, int declared);

    int nextNumber = 101;
};
