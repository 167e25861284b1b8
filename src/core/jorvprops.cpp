#include "jorvprops.h"

#include "helpers.h"
#include "jorvdb.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QThread>

bool lastNameFirst = false;

namespace {
const char* const tableName = "JorvProps";
JorvProps* theInstance = nullptr;
char numberedKey[64];

bool hasApostrophe(const char* text)
{
    return text && strchr(text, '\'') != nullptr;
}

QString tooLongText(int bytes)
{
    return QCoreApplication::translate("JorvProps", "Der Text ist mit %1 Bytes zu lang und wird nicht gespeichert "
                                                    "(höchstens %2 Bytes; ein Umlaut zählt zwei).")
        .arg(bytes)
        .arg(JorvProps::maxValueBytes);
}

// True when there is no reason to refuse the write; otherwise false with the
// reason in the database's lastError.
bool accepted(const char* key, const QString& reason)
{
    if (reason.isEmpty())
        return true;
    qDebug("JorvProps: %s not written", key ? key : "");
    return JorvProps::refuse(reason);
}

// A text read from UTF-8 loses a byte-order mark at its start.
QString leadingMarkText()
{
    return QCoreApplication::translate("JorvProps", "Der Text beginnt mit dem unsichtbaren Zeichen U+FEFF und wird "
                                                    "nicht gespeichert.");
}

// Why the bytes cannot be stored as a value exactly; empty when they can.
QString valueRefusal(const char* value)
{
    const QByteArray bytes(value);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return leadingMarkText();
    // Bytes that are no UTF-8 would be stored with replacement characters.
    if (QString::fromUtf8(bytes).toUtf8() != bytes)
        return QCoreApplication::translate("JorvProps", "Der Text ist kein gültiger UTF-8-Text und wird nicht "
                                                        "gespeichert.");
    if (bytes.size() > JorvProps::maxValueBytes)
        return tooLongText(bytes.size());
    return QString();
}
} // namespace

JorvProps::JorvProps()
{
    theInstance = this;
}

JorvProps::~JorvProps()
{
    if (theInstance == this)
        theInstance = nullptr;
}

JorvProps* JorvProps::instance()
{
    if (!theInstance)
        new JorvProps();
    return theInstance;
}

void JorvProps::setDB(JorvDB* db)
{
    instance()->db = db;
    instance()->forget();
    createTable();
}

JorvProps::ReadScope::ReadScope()
{
    JorvProps* self = instance();
    if (self->readScopes++ == 0)
        self->scopeThread = QThread::currentThread();
}

JorvProps::ReadScope::~ReadScope()
{
    JorvProps* self = instance();
    if (--self->readScopes == 0) {
        self->scopeThread = nullptr;
        self->forget();
    }
}

void JorvProps::ReadScope::preload(const char* prefix)
{
    JorvProps* self = instance();
    if (!prefix || !self->remembering())
        return;
    QueryResult result;
    if (!self->readPrefix(prefix, result))
        return;
    // The first row of a key stored twice, as a read of the key alone.
    for (const QStringList& row : qAsConst(result.rows)) {
        const QByteArray key = row.value(0).toUtf8();
        if (!self->remembered.contains(key))
            self->remembered.insert(key, Remembered{ true, row.value(1) });
    }
    self->preloadedPrefixes.append(QByteArray(prefix));
}

bool JorvProps::remembering() const
{
    return readScopes > 0 && QThread::currentThread() == scopeThread;
}

bool JorvProps::recall(const QByteArray& key, Remembered* entry) const
{
    const auto known = remembered.constFind(key);
    if (known != remembered.constEnd()) {
        *entry = known.value();
        return true;
    }
    for (const QByteArray& prefix : preloadedPrefixes) {
        if (key.startsWith(prefix)) {
            *entry = Remembered();
            return true;
        }
    }
    return false;
}

void JorvProps::forget()
{
    remembered.clear();
    preloadedPrefixes.clear();
}

bool JorvProps::readPrefix(const char* prefix, QueryResult& result)
{
    if (!db || !prefix)
        return false;
    const QString text = QString::fromUtf8(prefix);
    return db->query(QStringLiteral("SELECT key, value FROM %1 WHERE substr(key, 1, %2) = %3;")
                         .arg(QLatin1String(tableName))
                         .arg(text.toUcs4().size())
                         .arg(sqlLiteral(text)),
                     result);
}

bool JorvProps::keys(const char* prefix, QStringList& found)
{
    found.clear();
    QueryResult result;
    if (!instance()->readPrefix(prefix, result))
        return false;
    for (const QStringList& row : qAsConst(result.rows))
        found << row.value(0);
    return true;
}

QString JorvProps::refusal(const QString& value)
{
    if (value.contains(QChar(0)))
        return JorvDB::embeddedNulText();
    if (value.startsWith(QChar(QChar::ByteOrderMark)))
        return leadingMarkText();
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // UTF-8 has no form for half a pair: it would be stored as '?'.
        return QCoreApplication::translate("JorvProps", "Der Text enthält an Stelle %1 ein unvollständiges Zeichen "
                                                        "und wird nicht gespeichert.")
            .arg(i + 1);
    }
    const int bytes = value.toUtf8().size();
    if (bytes > maxValueBytes)
        return tooLongText(bytes);
    return QString();
}

JorvDB* JorvProps::database()
{
    return instance()->db;
}

bool JorvProps::refuse(const QString& reason)
{
    if (JorvDB* db = database())
        db->lastError = reason;
    qDebug("JorvProps: write refused: %s", qPrintable(reason));
    return false;
}

QString JorvProps::lastError()
{
    const JorvDB* db = database();
    return db ? db->lastError : JorvDB::errorText(1);
}

void JorvProps::createTable()
{
    JorvDB* db = database();
    if (db && !db->tableExists(QString::fromLatin1(tableName)))
        db->exec(QString::asprintf("CREATE TABLE %s ( key VARCHAR(64), value VARCHAR(1024));", tableName));
}

bool JorvProps::lookUp(const char* key, QString& value, bool& found)
{
    JorvDB* db = database();
    found = false;
    value.clear();
    // Without a store nothing is stored.
    if (!db || !key)
        return true;
    JorvProps* self = instance();
    const bool remember = self->remembering();
    Remembered entry;
    bool read = true;
    if (!remember || !self->recall(QByteArray(key), &entry)) {
        QueryResult result;
        read = db->query(QStringLiteral("SELECT value FROM %1 WHERE key = %2;")
                             .arg(QLatin1String(tableName), sqlLiteral(QString::fromUtf8(key))),
                         result);
        entry.found = !result.rows.isEmpty() && !result.rows.first().isEmpty();
        if (entry.found)
            entry.value = result.rows.first().first();
        // A read that failed (a busy file) is tried again next time.
        if (remember && read)
            self->remembered.insert(QByteArray(key), entry);
    }
    found = entry.found;
    if (found)
        value = entry.value;
    return read;
}

QString JorvProps::getString(const char* key, const char* defaultText, bool* found)
{
    QString value;
    bool have = false;
    if (!lookUp(key, value, have))
        database()->unreadOutsideRead(QStringLiteral("setting %1").arg(QString::fromUtf8(key)));
    if (found)
        *found = have;
    if (!have)
        return defaultText ? fromText(defaultText) : QString(QLatin1String(""));
    return value;
}

int JorvProps::getInt(const char* key, int defaultValue, bool* found)
{
    bool have = false;
    const QString text = getString(key, nullptr, &have);
    if (found)
        *found = have;
    if (have && !text.isEmpty())
        return intFromText(text);
    return defaultValue;
}

bool JorvProps::getBool(const char* key, bool defaultValue, bool* found)
{
    return getInt(key, defaultValue ? 1 : 0, found) == 1;
}

bool JorvProps::runTransaction(const QString& statement, bool logged)
{
    const int n = transactionCounter++;
    if (db->inTransaction()) {
        // A caller's transaction is open (an import, say): the change
        // becomes part of it, in a savepoint. A transaction of its own could
        // not begin, and its ROLLBACK would end the caller's.
        const QString begin = QStringLiteral("BEGIN TRANSACTION props_%1;").arg(n);
        const QString name = QStringLiteral("props_%1").arg(n);
        QString nested = statement;
        if (nested.startsWith(begin))
            nested.replace(0, begin.size(), QStringLiteral("SAVEPOINT %1;").arg(name));
        if (logged)
            qDebug("%s", qPrintable(nested));
        const bool ok = db->exec(nested);
        forget();
        if (ok && db->exec(QStringLiteral("RELEASE %1;").arg(name)))
            return true;
        const QString reason = db->lastError;
        db->exec(QStringLiteral("ROLLBACK TO %1; RELEASE %1;").arg(name));
        db->lastError = reason;
        return false;
    }
    if (logged)
        qDebug("%s", qPrintable(statement));
    const bool ok = db->exec(statement);
    // Whatever the outcome, the store may have changed.
    forget();
    const QString end = ok ? QStringLiteral("COMMIT TRANSACTION props_%1;").arg(n)
                           : QStringLiteral("ROLLBACK TRANSACTION props_%1;").arg(n);
    if (logged)
        qDebug("%s", qPrintable(end));
    const bool ended = db->exec(end);
    if (ok && !ended) {
        // A COMMIT refused by a busy file leaves the transaction open; every
        // later statement would run inside it and be lost with it.
        const QString rollback = QStringLiteral("ROLLBACK TRANSACTION props_%1;").arg(n);
        if (logged)
            qDebug("%s", qPrintable(rollback));
        db->exec(rollback);
    }
    return ok && ended;
}

bool JorvProps::write(const char* key, const char* value)
{
    JorvProps* self = instance();
    if (!self->db || !key)
        return false;
    // A key is a fixed text of the program; one holding an apostrophe is a
    // programming error and refused. A value is stored exactly or refused.
    if (hasApostrophe(key))
        return false;
    if (value && !accepted(key, valueRefusal(value)))
        return false;
    // Whether the key is stored decides the statement: one the file would
    // not tell is no key that is missing (the reason is in lastError).
    bool found = false;
    QString stored;
    if (!lookUp(key, stored, found)) {
        ++self->transactionCounter;   // a failed write uses up its number too
        return false;
    }
    const QString k = sqlLiteral(QString::fromUtf8(key));
    const QString table = QLatin1String(tableName);
    QString statement;
    if (!value) {
        if (!found)
            return true;
        statement = QStringLiteral("BEGIN TRANSACTION props_%1;DELETE FROM %2 WHERE key = %3;")
                        .arg(self->transactionCounter)
                        .arg(table, k);
    } else {
        const QString v = sqlLiteral(QString::fromUtf8(value));
        if (found)
            statement = QStringLiteral("BEGIN TRANSACTION props_%1;UPDATE %2 SET value = %3 WHERE key = %4 ;")
                            .arg(self->transactionCounter)
                            .arg(table, v, k);
        else
            statement = QStringLiteral("BEGIN TRANSACTION props_%1;INSERT INTO %2 VALUES ( %3, %4 );")
                            .arg(self->transactionCounter)
                            .arg(table, k, v);
    }
    return self->runTransaction(statement, true);
}

bool JorvProps::setString(const char* key, const char* value)
{
    if (!database() || !key)
        return false;
    return write(key, value);
}

bool JorvProps::setString(const char* key, const QString& value)
{
    // What its UTF-8 form would hide: stored as C text, a value would end at
    // its first NUL, and half a surrogate pair would become '?'.
    return accepted(key, refusal(value)) && setString(key, value.toUtf8().constData());
}

bool JorvProps::setInt(const char* key, int value)
{
    return setString(key, QByteArray::number(value).constData());
}

QImage JorvProps::getImage(const char* key, bool* found)
{
    bool have = false;
    const QString text = getString(key, nullptr, &have);
    if (found)
        *found = have;
    QImage image;
    if (have)
        image.loadFromData(QByteArray::fromBase64(text.toUtf8()));
    return image;
}

bool JorvProps::setImage(const char* key, const QImage& image)
{
    JorvProps* self = instance();
    if (!self->db || !key || hasApostrophe(key))
        return false;
    QByteArray png;
    if (!image.isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const QString base64 = sqlLiteral(QString::fromLatin1(png.toBase64()));
    bool found = false;
    QString stored;
    if (!lookUp(key, stored, found)) {
        ++self->transactionCounter;
        return false;
    }
    const QString k = sqlLiteral(QString::fromUtf8(key));
    const QString table = QLatin1String(tableName);
    const QString statement =
        found ? QStringLiteral("BEGIN TRANSACTION props_%1;UPDATE %2 SET value = %3 WHERE key = %4 ;")
                    .arg(self->transactionCounter)
                    .arg(table, base64, k)
              : QStringLiteral("BEGIN TRANSACTION props_%1;INSERT INTO %2 VALUES ( %3, %4 );")
                    .arg(self->transactionCounter)
                    .arg(table, k, base64);
    return self->runTransaction(statement, false);
}

bool JorvProps::getNameFormat()
{
    QString text;
    bool found = false;
    if (!lookUp("NAMEFORMAT", text, found)) {
        // The file would not tell: the order in force stays.
        database()->unreadOutsideRead(QStringLiteral("setting NAMEFORMAT"));
        return lastNameFirst;
    }
    lastNameFirst = found && !text.isEmpty() && intFromText(text) == 1;
    return lastNameFirst;
}

bool JorvProps::setNameFormat(int format)
{
    lastNameFirst = format == 1;
    return setInt("NAMEFORMAT", format);
}

bool JorvProps::getStartgemeinschaft(int n)
{
    snprintf(numberedKey, sizeof(numberedKey), "%s%d", "STARTGEMEINSCHAFT_", n);
    return getInt(numberedKey, n > 1 ? 1 : 0) > 0;
}

bool JorvProps::setStartgemeinschaft(int n, bool on)
{
    snprintf(numberedKey, sizeof(numberedKey), "%s%d", "STARTGEMEINSCHAFT_", n);
    return setInt(numberedKey, on ? 1 : 0);
}

int JorvProps::getDefaultClub() { return getInt("DEFAULT_CLUB", 0); }
bool JorvProps::setDefaultClub(int id) { return setInt("DEFAULT_CLUB", id); }
bool JorvProps::getHeaderLayout() { return getInt("HEADER_LAYOUT", 0) == 1; }
bool JorvProps::setHeaderLayout(int layout) { return setInt("HEADER_LAYOUT", layout); }
int JorvProps::getHeaderContent() { return getInt("HEADER_CONTENT", 7); }
bool JorvProps::setHeaderContent(int content) { return setInt("HEADER_CONTENT", content); }
bool JorvProps::getBannerLayout() { return getInt("BANNER_LAYOUT", 1) != 0; }
bool JorvProps::setBannerLayout(int layout) { return setInt("BANNER_LAYOUT", layout); }
int JorvProps::getHeaderMaxHeight() { return getInt("HEADER_MAX_HEIGHT", 64); }
bool JorvProps::setHeaderMaxHeight(int height) { return setInt("HEADER_MAX_HEIGHT", height); }

char JorvProps::getDezimalSeparation()
{
    const QString text = getString("DEZIMALSEPARATION", ",");
    const QByteArray bytes = text.toLatin1();
    return bytes.isEmpty() ? ',' : bytes.at(0);
}

bool JorvProps::setDezimalSeparation(char mark)
{
    if (!database())
        return false;
    const char text[2] = {mark, '\0'};
    if (!setString("DEZIMALSEPARATION", text))
        return false;
    // Points are written with it from now on, also while another program
    // holds the file next (decimalMark() keeps what it read last).
    decimalMark();
    return true;
}

QImage JorvProps::getHeaderLogo(int n)
{
    const QByteArray key = QByteArray("HEADER_LOGO_") + QByteArray::number(n);
    QString text;
    bool found = false;
    if (!lookUp(key.constData(), text, found)) {
        // A logo the file would not tell is not missing: no image file
        // stands in for it, and nothing is stored over it.
        database()->unreadOutsideRead(QStringLiteral("setting %1").arg(QLatin1String(key)));
        return QImage();
    }
    QImage image;
    if (found) {
        image.loadFromData(QByteArray::fromBase64(text.toUtf8()));
        return image;
    }
    qDebug("logo %s not present", key.constData());
    if (n == 0)
        image.load(QStringLiteral("logo_left.png"));
    else if (n == 1)
        image.load(QStringLiteral("logo_right.png"));
    setHeaderLogo(n, image);
    return image;
}

bool JorvProps::setHeaderLogo(int n, const QImage& image)
{
    const QByteArray key = QByteArray("HEADER_LOGO_") + QByteArray::number(n);
    return setImage(key.constData(), image);
}
