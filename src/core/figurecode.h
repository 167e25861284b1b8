// Exercise (figure) codes: one validated code, and the 30 code places of a
// score sheet with their check sum.
//
// The codes live beside the rules database because the rules queries hand
// them out; the score-sheet records of the competition data build on them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// One exercise code: either empty or a valid code such as 1001a or 2105ca.
class FigureCode
{
public:
    FigureCode() = default;
    explicit FigureCode(const QString& text);

    // Takes the text when it is a valid code, otherwise becomes empty.
    FigureCode& operator=(const QString& text);

    static bool isValidCode(const QString& text);

    bool isSet() const { return !code.isEmpty(); }
    int discipline() const;
    int number() const;
    QString text() const { return code; }

    bool operator==(const QString& text) const { return code == text; }
    bool operator==(const FigureCode& other) const { return code == other.code; }
    bool operator!=(const FigureCode& other) const { return code != other.code; }

private:
    QString code;
};

int disziOfFigureCode(const FigureCode& code);

// Adds one exercise code (its bytes, as a score sheet stores them) to the
// check sum of a score sheet's codes and returns the new sum. The sum starts
// at 0 and takes the codes in place order; an empty code leaves it as it is.
quint32 addToCheckSum(quint32 sum, const QByteArray& code);

// The 30 code places of one score sheet; every set code belongs to the
// list's discipline.
class FigureCodeList
{
public:
    enum { Places = 30 };

    FigureCodeList();

    void clear();
    const FigureCode& at(int index) const;
    bool setAt(int index, const FigureCode& code);
    bool setAt(int index, const QString& text);
    bool fitsDiscipline(const FigureCode& code) const;
    bool hasNoDiscipline() const { return discipline == 0; }
    int updateDiscipline();
    bool operator==(const FigureCodeList& other) const;
    quint32 checkSum() const;
    bool sameCheckSum(const FigureCodeList& other) const;
    // The number of places at which both lists hold the same code.
    int sharedInPlace(const FigureCodeList& other) const;

    QVector<FigureCode> codes;
    int discipline = 0;
};
