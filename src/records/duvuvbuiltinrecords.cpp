/*
 * Brings fixed record data into the store through the setters inherited from DuvuvRecordsBase and
 * shows part of it in tabs. The tab classes write their data in the constructor first and build
 * the tab afterwards, at once or later through buildTab(). DuvuvWBRecords builds on
 * DuvuvWjbRecords and overwrites its title, type and explanation, so its own steps have to come
 * second. DuvuvBuildinCustomerRecords works through a table of sets instead, switching the
 * inherited name from one to the next. A built-in record replaces a stored one only where the
 * stored one is lower or the set is new.
 */
#include "records/duvuvbuiltinrecords.h"

#include "core/helpers.h"
#include "core/siteaddresses.h"
#include "frame/iconprovider.h"

#include <QLabel>
#include <QTextBrowser>

namespace {

// The key is ak, diszi and gender together. A combination may stand in the table once, as
// minimumValue() returns the first match and would not reach a second.
struct WorldRecord
{
    int ak;
    int diszi;
    int gender;
    double value;
};

// Values have to be at least 100, because setupBuiltin() takes anything lower as "no record" and
// stores 0 for that class. The lowest one here is 130.75. When a value is raised, worldRecordDate
// has to move with it, as that date is stored together with the change.
const WorldRecord worldRecords[] = {
    {7, 1, 1, 216.40}, {7, 1, 2, 197.71}, {6, 1, 1, 197.26}, {6, 1, 2, 189.77}, {7, 2, 1, 173.50},
    {7, 2, 2, 165.12}, {6, 2, 1, 153.45}, {6, 2, 2, 130.75}, {7, 4, 1, 245.97}, {6, 4, 1, 212.43},
};

// Has to keep the form yyyy-MM-dd: builtinDate() parses it with Qt::ISODate, and another form
// would give an invalid date.
const char* const worldRecordDate = "2024-04-23";

// One value of a built-in set; ak 0 ends a list.
struct BuiltinValue
{
    int ak;
    int diszi;
    int gender;
    double value;
};

// One row of builtinSets. name and date are read as Latin-1 and so have to stay plain ASCII; the
// other texts go through textOf(), which reads UTF-8 and accepts a null pointer.
struct BuiltinSet
{
    const char* name;
    const char* title;
    const char* iconFile;
    int type;
    const char* date;
    const char* whitelist;
    const char* blacklist;
    Site homepage;
    bool hasUpdate;
    // Used only when hasUpdate is true. Otherwise an empty update URL is stored, and the row
    // repeats its homepage here just to fill the field.
    Site update;
    const char* condition;
    // Places a row does not fill are zero-initialised, so their ak is 0 and ends the list: ASIA
    // gives 23 values and stops there. SUI and AUT fill all 30 places and have no end mark, so a
    // reader must also stop at the end of the array.
    BuiltinValue values[30];
};

// A changed row needs a new date as well, since the date decides whether a stored set is still
// updated. A value of 0 gives a new set an empty entry.
const BuiltinSet builtinSets[] = {
    {"SUI",
     "Schweizerrekord",
     "LOGOS/Nationen/SUI.png",
     RecordNational,
     "2024-09-14",
     "SUI;",
     nullptr,
     Site::SuiHomepage,
     false,
     Site::SuiHomepage,
     "Schweizerrekorde können an <b>folgenden Wettkämpfen</b> erzielt werden:\n"
     "<ul><li>Swiss Cup</li>\n"
     "<li>Schweizermeisterschaften</li>\n"
     "<li>Länderkampf / Nationen Cup</li>\n"
     "<li>Welt- und Europameisterschaften</li>\n"
     "<li>und/oder an Wettkämpfen, welche die Voraussetzungen der UCI zur Anerkennung eines Weltrekordes "
     "erfüllen</li>\n"
     "</ul><br>\n"
     "Die <b>Jury</b> muss folgende <b>Voraussetzungen</b> erfüllen:\n"
     "<ul><li>mindestens eine <b>2-fach Kampfgericht</b></li>\n"
     "<li>mindestens <b>ein UCI-Kommissär</b> (Schüler und Junioren)<br>\n"
     "mindestens <b>zwei UCI-Kommissäre</b> (Elite)</li>\n"
     " </ul> ",
     {{7, 1, 1, 192.20}, {7, 1, 2, 183.37}, {6, 1, 1, 158.27}, {6, 1, 2, 170.15}, {5, 1, 1, 89.94},
      {5, 1, 2, 120.55}, {7, 2, 1, 153.46}, {7, 2, 2, 123.50}, {6, 2, 1, 89.63}, {6, 2, 2, 114.94},
      {5, 2, 1, 25.80},  {5, 2, 2, 57.25},  {7, 4, 1, 236.78}, {7, 4, 2, 0},      {6, 4, 1, 199.72},
      {6, 4, 2, 0},      {5, 4, 1, 89.91},  {5, 4, 2, 0},      {7, 6, 1, 182.53}, {6, 6, 1, 123.89},
      {5, 6, 1, 67.62},  {7, 5, 1, 0},      {7, 5, 2, 0},      {6, 5, 1, 0},      {6, 5, 2, 0},
      {5, 5, 1, 0},      {5, 5, 2, 0},      {7, 7, 1, 0},      {6, 7, 1, 0},      {5, 7, 1, 0}}},
    {"AUT",
     "Österreichischer Rekord",
     "LOGOS/Nationen/AUT.png",
     RecordNational,
     "2023-04-22",
     "AUT;",
     nullptr,
     Site::AutHomepage,
     true,
     Site::AutUpdate,
     "Österreichische Rekorde können aktuell bei <b>alle nationalen und internationalen Wettbewerben</b> erzielt "
     "werden.<br>Es kann möglich sein, dass sich das <b>ab 2018 ändern</b> wird, daran wird gerade gearbeitet!"
     "<p>Bitte prüfen Sie die Bedingungen regelmäßig und aktuallisieren diese ggf.",
     {{7, 1, 1, 157.10}, {7, 1, 2, 182.00}, {6, 1, 1, 151.90}, {6, 1, 2, 182.00}, {5, 1, 1, 86.24},
      {5, 1, 2, 127.00}, {7, 2, 1, 149.60}, {7, 2, 2, 129.31}, {6, 2, 1, 115.08}, {6, 2, 2, 125.53},
      {5, 2, 1, 0},      {5, 2, 2, 73.00},  {7, 4, 1, 193.50}, {7, 4, 2, 0},      {6, 4, 1, 173.25},
      {6, 4, 2, 0},      {5, 4, 1, 71.45},  {5, 4, 2, 0},      {7, 6, 1, 0},      {6, 6, 1, 0},
      {5, 6, 1, 0},      {7, 5, 1, 0},      {7, 5, 2, 0},      {6, 5, 1, 0},      {6, 5, 2, 0},
      {5, 5, 1, 0},      {5, 5, 2, 0},      {7, 7, 1, 0},      {6, 7, 1, 0},      {5, 7, 1, 0}}},
    {"ASIA",
     "Asian Record",
     nullptr,
     RecordContinental,
     "2019-11-30",
     "MAC;JPN;HKG;",
     "GER;SUI;AUT;CZE;SVK;HUN;",
     Site::AsiaHomepage,
     false,
     Site::AsiaHomepage,
     "Can be achieved from World- and Asian Championships, or other international competitions with: "
     "<ul><li><b>two UCI-Commissaires</b> are present in the Commissaires Panel for the respective riding-area. "
     "</li><li><b>One</b> of these UCI-Commissaires belongs to an <b>other national-federation</b> as the "
     "organizing nation.</li></ul>",
     {{7, 1, 1, 179.28}, {7, 1, 2, 110.08}, {6, 1, 1, 144.70}, {6, 1, 2, 110.08}, {5, 1, 1, 94.42},
      {5, 1, 2, 93.61},  {7, 2, 1, 134.97}, {7, 2, 2, 85.73},  {7, 4, 2, 0},      {6, 4, 2, 0},
      {5, 4, 2, 0},      {7, 6, 1, 0},      {6, 6, 1, 0},      {5, 6, 1, 0},      {7, 5, 1, 0},
      {7, 5, 2, 0},      {6, 5, 1, 0},      {6, 5, 2, 0},      {5, 5, 1, 0},      {5, 5, 2, 0},
      {7, 7, 1, 0},      {6, 7, 1, 0},      {5, 7, 1, 0}}},
};

// A null pointer becomes a null QString, as for the icon file of ASIA. UTF-8 is needed for titles
// such as the Austrian one, which starts with an umlaut.
QString textOf(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

// ---------------------------------------------------------------------------
// World records

DuvuvUciRecords::DuvuvUciRecords(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement, bool build)
    : DuvuvRecordsBase(QStringLiteral("UCI"), parent, db, reglement)
{
    // While the constructor runs, the virtual call reaches this class's version, not one of a
    // derived class. It comes before buildTab() so that a tab built here starts from the raised
    // values.
    setupBuiltin();
    if (build)
        buildTab();
}

QDate DuvuvUciRecords::builtinDate()
{
    return QDate::fromString(QString::fromLatin1(worldRecordDate), Qt::ISODate);
}

QIcon DuvuvUciRecords::icon()
{
    return IconProvider::getIcon(84, false);
}

// Searches the table from the top: diszi 2, ak 7, gender 1 gives 173.50, while diszi 4, ak 7,
// gender 2 has no row and gives 10.0. The arguments come as diszi, ak, gender, but a table row
// starts with ak.
double DuvuvUciRecords::minimumValue(int diszi, int ak, int gender)
{
    for (const WorldRecord& record : worldRecords) {
        if (record.ak == ak && record.diszi == diszi && record.gender == gender)
            return record.value;
    }
    return 10.0;
}

void DuvuvUciRecords::setupBuiltin()
{
    // Decided from the stored values as one change of the file: a value the
    // file would not give is never taken for one below the built-in one.
    inOneChange("uci_records", [this] {
        bool changed = false;
        for (int diszi = 1; diszi <= 7; ++diszi) {
            for (int ak = 5; ak <= 7; ++ak) {
                for (int gender = 1; gender <= 2; ++gender) {
                    const double builtin = minimumValue(diszi, ak, gender);
                    // Tells a real record from the 10.0 that minimumValue() returns for a class
                    // without one.
                    if (builtin >= 100.0) {
                        // Only a lower stored value is raised: for diszi 1, ak 7, gender 1 a
                        // stored 210.00 becomes 216.40, while a stored 220.00 stays.
                        if (getValue(diszi, ak, gender) < builtin) {
                            setValue(diszi, ak, gender, builtin);
                            changed = true;
                        }
                    } else {
                        // A class without a world record is reset to 0 whatever was stored. This
                        // does not count as a change for the date.
                        setValue(diszi, ak, gender, 0);
                    }
                }
            }
        }
        addToRecordList(name);
        setHomepage(siteAddress(Site::UciHomepage));
        // The built-in date is written only along with a raised value. Otherwise the stored date
        // stays, which may belong to newer records.
        if (changed) {
            const QDate date = builtinDate();
            setDate(true, &date);
        }
        setCondition(tr("Weltrekorde können nur erzielt werden:<ul><li>in den Altersgruppen <b>Elite und "
                        "Junioren</li><li></b>bei <b>Weltmeisterschaften</li><li></b>bei "
                        "<b>Kontinentalmeisterschaften</li><li></b>bei <b>Wettbewerben</b> die im <b>UCI "
                        "Kalender</b> eingetragen sind</li></ul><p>Zusätzliche Anforderungen zur Jury:</p><ul><li>1 "
                        "Chief Kommissär</li><li><b>mindestens</b> <b>2 internationale UCI Kommissäre aus 2 "
                        "verschiedenen Nationen als Ansager</li><li></b>mindestens 2 Kommissäre als "
                        "Schreiber</li></ul>"));
        setTitle(tr("Weltrekord"));
        setApproval(QStringLiteral("UCI/Form_World_Record.pdf"));
        setType(RecordWorld);
    });
}

// ---------------------------------------------------------------------------
// Best list service

DuvuvWjbRecords::DuvuvWjbRecords(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement,
                                 const char* setName, bool build)
    : DuvuvRecordsBase(QString::fromUtf8(setName), parent, db, reglement)
{
    // The class name in front fixes the version that runs. For a DuvuvWBRecords object this is
    // still the WJB data; its own constructor replaces title and type afterwards.
    DuvuvWjbRecords::setupBuiltin();
    updateUrl = QUrl(siteAddress(Site::BestListUpdate));
    if (build)
        DuvuvWjbRecords::buildTab();
}

void DuvuvWjbRecords::buildTab()
{
    DuvuvRecordsBase::buildTab();
    // The base class has to build the tab first, as the label removed here is an inherited member.
    // Clearing the pointer keeps a dangling one from staying behind after the delete.
    checkedLabel->hide();
    delete checkedLabel;
    checkedLabel = nullptr;
    refreshDateLabel(true);
    // isVisible() is also false while the surrounding window is not shown yet, so a tab built
    // ahead of its window gets the explanation too.
    if (!conditionView->isVisible()) {
        conditionView->setHtml(explanation(
            tr("Was ist die WJB?</b><p>Die <b>WJB</b> ist das <b>aktuell im laufenden Jahr höchste erzielte "
               "Ergebnis</b> in der entsprechenden Disziplin.<br>")));
        conditionView->show();
    }
}

// The fixed part ends with an open bold tag, so last has to begin with the rest of the heading and
// close the tag itself, as in "Was ist die WJB?</b>". Address and name of the platform are escaped
// because they go into HTML.
QString DuvuvWjbRecords::explanation(const QString& last)
{
    const QString platform = siteAddress(Site::ResultsPlatform);
    const QString platformName = siteAddress(Site::ResultsPlatformName);
    return tr("Für die WJB werden <b>alle veröffentlichten Ergebnisse</b> auf allgemein zugänglichen und bekannten "
              "Ergebnisplattformen (z.B. ")
           + QStringLiteral("<a href=\"") + platform.toHtmlEscaped() + QStringLiteral("\">")
           + platformName.toHtmlEscaped() + QStringLiteral("</a>")
           + tr(") <b>regulärer Wettkämpfe</b> (keine Vereinsmeisterschaften) berücksichtigt.<p><br><b>") + last;
}

QIcon DuvuvWjbRecords::icon()
{
    return IconProvider::getIcon(70, false);
}

void DuvuvWjbRecords::setupBuiltin()
{
    addToRecordList(name);
    setHomepage(siteAddress(Site::BestListHomepage));
    setTitle(QStringLiteral("WJB"));
    setType(RecordBestOfYear);
}

QWidget* DuvuvWjbRecords::createCell(int diszi, int ak, int gender)
{
    const double value = getValue(diszi, ak, gender);
    if (value <= 1.0)
        return nullptr;
    QLabel* label = new QLabel(QString::fromLatin1(formatPoints(int(value * 100))));
    label->setProperty("combinedID", makeCombinedID(diszi, gender, ak));
    return label;
}

// The last argument picks the value's field counted from 0: 2 is the third field, where
// DuvuvWBRecords passes 1 for the second field of the same list.
int DuvuvWjbRecords::processResponse(const QString& reply)
{
    return takeReplyLines(reply, 3, 2);
}

DuvuvWBRecords::DuvuvWBRecords(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement, bool build)
    : DuvuvWjbRecords(parent, db, reglement, "WB", build)
{
    // The base constructor has just stored the WJB title and type under the name "WB"; this call
    // puts the right ones in their place. List entry and homepage from the base stay.
    DuvuvWBRecords::setupBuiltin();
    if (build)
        explain();
}

void DuvuvWBRecords::buildTab()
{
    DuvuvWjbRecords::buildTab();
    explain();
}

// Overwrites the WJB text set by DuvuvWjbRecords::buildTab(), so it has to run after that. It
// needs the tab's conditionView, which is why the constructor calls it only with build.
void DuvuvWBRecords::explain()
{
    conditionView->setHtml(explanation(tr("Was ist die WB?</b><p>Die <b>WB</b> ist das <b>höchste jemals erzielte "
                                          "Ergebnis seit 2008</b> in der entsprechenden Disziplin.<br>")));
}

QIcon DuvuvWBRecords::icon()
{
    return IconProvider::getIcon(71, false);
}

void DuvuvWBRecords::setupBuiltin()
{
    setTitle(QStringLiteral("WB"));
    setType(RecordBestEver);
}

int DuvuvWBRecords::processResponse(const QString& reply)
{
    return takeReplyLines(reply, 3, 1);
}

// ---------------------------------------------------------------------------
// National and continental sets

DuvuvBuildinCustomerRecords::DuvuvBuildinCustomerRecords(RorezarivIvezeDB* db)
    : DuvuvRecordsBase(QString(), nullptr, db, nullptr)
{
}

void DuvuvBuildinCustomerRecords::installBuiltinSets()
{
    // Each set decided from what is stored as one change of the file: a set
    // the file would not give is neither taken for a new one nor written.
    for (const BuiltinSet& set : builtinSets) {
        inOneChange("builtin_records", [this, &set] {
            // The getters and setters below take no set name, so the inherited name has to be
            // switched before the first of them is called.
            name = QString::fromLatin1(set.name);
            const QDate date = QDate::fromString(QString::fromLatin1(set.date), Qt::ISODate);
            // An empty stored title is the sign of a set that was not written yet.
            const bool isNew = getTitle().isEmpty();
            if (isNew) {
                addToRecordList(name);
                setTitle(textOf(set.title));
                setIconFile(textOf(set.iconFile));
            } else if (!getRecordList().contains(name) || getDate(true) > date) {
                // Leaves just this set's change; the loop goes on with the next one. Equal dates
                // do not stop here, so the fixed texts are then written again.
                return;
            }
            setType(set.type);
            setApproval(QString());
            setHomepage(siteAddress(set.homepage));
            setCondition(textOf(set.condition));
            setUpdateURL(set.hasUpdate ? siteAddress(set.update) : QString());
            setWhitelist(textOf(set.whitelist));
            setBlacklist(textOf(set.blacklist));
            bool written = false;
            for (const BuiltinValue& value : set.values) {
                if (value.ak == 0)
                    break;
                // A new set takes the whole list, zeros included. In an existing SUI set, 190.00
                // for diszi 1, ak 7, gender 1 is raised to 192.20, while 195.00 stays.
                if (isNew || getValue(value.diszi, value.ak, value.gender) < value.value) {
                    setValue(value.diszi, value.ak, value.gender, value.value);
                    written = true;
                }
            }
            // Without a raised value the stored date is kept, even though the texts were
            // rewritten.
            if (isNew || written)
                setDate(true, &date);
        });
    }
}
