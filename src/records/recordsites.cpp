/*
 * Looks up web addresses by site in two steps: first in a table of replacements set at run time,
 * then in the fixed list of installed addresses. Setting an address touches only the replacements,
 * so removing one brings the installed address back.
 */
#include "records/recordsites.h"

#include <QHash>

namespace {

struct SiteEntry
{
    RecordSite site;
    const char* address;
};

// The installed addresses.
const SiteEntry installedSites[] = {
    {RecordSite::UciHomepage, "http://results.kunstrad.example.org/uci_records.html"},
    {RecordSite::BestListHomepage, "http://bestlist.kunstrad.example.org"},
    {RecordSite::BestListUpdate, "http://bestlist.kunstrad.example.org/WJB_Velto.php"},
    {RecordSite::ResultsPlatform, "http://results.kunstrad.example.org"},
    {RecordSite::ResultsPlatformName, "results.kunstrad.example.org"},
    {RecordSite::SuiHomepage, "https://www.swiss-cycling.example.org/de/Wettkaempfe/Kunstrad/Rekorde"},
    {RecordSite::AutHomepage, "https://www.kunstrad-austria.example.org/index.php/rekorde"},
    {RecordSite::AutUpdate, "https://www.kunstrad-austria.example.org/nationale_rekorde"},
    {RecordSite::AsiaHomepage, "http://www.asian-cycling.example.org/eng/record.html#ar"},
};

// Created at the first call and shared by reading and setting; the key is the enum value as an
// int.
QHash<int, QString>& overrides()
{
    static QHash<int, QString> table;
    return table;
}

} // namespace

QString recordSiteAddress(RecordSite site)
{
    const auto found = overrides().constFind(int(site));
    if (found != overrides().constEnd())
        return found.value();
    for (const SiteEntry& entry : installedSites) {
        if (entry.site == site)
            return QString::fromLatin1(entry.address);
    }
    // A site in neither table gives a null string, so a new enum value needs its entry in the
    // installed list.
    return QString();
}

void setRecordSiteAddress(RecordSite site, const QString& address)
{
    if (address.isEmpty())
        overrides().remove(int(site));
    else
        overrides().insert(int(site), address);
}
