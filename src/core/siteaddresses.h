// The one table a deployment changes: every web address, host and mail
// address the program reaches or names (record homepages and their update
// lists, the competition calendar, the rules web page, the stylesheet named
// in exported entries files, the maker's host and contact address). They
// belong to the installation, not to the code: each is read here and nowhere
// else, and the values in siteaddresses.cpp are placeholders under the
// reserved ".example" names until a deployment puts its own there. Tests
// point an address at their local server with setSiteAddress.
#pragma once

#include <QString>

enum class Site {
    UciHomepage,        // page of the results platform listing the world records
    BestListHomepage,   // home page of the annual best list service
    BestListUpdate,     // the service's list of WB and WJB values
    ResultsPlatform,    // results platform named in the best-list explanations
    ResultsPlatformName,// its link text
    SuiHomepage,        // the Swiss records
    AutHomepage,        // the Austrian records
    AutUpdate,          // the Austrian records as a list
    AsiaHomepage,       // the Asian records
    CalendarQuery,      // the competition calendar's query script
    RulesWebPage,       // where a linked rules file missing locally is found
    ExportStyleSheet,   // the stylesheet named in exported entries files
    MakerHost,          // the maker's web host (home page, tutorials)
    ContactMail,        // the maker's contact address for bug reports
    TranslationMail,    // where volunteers for a translation write to
};

QString siteAddress(Site site);
// An empty address restores the installed one.
void setSiteAddress(Site site, const QString& address);
