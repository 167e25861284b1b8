// The installed languages: one folder per language beside the program (or in
// the working folder, see programfolder.h), named with the language code,
// holding the rules database, the flag and the translation files of that
// language.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QPixmap>
#include <QString>
#include <QTranslator>

class QSettings;

struct LanguageEntry
{
    QString name;           // display name
    QString folder;         // folder name = language code
    QString fbsLanguage;    // lower-case code of the fallback text language
    QPixmap flag;           // null when missing
    bool hasReglement = false;
    bool hasTranslation = false;
};

// One registry for the whole run, built on first use and never destroyed.
// GUI thread only.
class LanguageRegistry
{
public:
    static LanguageRegistry* instance();

    // The entry whose folder equals the code in capitals; the empty entry for
    // an empty code or no match.
    static const LanguageEntry* find(const QString& code);
    // The language of a three-letter nation code (any case).
    static const LanguageEntry* forNation(const QString& nation);
    static QList<LanguageEntry> languages(bool withReglementOnly);
    static const LanguageEntry* current();
    // Switches the language and its translators; an empty code takes the
    // stored choice: the one the open database's property store holds, else
    // the per-user setting. While another program holds the database the
    // language in force stays, and the stored choice is taken once the file
    // is free again. Returns the language in force afterwards; for an empty
    // code while no installed language is stored, an entry without folder
    // (with the stored fallback language): the language in force then stays
    // as it is, its translators too, and the caller asks the user.
    static const LanguageEntry* setLanguage(const QString& code, const QString& fbsLanguage);
    // The language of a start, before any database is open, so that every
    // box the start shows speaks it (Qt's own button texts included): the
    // choice of the per-user settings given, else the installed language of
    // the system's language, else German, the texts' own language, when
    // installed. Stores nothing. Returns the language in force afterwards.
    static const LanguageEntry* setStartLanguage(const QSettings& userSettings);

    QList<LanguageEntry> entries;
    LanguageEntry noLanguage;
    LanguageEntry currentEntry;
    QTranslator qtTranslator;
    QTranslator programTranslator;

private:
    LanguageRegistry();
    ~LanguageRegistry() = default;
    LanguageRegistry(const LanguageRegistry&) = delete;
    LanguageRegistry& operator=(const LanguageRegistry&) = delete;

    void scan();
    // Makes the entry the language in force and installs its translators
    // unless its folder and fallback language are those in force already.
    const LanguageEntry* install(const LanguageEntry& entry);

    // What setLanguage() answers while no installed language is stored.
    LanguageEntry notChosen;
    // The stored choice is read again once the database is free.
    QMetaObject::Connection readAgain;
};
