/*
 * Finds the rules database for a sheet's language folder in a map that opens each folder's file
 * once, and falls back to the office's database.
 */
#include "starterrules.h"

#include "core/languageregistry.h"
#include "core/programfolder.h"
#include "core/reglementdb.h"
#include "model/acteam.h"

StarterRules::StarterRules(ReglementDB* office) : office(office) {}

StarterRules::~StarterRules() = default;

ReglementDB* StarterRules::forLanguage(const LanguageEntry& language)
{
    if (!language.hasReglement || language.folder.isEmpty())
        return office;
    auto known = opened.find(language.folder);
    if (known == opened.end()) {
        auto rules = std::make_unique<ReglementDB>();
        if (!rules->open(languagePath(language.folder + QStringLiteral("/Reglement.ldb")), true))
            rules.reset();
        // A failed open is stored as well, as null: the next lookup finds the folder and does not
        // try the file again.
        known = opened.emplace(language.folder, std::move(rules)).first;
    }
    return known->second ? known->second.get() : office;
}

ReglementDB* StarterRules::forAthletes(ACTeamAthletes& athletes)
{
    return forLanguage(athletes.preferredLanguage(0));
}
