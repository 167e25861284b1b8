/*
 * Resolves a Site in two steps: an override set at run time wins, else the constant table of
 * installed addresses answers. Both are read on each call, so a change by setSiteAddress() shows
 * from the next siteAddress() on, while a text fetched earlier keeps the old address.
 */
#include "core/siteaddresses.h"

#include <QHash>

namespace {

struct SiteEntry
{
    Site site;
    const char* address;
};

// The installed addresses.
const SiteEntry installedSites[] = {
    {Site::UciHomepage, "http://results.kunstrad.example.org/uci_records.html"},
    {Site::BestListHomepage, "http://bestlist.kunstrad.example.org"},
    {Site::BestListUpdate, "http://bestlist.kunstrad.example.org/WJB_Velto.php"},
    {Site::ResultsPlatform, "http://results.kunstrad.example.org"},
    {Site::ResultsPlatformName, "results.kunstrad.example.org"},
    {Site::SuiHomepage, "https://www.swiss-cycling.example.org/de/Wettkaempfe/Kunstrad/Rekorde"},
    {Site::AutHomepage, "https://www.kunstrad-austria.example.org/index.php/rekorde"},
    {Site::AutUpdate, "https://www.kunstrad-austria.example.org/nationale_rekorde"},
    {Site::AsiaHomepage, "http://www.asian-cycling.example.org/eng/record.html#ar"},
    {Site::CalendarQuery, "http://www.trelvan.example/kalender/termine.php"},
    {Site::RulesWebPage, "https://www.trelvan.example/reglement/"},
    {Site::ExportStyleSheet, "http://www.kavo-velto.example/xml/2005/KavoExport.xsl"},
    {Site::MakerHost, "www.kavo-velto.example"},
    {Site::ContactMail, "info@kavo-velto.example"},
    {Site::TranslationMail, "translation@example.org"},
};

QHash<int, QString>& overrides()
{
    // Created on the first call, so it can be used even while other static objects are being
    // initialised.
    static QHash<int, QString> table;
    return table;
}

} // namespace

QString siteAddress(Site site)
{
    const auto found = overrides().constFind(int(site));
    if (found != overrides().constEnd())
        return found.value();
    for (const SiteEntry& entry : installedSites) {
        if (entry.site == site)
            return QString::fromLatin1(entry.address);
    }
    // Reached only for a site with no row in installedSites: a new Site value needs its row there,
    // or its address is empty.
    return QString();
}

void setSiteAddress(Site site, const QString& address)
{
    // An empty override is thus never stored, and removing one that was not set changes nothing.
    if (address.isEmpty())
        overrides().remove(int(site));
    else
        overrides().insert(int(site), address);
}
