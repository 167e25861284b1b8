// Settings that belong to the open competition file, kept in its table
// "JorvProps" as key/value texts.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class JorvDB;
struct QueryResult;
class QThread;

// Order of persons' names: true = last name first. Follows the stored
// "NAMEFORMAT" whenever it is read or written.
extern bool lastNameFirst;

class JorvProps : public QObject
{
public:
    JorvProps();
    ~JorvProps() override;

    static JorvProps* instance();

    // While one lives, the store reads each key once and answers it from
    // memory afterwards (on the thread that made the scope): a list that
    // builds a row per record asks the same settings for every row. Keys
    // that start with a prefix given to preload() are read together in one
    // statement. Every write through the store and every change of its
    // database forget what was read. Scopes nest; the memory goes with the
    // outermost.
    class ReadScope
    {
    public:
        ReadScope();
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;
        void preload(const char* prefix);
    };

    // Binds the store to an open database (an AddressDB or one of its
    // descendants) and creates the table when it is missing.
    static void setDB(JorvDB* db);
    static JorvDB* database();
    static void createTable();

    // The longest text value in bytes of UTF-8: the suite's other programs
    // read a value into a buffer of 1024 bytes.
    static constexpr int maxValueBytes = 1023;
    // Why a text cannot be stored exactly as it is (a NUL character, half
    // of a UTF-16 surrogate pair, more than maxValueBytes bytes); empty when
    // it can.
    static QString refusal(const QString& value);
    // Why the last write was refused: the bound database's last error, or
    // that no database is bound.
    static QString lastError();
    // A write refused before it reached the store, for the reason given: it
    // becomes lastError() and goes to the log; false.
    static bool refuse(const QString& reason);

    // The stored value of key (found: it is stored); false, with the reason
    // in the database's lastError, when it cannot be read, which is no key
    // that is not stored.
    static bool lookUp(const char* key, QString& value, bool& found);
    static QString getString(const char* key, const char* defaultText = nullptr, bool* found = nullptr);
    static int getInt(const char* key, int defaultValue, bool* found = nullptr);
    static bool getBool(const char* key, bool defaultValue, bool* found = nullptr);
    // The stored keys that start with prefix; false, with the reason in the
    // database's lastError, when they cannot be read.
    static bool keys(const char* prefix, QStringList& found);
    // Stores the value exactly, or removes the key for a null value. A value
    // that is no valid UTF-8 or longer than maxValueBytes is refused: false,
    // nothing changed, the reason in the database's lastError. So is every
    // write the database refuses.
    static bool write(const char* key, const char* value);
    static bool setString(const char* key, const char* value);
    // The same for a text; one refusal() names is refused.
    static bool setString(const char* key, const QString& value);
    static bool setInt(const char* key, int value);
    static QImage getImage(const char* key, bool* found = nullptr);
    static bool setImage(const char* key, const QImage& image);

    static bool getNameFormat();
    static bool setNameFormat(int format);
    static bool getStartgemeinschaft(int n);
    static bool setStartgemeinschaft(int n, bool on);
    static int getDefaultClub();
    static bool setDefaultClub(int id);
    static bool getHeaderLayout();
    static bool setHeaderLayout(int layout);
    static int getHeaderContent();
    static bool setHeaderContent(int content);
    static bool getBannerLayout();
    static bool setBannerLayout(int layout);
    static int getHeaderMaxHeight();
    static bool setHeaderMaxHeight(int height);
    static char getDezimalSeparation();
    static bool setDezimalSeparation(char mark);
    static QImage getHeaderLogo(int n);
    static bool setHeaderLogo(int n, const QImage& image);

    JorvDB* db = nullptr;
    int transactionCounter = 0;

private:
    bool runTransaction(const QString& statement, bool logged);
    // The keys and values of the keys that start with prefix.
    bool readPrefix(const char* prefix, QueryResult& result);

    // What a read scope remembers of a key.
    struct Remembered
    {
        bool found = false;
        QString value;
    };
    bool remembering() const;
    // Whether the key is remembered; then *entry holds it. A key of a
    // preloaded prefix that was not stored is remembered as not found.
    bool recall(const QByteArray& key, Remembered* entry) const;
    void forget();

    int readScopes = 0;
    QThread* scopeThread = nullptr;
    QHash<QByteArray, Remembered> remembered;
    QList<QByteArray> preloadedPrefixes;
};
