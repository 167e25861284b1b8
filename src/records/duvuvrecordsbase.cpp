/*
 * Keeps one record set in the property store, shows it as a tab and updates it from the web. Each
 * item of a set lies under its own key, built by key() from the member name and a suffix, while
 * the names of all sets form one separate list. Values change along two paths here: a typed value
 * goes through input(), a web reply through response(), processResponse(), takeReplyLines() and
 * setCellValue(), and both end in setValue() and a new update date. buildTab() creates the labels,
 * the button and the network object; the functions that use them return early or skip them where
 * they are null.
 */
#include "records/duvuvrecordsbase.h"

#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "core/usermessages.h"
#include "frame/iconprovider.h"
#include "frame/jorvdecimalbox.h"
#include "frame/settingsread.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPalette>
#include <QPushButton>
#include <QTextBrowser>

namespace {

const char* const recordListKey = "Record_List";
// "Record" + set name + the longest suffix must stay below 64 bytes.
const int maxKeyBytes = 63;
// The range of a record value cell and of a value taken from the web.
const int lowestWebValue = 1000;
// In whole points, while the lower bound above is in hundredths: 1000 there means 10.00, and 300
// here is compared as 30000.
const int highestValue = 300;

void showInformation(QWidget* parent, const QString& text)
{
    UserPrompt prompt;
    prompt.kind = UserPrompt::Message;
    prompt.icon = QMessageBox::Information;
    // openDocument() may be called without a parent, and the box then has an empty title.
    prompt.title = parent ? parent->window()->windowTitle() : QString();
    prompt.text = text;
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
    prompt.parent = parent;
    askUser(prompt);
}

bool storeList(const QStringList& names)
{
    return JorvProps::setString(recordListKey, names.join(QLatin1Char(';')));
}

// The stored list of set names, read on its own; false, with the reason,
// when the file would not give it: a list changed from none would lose the
// sets it holds.
bool readList(QStringList& names, QString& reason)
{
    names.clear();
    JorvDB* file = JorvProps::database();
    // Without an open file the list counts as empty, which is not a failure.
    if (!file)
        return true;
    const FileRead read = file->read([&names] {
        names = DuvuvRecordsBase::getRecordList();
        return true;
    });
    reason = read.reason;
    return read.read();
}

bool refuseLongName()
{
    // "Record_whitelist" takes 16 of the 63 bytes, which leaves 47 for the set name.
    return JorvProps::refuse(
        DuvuvRecordsBase::tr("Der Name des Rekords ist für seine Einstellungen zu lang (höchstens %1 Bytes).")
            .arg(maxKeyBytes - int(qstrlen("Record_whitelist"))));
}

} // namespace

DuvuvRecordsBase::DuvuvRecordsBase(const QString& setName, QWidget* parent, RorezarivIvezeDB* db,
                                   ReglementDB* reglement)
    : DuvuvOptionenDisziTable(parent, db, reglement), name(setName)
{
}

DuvuvRecordsBase::~DuvuvRecordsBase()
{
    // buildTab() creates the manager without a parent, so no other object deletes it.
    delete network;
}

// The store holds dates as days since this one, so 2000-01-31 is kept as 30. Another zero day
// would shift every date already stored.
QDate DuvuvRecordsBase::dayZero()
{
    static const QDate zero = QDate::fromString(QStringLiteral("2000-01-01"), Qt::ISODate);
    return zero;
}

// ---------------------------------------------------------------------------
// Store

QByteArray DuvuvRecordsBase::key(const char* suffix) const
{
    // The limit counts bytes, not characters, and an umlaut takes two in UTF-8. A name of 47 bytes
    // just fits, one of 48 gets no key at all, even for a short suffix, so a set is never stored
    // in part. The empty result is the sign for this: reads then give their default and stores
    // refuse.
    const QByteArray setName = name.toUtf8();
    // A name is usable only when every key of it fits, the longest too.
    if (setName.size() + int(qstrlen("Record_whitelist")) > maxKeyBytes) {
        qWarning("DuvuvRecordsBase: set name too long for its keys: %s", qPrintable(name));
        return QByteArray();
    }
    return QByteArrayLiteral("Record") + setName + suffix;
}

QString DuvuvRecordsBase::text(const char* suffix) const
{
    const QByteArray k = key(suffix);
    return k.isEmpty() ? QString() : JorvProps::getString(k.constData());
}

bool DuvuvRecordsBase::storeText(const char* suffix, const QString& value)
{
    const QByteArray k = key(suffix);
    return k.isEmpty() ? refuseLongName() : JorvProps::setString(k.constData(), value);
}

bool DuvuvRecordsBase::storeNumber(const char* suffix, int value)
{
    const QByteArray k = key(suffix);
    return k.isEmpty() ? refuseLongName() : JorvProps::setInt(k.constData(), value);
}

QString DuvuvRecordsBase::getTitle() const { return text("_title"); }
bool DuvuvRecordsBase::setTitle(const QString& value) { return storeText("_title", value); }
QString DuvuvRecordsBase::getCondition() const { return text("_condition"); }
bool DuvuvRecordsBase::setCondition(const QString& value) { return storeText("_condition", value); }
QString DuvuvRecordsBase::getApproval() const { return text("_approval"); }
bool DuvuvRecordsBase::setApproval(const QString& value) { return storeText("_approval", value); }
QString DuvuvRecordsBase::getHomepage() const { return text("_Homepage"); }
bool DuvuvRecordsBase::setHomepage(const QString& value) { return storeText("_Homepage", value); }
QString DuvuvRecordsBase::getUpdateURL() const { return text("_UpdateURL"); }
bool DuvuvRecordsBase::setUpdateURL(const QString& value) { return storeText("_UpdateURL", value); }
QString DuvuvRecordsBase::getIconFile() const { return text("_icon"); }
bool DuvuvRecordsBase::setIconFile(const QString& value) { return storeText("_icon", value); }
QString DuvuvRecordsBase::getWhitelist() const { return text("_whitelist"); }
bool DuvuvRecordsBase::setWhitelist(const QString& value) { return storeText("_whitelist", value); }
QString DuvuvRecordsBase::getBlacklist() const { return text("_blacklist"); }
bool DuvuvRecordsBase::setBlacklist(const QString& value) { return storeText("_blacklist", value); }

int DuvuvRecordsBase::getType() const
{
    const QByteArray k = key("_type");
    // A set without a stored type counts as RecordOther, the type for which the record check asks
    // no nation.
    return k.isEmpty() ? int(RecordOther) : JorvProps::getInt(k.constData(), RecordOther);
}

bool DuvuvRecordsBase::setType(int type)
{
    return storeNumber("_type", type);
}

// Gives 0.0 where no record can exist: outside classes 5 to 7, and for gender 2 in disciplines 6
// and 7. Callers take a value of at most about 1.0 as such a missing cell. A cell that exists but
// was never stored reads as 10.00.
double DuvuvRecordsBase::getValue(int diszi, int ak, int gender) const
{
    if (ak < 5 || ak > 7 || ((diszi == 6 || diszi == 7) && gender == 2))
        return 0.0;
    // The order is discipline, class, gender, so discipline 1, class 7, gender 2 has the suffix
    // "_172". makeCombinedID() takes gender before class, so the two orders must not be mixed up.
    const QByteArray k = key(QString::asprintf("_%d%d%d", diszi, ak, gender).toLatin1().constData());
    const int stored = k.isEmpty() ? 1000 : JorvProps::getInt(k.constData(), 1000);
    // The 0.001 keeps a later cut to hundredths from losing one: 16820 becomes 168.201, never
    // 168.1999.
    return stored / 100.0 + 0.001;
}

bool DuvuvRecordsBase::setValue(int diszi, int ak, int gender, double value)
{
    // A class without records stores nothing and still returns true, because nothing was refused.
    if (ak < 5 || ak > 7)
        return true;
    // The cast cuts off, so 0.3 is added first. 168.20 may come out as 16819.999 and becomes
    // 16820; 168.201, with the offset from getValue(), gives 16820.4 and becomes 16820 too.
    return storeNumber(QString::asprintf("_%d%d%d", diszi, ak, gender).toLatin1().constData(),
                       int(100.0 * value + 0.3));
}

void DuvuvRecordsBase::setDate(bool updated, const QDate* date)
{
    // True selects the date of the last update, false that of the last visit to the homepage. A
    // null date means today, and a set name too long for its keys leaves the call without effect.
    const QByteArray k = key(updated ? "_updated" : "_visited");
    if (!k.isEmpty())
        JorvProps::setInt(k.constData(), int(dayZero().daysTo(date ? *date : QDate::currentDate())));
}

QDate DuvuvRecordsBase::getDate(bool updated) const
{
    const QByteArray k = key(updated ? "_updated" : "_visited");
    // A date never stored reads as day zero, 2000-01-01, so a new set counts as outdated until it
    // is updated or visited.
    return dayZero().addDays(k.isEmpty() ? 0 : JorvProps::getInt(k.constData(), 0));
}

bool DuvuvRecordsBase::isOutdated(const QDate& date) const
{
    // Both dates must be more than 14 days back. A set updated 20 days ago but visited 5 days ago
    // is still current, and exactly 14 days is not yet too old.
    return getDate(false).daysTo(date) > 14 && getDate(true).daysTo(date) > 14;
}

QStringList DuvuvRecordsBase::getRecordList()
{
    // The semicolon separates the names, so a set name must not contain one. Empty parts and
    // repeated names are dropped, keeping the first.
    QStringList names = JorvProps::getString(recordListKey).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    names.removeDuplicates();
    return names;
}

QString DuvuvRecordsBase::recordListRefusal(const QString& setName)
{
    QStringList names;
    return listRefusal(setName, names);
}

// Returns an empty text when the name can be added. In that case names holds the complete new
// list, so that addToRecordList() stores exactly what was measured here.
QString DuvuvRecordsBase::listRefusal(const QString& setName, QStringList& names)
{
    QString reason = JorvProps::refusal(setName);
    if (!reason.isEmpty())
        return reason;
    if (!readList(names, reason))
        return reason;
    // A name already listed is appended and removed again as a duplicate, which leaves list and
    // length as they were.
    names.append(setName);
    names.removeDuplicates();
    // The separators count as well: the names "A" and "Ö" need four bytes, one for "A", one for
    // the semicolon and two for "Ö".
    const int bytes = names.join(QLatin1Char(';')).toUtf8().size();
    if (bytes <= JorvProps::maxValueBytes)
        return QString();
    return tr("In der Liste der Rekorde ist für '%1' kein Platz mehr: die Namen aller Rekorde hätten zusammen %2 "
              "Bytes, höchstens %3 sind möglich. Bitte löschen Sie zuerst einen nicht mehr benötigten Rekord.")
        .arg(isolatedName(setName))
        .arg(bytes)
        .arg(JorvProps::maxValueBytes);
}

bool DuvuvRecordsBase::addToRecordList(const QString& setName)
{
    QStringList names;
    const QString reason = listRefusal(setName, names);
    return reason.isEmpty() ? storeList(names) : JorvProps::refuse(reason);
}

bool DuvuvRecordsBase::removeFromRecordList(const QString& setName)
{
    QStringList names;
    QString reason;
    // Stopping here matters, because storing a list that was not read would drop every other set.
    if (!readList(names, reason))
        return JorvProps::refuse(reason);
    // Only the entry in the list goes. The set's own keys stay, so its values are found again if
    // the same name is added later.
    names.removeAll(setName);
    return storeList(names);
}

bool DuvuvRecordsBase::isConfigurable() const
{
    const int type = getType();
    return type != RecordWorld && type != RecordBestEver && type != RecordBestOfYear;
}

// ---------------------------------------------------------------------------
// Names of a web reply

int DuvuvRecordsBase::disciplineFromName(const QString& name)
{
    // Only the groups of four and six are split by this: "4er" gives 4, with "Einrad" in the name
    // 5, and "6er" gives 6 or 7. The prefix must stand at the very start. An unknown name gives 0,
    // for which takeReplyLines() skips the line.
    const bool unicycle = name.contains(QLatin1String("einrad"), Qt::CaseInsensitive);
    if (name.startsWith(QLatin1String("1er")))
        return 1;
    if (name.startsWith(QLatin1String("2er")))
        return 2;
    if (name.startsWith(QLatin1String("4er")))
        return unicycle ? 5 : 4;
    if (name.startsWith(QLatin1String("6er")))
        return unicycle ? 7 : 6;
    return 0;
}

int DuvuvRecordsBase::categoryFromName(const QString& name)
{
    // "ner" finds "Männer" whatever became of its umlaut, and does not occur in "Junioren" or
    // "Juniorinnen", which go on to class 6. Names that match neither test fall into class 5.
    if (name.contains(QLatin1String("Frauen"), Qt::CaseInsensitive) || name.contains(QLatin1String("ner"))
        || name.contains(QLatin1String("Elite"), Qt::CaseInsensitive))
        return 7;
    if (name.contains(QLatin1String("Junior"), Qt::CaseInsensitive) || name.contains(QLatin1String("U19")))
        return 6;
    return 5;
}

int DuvuvRecordsBase::genderFromName(const QString& name)
{
    // These parts of words find "Juniorinnen", "Frauen" and "weiblich". Leaving out the first
    // letter makes upper and lower case at the start of a word irrelevant. Everything else counts
    // as gender 1.
    if (name.contains(QLatin1String("innen")) || name.contains(QLatin1String("auen"))
        || name.contains(QLatin1String("eibl")))
        return 2;
    return 1;
}

// ---------------------------------------------------------------------------
// Documents

QUrl DuvuvRecordsBase::urlFromText(const QString& text)
{
    return QUrl(text, QUrl::TolerantMode);
}

bool DuvuvRecordsBase::openDocument(QWidget* parent, const QUrl& address)
{
    QUrl url = address;
    // An address without a scheme is taken as a file path, a relative one from the current working
    // directory.
    if (url.scheme().isEmpty())
        url = QUrl::fromLocalFile(QFileInfo(address.path()).absoluteFilePath());
    // An empty message stands for success. A missing file is told without trying to open it,
    // because openDesktopUrl() is reached only when the first test does not apply.
    QString message;
    if ((url.scheme().isEmpty() || url.scheme() == QLatin1String("file")) && !QFile::exists(url.toLocalFile())) {
        message = tr("Die angegebene Datei <b>'%1'</b><br><br>kann nicht gefunden werden.")
                      .arg(url.toString().toHtmlEscaped());
    } else if (!openDesktopUrl(url)) {
        message = tr("Auf Ihrem Rechner ist kein geeignetes Programm zum öffnen des Dokuments registriert.<br>Sie "
                     "finden das Dokument unter: <br><br><b>'%1'</b></html>")
                      .arg(url.toString().toHtmlEscaped());
    }
    if (message.isEmpty())
        return true;
    showInformation(parent, message);
    return false;
}

// Takes the getter as a member pointer, so that approval and homepage share one way of reading.
// False means the file could not be read and the user has been told; true with an empty text means
// that the item is simply not set.
bool DuvuvRecordsBase::readText(QString (DuvuvRecordsBase::*get)() const, QString& text)
{
    const FileRead read = readWith(JorvProps::database(), [this, get, &text] {
        text = (this->*get)();
        return true;
    });
    if (!read.read())
        showInformation(this, tr("Die Rekorde können nicht gelesen werden:") + QStringLiteral("<br>")
                                  + read.reason.toHtmlEscaped());
    return read.read();
}

void DuvuvRecordsBase::showApprovalSheet()
{
    QString approval;
    if (readText(&DuvuvRecordsBase::getApproval, approval))
        openDocument(this, urlFromText(approval));
}

void DuvuvRecordsBase::showHomepage()
{
    // The address as the file holds it: one it would not give is neither
    // opened nor told missing.
    QString homepage;
    if (!readText(&DuvuvRecordsBase::getHomepage, homepage))
        return;
    if (homepage.isEmpty()) {
        showInformation(this, tr("Für diese Rekorde ist keine Homepage definiert"));
        return;
    }
    if (openDocument(this, urlFromText(homepage))) {
        // Only a homepage that really opened counts as a visit. This date alone is enough to keep
        // the set from being outdated for 14 days.
        setDate(false, nullptr);
        refreshDateLabel(false);
    }
}

// ---------------------------------------------------------------------------
// The tab

QIcon DuvuvRecordsBase::icon()
{
    const QString file = getIconFile();
    return file.isEmpty() ? QIcon() : QIcon(file);
}

double DuvuvRecordsBase::minimumValue(int, int, int)
{
    // The same 10.00 that getValue() gives for a value never stored, so such a cell starts at its
    // lower limit.
    return 10.0;
}

QWidget* DuvuvRecordsBase::createCell(int diszi, int ak, int gender)
{
    const double value = getValue(diszi, ak, gender);
    // No widget is made for a combination that cannot hold a record, for which getValue() returns
    // 0.0.
    if (value <= 1.0)
        return nullptr;
    JorvDecimalBox* box = new JorvDecimalBox;
    // This number ties the box to its record: input() splits it again, and setCellValue() finds
    // the cell by it.
    box->setProperty("combinedID", makeCombinedID(diszi, gender, ak));
    box->setDecimals(2);
    box->setAlignment(Qt::AlignRight);
    box->setRange(minimumValue(diszi, ak, gender), highestValue);
    box->setSingleStep(0.01);
    box->setValue(value);
    // Connected only after the value is set. Otherwise filling the tab would run input() for each
    // cell, storing the values again and marking the set as updated today.
    connect(box, &JorvDecimalBox::valueChanged, this, &DuvuvRecordsBase::input);
    return box;
}

void DuvuvRecordsBase::input(double factor)
{
    // The changed box is known only as the sender of the signal, so a direct call of this slot
    // does nothing.
    const QObject* cell = sender();
    if (!cell)
        return;
    int diszi = 0;
    int gender = 0;
    int ak = 0;
    if (!splitCombinedID(diszi, gender, ak, cell->property("combinedID").toInt()))
        return;
    setValue(diszi, ak, gender, factor);
    setDate(true, nullptr);
    refreshDateLabel(true);
    refreshDateLabel(false);
}

void DuvuvRecordsBase::buildTab()
{
    // Has to be set before buildGrid() runs, which lays out the record cells.
    withGender = true;
    buildGrid(true);
    // Taken after the cells are in place. With 8 rows the grid uses 0 to 7 and R = 8 is the first
    // free one; everything below is placed relative to it. The buttons take the last three
    // columns, the date labels the C - 3 before them.
    const int R = grid->rowCount();
    const int C = grid->columnCount();
    const QString condition = getCondition();

    grid->setRowMinimumHeight(R, 20);
    qDebug() << "condition" << condition;

    QString caption = QStringLiteral("<b>") + tr("Bedingungen") + QStringLiteral(": ");
    if (condition.isEmpty())
        caption += tr("keine");
    grid->addWidget(new QLabel(caption), R + 1, 0, Qt::AlignLeft);

    conditionView = new QTextBrowser;
    conditionView->setReadOnly(true);
    // Links in the condition open in the browser instead of replacing the text in this view.
    conditionView->setOpenExternalLinks(true);
    QPalette colours = conditionView->palette();
    colours.setColor(QPalette::Base, palette().color(QPalette::Window));
    colours.setColor(QPalette::Window, palette().color(QPalette::Window));
    conditionView->setPalette(colours);
    conditionView->setFrameShape(QFrame::NoFrame);
    conditionView->setHtml(condition);
    grid->addWidget(conditionView, R + 2, 0, 1, C);
    if (condition.isEmpty())
        conditionView->hide();

    if (!getApproval().isEmpty()) {
        QPushButton* approval = new QPushButton(IconProvider::getIcon(51, false), tr("Antrag"));
        connect(approval, &QPushButton::clicked, this, &DuvuvRecordsBase::showApprovalSheet);
        grid->addWidget(approval, R + 3, C - 3, 1, 3, Qt::AlignRight);
    } else {
        grid->setRowMinimumHeight(R + 3, 20);
    }

    grid->setRowStretch(R + 4, 10);

    updatedLabel = new QLabel;
    grid->addWidget(updatedLabel, R + 5, 0, 1, C - 3, Qt::AlignLeft);
    // An address that is already set takes precedence over the stored one. Without either there is
    // no update button and no network object, and updateFromHttp() returns at once.
    if (updateUrl.isEmpty())
        updateUrl = urlFromText(getUpdateURL());
    if (!updateUrl.isEmpty()) {
        updateButton = new QPushButton(IconProvider::getIcon(54, false), tr("Update"));
        connect(updateButton, &QPushButton::clicked, this, &DuvuvRecordsBase::updateFromHttp);
        grid->addWidget(updateButton, R + 5, C - 3, 1, 3, Qt::AlignRight);
        network = new QNetworkAccessManager;
        connect(network, &QNetworkAccessManager::finished, this, &DuvuvRecordsBase::response);
    }

    checkedLabel = new QLabel;
    grid->addWidget(checkedLabel, R + 6, 0, 1, C - 3, Qt::AlignLeft);
    // Both labels must exist by now: while checkedLabel is null, refreshDateLabel() would mark an
    // old update date in red.
    refreshDateLabel(true);
    refreshDateLabel(false);

    QPushButton* homepage = new QPushButton(IconProvider::getIcon(54, false), tr("Homepage"));
    connect(homepage, &QPushButton::clicked, this, &DuvuvRecordsBase::showHomepage);
    grid->addWidget(homepage, R + 6, C - 3, 1, 3, Qt::AlignRight);
}

void DuvuvRecordsBase::refreshDateLabel(bool updated)
{
    QLabel* label = updated ? updatedLabel : checkedLabel;
    // Values can also be set where no tab was built, and then there is no label to refresh.
    if (!label)
        return;
    // A date the file would not give leaves the label as it stands.
    QDate date;
    const FileRead read = readWith(JorvProps::database(), [this, updated, &date] {
        date = getDate(updated);
        return true;
    });
    if (!read.read())
        return;
    QString text = (updated ? tr("aktualisiert") : tr("geprüft")) + QStringLiteral(": ") + longDateText(date);
    // The update date turns red only in a tab without a check date.
    const bool marks = !updated || !checkedLabel;
    // A date 14 days back stays plain, one 15 days back turns red, the same limit as in
    // isOutdated().
    if (marks && date.daysTo(QDate::currentDate()) > 14)
        text.prepend(QStringLiteral("<font color=\"red\"><b>"));
    label->setText(text);
}

// ---------------------------------------------------------------------------
// Web update

void DuvuvRecordsBase::updateFromHttp()
{
    if (!network || updateUrl.isEmpty())
        return;
    qDebug() << "DuvuvRecordsBase::updateFromHttp" << updateUrl.toString();
    // TLS stays at the toolkit's defaults: the server's certificate is
    // verified, so that nobody on the way can replace the record values.
    network->get(QNetworkRequest(updateUrl));
    if (updateButton)
        updateButton->setEnabled(false);
}

void DuvuvRecordsBase::response(QNetworkReply* reply)
{
    // The slot runs for failed requests too. An empty error text stands for success until the end.
    QString error;
    if (reply->error() != QNetworkReply::NoError) {
        error = reply->errorString();
    } else {
        QByteArray body = reply->readAll();
        // Whatever follows a zero byte is not part of the text and would only spoil the last line.
        const int end = body.indexOf('\0');
        if (end >= 0)
            body.truncate(end);
        // A full update needs at least as many accepted lines as the tab has cells. With 20 cells
        // and 18 lines the message appears, but the 18 values are already stored and stay.
        if (processResponse(QString::fromUtf8(body)) < cells.size())
            error = tr("Die empfangenen Daten sind u.U. fehlerhaft oder unvollständig, es konnte nicht vollständig "
                       "aktualisiert werden.");
        else
            setDate(true, nullptr);
    }
    // The reply is still sending its signal, so it may only be deleted after control has returned
    // to the event loop. Its error text was copied before.
    reply->deleteLater();
    refreshDateLabel(true);
    if (!error.isEmpty()) {
        UserPrompt prompt;
        prompt.kind = UserPrompt::Message;
        prompt.icon = QMessageBox::Critical;
        prompt.title = tr("Update");
        prompt.text = tr("Es ist ein <b>Verbindungsfehler zum update server</b> aufgetreten:")
                      + QStringLiteral("<br><br><b>") + error.toHtmlEscaped() + QStringLiteral("</b>");
        prompt.buttons = QMessageBox::Ok;
        prompt.defaultButton = QMessageBox::Ok;
        prompt.parent = this;
        askUser(prompt);
    }
    // Only after the box is closed, so no new update can be started from the button while the
    // message is open.
    if (updateButton)
        updateButton->setEnabled(true);
}

// Each line holds fields separated by "|", with the discipline name first. minFields must be
// greater than valueField, or the access to the value would run past the end. The result is the
// number of lines stored, and unusable lines are skipped without a message.
int DuvuvRecordsBase::takeReplyLines(const QString& reply, int minFields, int valueField)
{
    int taken = 0;
    const QStringList lines = reply.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('|'));
        if (fields.size() < minFields)
            continue;
        const QString& discipline = fields.at(0);
        // From "1er Frauen" come discipline 1, class 7 and gender 2, all out of the same first
        // field.
        const int diszi = disciplineFromName(discipline);
        if (diszi == 0)
            continue;
        const int ak = categoryFromName(discipline);
        const int gender = genderFromName(discipline);
        // Only a cell that exists may be written, and only a value a cell
        // may hold: a "0" would delete the record, a misread value would
        // make every score a record.
        if ((diszi == 6 || diszi == 7) && gender == 2)
            continue;
        const int hundredths = pointsFromText(fields.at(valueField).trimmed());
        // Both limits are allowed: 1000 to 30000 hundredths, that is 10.00 to 300.00, the range of
        // the boxes in the tab.
        if (hundredths < lowestWebValue || hundredths > highestValue * 100)
            continue;
        setCellValue(diszi, ak, gender, hundredths / 100.0);
        ++taken;
    }
    return taken;
}

int DuvuvRecordsBase::processResponse(const QString& reply)
{
    // The plain form of a reply: at least two fields, the value in the second.
    const int taken = takeReplyLines(reply, 2, 1);
    qDebug() << "processResponse" << taken << cells.size();
    return taken;
}

void DuvuvRecordsBase::setCellValue(int diszi, int ak, int gender, double value)
{
    const int id = makeCombinedID(diszi, gender, ak);
    // A cell may be a label or a box. If none shows this record, the value is still stored below.
    for (QWidget* cell : qAsConst(cells)) {
        if (cell->property("combinedID").toInt() != id)
            continue;
        if (QLabel* label = qobject_cast<QLabel*>(cell)) {
            // 185.50 becomes 18550 hundredths; the small addition keeps a product such as
            // 18549.9999 from being cut to 18549.
            label->setText(QString::fromLatin1(formatPoints(int(100.0 * value + 0.03))));
        } else if (JorvDecimalBox* box = qobject_cast<JorvDecimalBox*>(cell)) {
            // Without the blocker the new value would run input(), which stores it and sets the
            // date a second time.
            const QSignalBlocker quiet(box);
            box->setValue(value);
        }
    }
    setValue(diszi, ak, gender, value);
    setDate(true, nullptr);
    refreshDateLabel(true);
}
