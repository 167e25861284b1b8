// The rules databases of the starters' own languages for one print job, so
// that each score sheet can show its exercise texts in its starter's
// language.
//
// A language's "Reglement.ldb" is opened read-only on its first use and
// stays open until the object ends with the job; every later sheet of that
// language shares it. A file that does not open is tried only once per job
// (the failed open reports itself once) and its sheets, like those of a
// language without rules, take the office's rules database.
#pragma once

#include <QString>

#include <map>
#include <memory>

class ACTeamAthletes;
class ReglementDB;
struct LanguageEntry;

class StarterRules
{
public:
    // office is the rules database of the program (not owned, may be null).
    explicit StarterRules(ReglementDB* office);
    ~StarterRules();
    StarterRules(const StarterRules&) = delete;
    StarterRules& operator=(const StarterRules&) = delete;

    // The rules of the language: its own when it has a rules file that
    // opens, otherwise the office's.
    ReglementDB* forLanguage(const LanguageEntry& language);
    // The rules of the regular athletes' print language.
    ReglementDB* forAthletes(ACTeamAthletes& athletes);

private:
    ReglementDB* office;
    // By language folder; null for a file that did not open.
    std::map<QString, std::unique_ptr<ReglementDB>> opened;
};
