// The UCI-ID: the eleven-digit licence number of the international cycling
// federation, its pattern, the line-edit validator and the licence check.
// Also a small file copy used when the database file is backed up or replaced.
#pragma once

#include <QRegExp>
#include <QRegExpValidator>
#include <QString>

// Exactly eleven digits. Every UCI-ID test of the program goes through it;
// GUI thread only (a match records its length in the pattern).
extern QRegExp uciIdPattern;

class UciId
{
public:
    UciId() = default;

    // Stores the text simplified and without any blank, so digits typed in
    // groups become a valid UCI-ID.
    void setText(const QString& text);
    // Stores the text unchanged (as read from the database).
    UciId& operator=(const QString& text);
    bool isValid() const;

    QString text;
};

class UCIValidator : public QRegExpValidator
{
public:
    explicit UCIValidator(QObject* parent);

    // Acceptable for eleven digits, Intermediate when the input starts with a
    // digit, else Invalid. A widget parent shows its text red unless the
    // input is acceptable.
    QValidator::State validate(QString& input, int& pos) const override;

    // The nation of an old licence number ("GER12345678"), else empty.
    static QString nationOfLicence(const QString& licence);

    // Whether the athlete carries a valid UCI-ID; unless silent, a missing
    // one is reported to the user. Takes any athlete record with a `uciId`
    // and a displayName().
    template <class AthleteRecord>
    static bool checkAthlete(const AthleteRecord& athlete, bool silent)
    {
        const bool valid = athlete.uciId.isValid();
        if (!valid && !silent)
            warnMissingUciId(athlete.displayName());
        return valid;
    }

    // The warning of checkAthlete for the athlete of this display name.
    static void warnMissingUciId(const QString& displayName);
};

// Copies source onto target, replacing an existing target. Copying a file
// onto itself succeeds without touching it. The target is replaced only once
// the copy is complete, so a failed copy leaves it as it was; error (when
// given) then receives the failing file operation's error text.
bool copyFile(const QString& source, const QString& target, QString* error = nullptr);
