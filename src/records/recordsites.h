// The web addresses behind the record sets: the homepages where records are
// published, the machine-readable lists of the web update and the results
// platform named in the explanation of the best-list tabs. They belong to
// the installation, not to the code: every one of them is read here and
// nowhere else. Tests point an address at their local server with
// setRecordSiteAddress.
#pragma once

#include <QString>

enum class RecordSite {
    UciHomepage,        // page of the results platform listing the world records
    BestListHomepage,   // home page of the annual best list service
    BestListUpdate,     // the service's list of WB and WJB values
    ResultsPlatform,    // results platform named in the best-list explanations
    ResultsPlatformName,// its link text
    SuiHomepage,        // the Swiss records
    AutHomepage,        // the Austrian records
    AutUpdate,          // the Austrian records as a list
    AsiaHomepage,       // the Asian records
};

QString recordSiteAddress(RecordSite site);
// An empty address restores the installed one.
void setRecordSiteAddress(RecordSite site, const QString& address);
