// Test support: every test program runs in a fresh temporary working folder,
// and no message box, question, file dialog or modal dialog ever waits for a
// user (an unexpected one is logged and answered with its default, a dialog
// with Rejected, without being shown).
#pragma once

#include <QUrl>

#include "core/localtime.h"
#include "core/usermessages.h"

#include <QList>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QString>
#include <QHash>
#include <QTemporaryDir>
#include <QTranslator>

#include <memory>

// The temporary working folder this test program was started in.
QString testWorkDir();

// A path for a new file in the working folder ("name" made unique per call).
QString tempFilePath(const QString& name);

// A folder below the working folder, made with its parents, whose absolute
// path has exactly this many bytes of UTF-8 and ends in an 'ä' (two bytes)
// when umlaut is set; empty when it cannot be made.
QString folderOfPathBytes(int bytes, bool umlaut = false);

// Per-user settings of this test only (organisation "Kavo_Velto"), kept in
// the working folder, never the user's.
void useTestSettings(const QString& applicationName);

// The IDs of these letters, in their order, as letters gives them (a letter
// not in letterIds as 0): for tables that name athletes by letter.
QList<int> idsOfLetters(const QHash<QChar, int>& letterIds, const QString& letters);

// Writes a file with these bytes, creating its folders; false on failure.
bool writeTestFile(const QString& path, const QByteArray& bytes);

// How many descriptors of this process have the file at path open.
int openDescriptors(const QString& path);

// Empty elements <a a0="x" a1="x" ...>, each carrying this many attributes,
// repeated: little compressed, a tree of gigabytes once read whole.
QByteArray attributeHeavyElements(int attributes, int elements);

// Path of a file below tests/data/.
QString testDataPath(const QString& relative);

// The pages of a PDF file written by a QPrinter ("/Type /Page" objects, not
// "/Pages"); -1 when the file is missing or no complete PDF.
int pdfPageCount(const QString& path);

// The text of a PDF file as pdftotext reads it, its layout kept; empty when
// it cannot.
QString pdfLayoutText(const QString& path);

class QMessageBox;

// A modal dialog that ran through runDialog() while a PromptRecorder lived.
struct RecordedDialog
{
    QString className;            // the dialog's meta-object class name
    QString title;                // its window title when it ran
};

// Records every prompt shown and every dialog run while it lives and answers
// them: first from the queued answers, then prompts with their default
// button (check box unchanged) and dialogs with Rejected. Dialogs are never
// shown: a queued action may act on the dialog (fill fields, change the
// printer, wait) and returns the result; the dialog is then closed with
// done(result) unless the action closed it itself. A message that does not
// wait is recorded in prompts too, and its box is made (deleting itself when
// closed) but not shown; boxes still open go with the recorder.
class PromptRecorder
{
public:
    using DialogAction = std::function<int(QDialog&)>;

    PromptRecorder();
    ~PromptRecorder();
    PromptRecorder(const PromptRecorder&) = delete;
    PromptRecorder& operator=(const PromptRecorder&) = delete;

    void queueAnswer(int button, const QString& path = QString());
    void queueAnswer(const UserAnswer& answer);
    // Clicks the action button with this index; the check box ends as given.
    void queueAction(int index, bool checked = false);
    // Ends the next dialog with this result.
    void queueDialog(int result);
    void queueDialog(DialogAction action);

    QList<UserPrompt> prompts;
    QList<RecordedDialog> dialogs;
    // The boxes of the messages that do not wait, in order; null once closed.
    QList<QPointer<QMessageBox>> boxes;

private:
    QList<UserAnswer> answers;
    QList<DialogAction> dialogActions;
    UserPromptHandler previous;
    DialogRunner previousRunner;
    ModelessPromptHandler previousModeless;
};

// While it lives, every file, address or mail handed to the desktop's
// default programs is recorded instead of opened; the opener answers with
// answer, a mail's answer through the event loop as the desktop's comes.
class DesktopRecorder
{
public:
    explicit DesktopRecorder(bool answer = true);
    ~DesktopRecorder();
    DesktopRecorder(const DesktopRecorder&) = delete;
    DesktopRecorder& operator=(const DesktopRecorder&) = delete;

    QList<QUrl> urls;
    // How many mails have had their answer.
    int mailsAnswered() const { return *answered; }

private:
    std::shared_ptr<int> answered = std::make_shared<int>(0);
    DesktopOpener previous;
    MailOpener previousMail;
};

// While it lives, the program's standard openers take what they open, and
// the search path (PATH) holds only a stand-in for the desktop's opener
// (xdg-open) that records its arguments and ends as the real one does: with
// the exit status given (0 a program took the link, 3 no program for it,
// 4 the program failed), at once, after the seconds given (as the real one
// while it starts a mail program), or once released (as one that runs the
// mail program until it is closed); with none, no opener is on the path.
class DesktopOpenerStandIn
{
public:
    static constexpr int none = -1;
    static constexpr int untilReleased = -1;

    explicit DesktopOpenerStandIn(int exitStatus, int seconds = 0);
    ~DesktopOpenerStandIn();
    DesktopOpenerStandIn(const DesktopOpenerStandIn&) = delete;
    DesktopOpenerStandIn& operator=(const DesktopOpenerStandIn&) = delete;

    // The arguments of each run of the stand-in, in order of their start.
    QList<QStringList> runs() const;
    // How many runs have ended.
    int ended() const;
    // Lets the runs waiting for it end (untilReleased).
    void release() const;

private:
    QString folder;
    QByteArray previousPath;
    DesktopOpener previous;
    MailOpener previousMail;
};

// While it lives, today's date (currentDay()) is the day given; then the
// system's again.
class TodayScope
{
public:
    explicit TodayScope(const QDate& day) { setCurrentDay(day); }
    ~TodayScope() { setCurrentDay(QDate()); }
    TodayScope(const TodayScope&) = delete;
    TodayScope& operator=(const TodayScope&) = delete;
};

// While it lives, every window's screen has the free area given
// (setScreenRoom()), as a laptop's screen with its task bar would have on
// the headless test machine; then each screen's own again.
class ScreenRoomScope
{
public:
    explicit ScreenRoomScope(const QRect& room) { setScreenRoom(room); }
    ~ScreenRoomScope() { setScreenRoom(QRect()); }
    ScreenRoomScope(const ScreenRoomScope&) = delete;
    ScreenRoomScope& operator=(const ScreenRoomScope&) = delete;
};

// While it lives, the default locale (QLocale::setDefault) is the one
// named ("de_DE", "en_GB"): the program as on a machine of that language;
// then the one before.
class DefaultLocaleScope
{
public:
    explicit DefaultLocaleScope(const QString& name) { QLocale::setDefault(QLocale(name)); }
    ~DefaultLocaleScope() { QLocale::setDefault(previous); }
    DefaultLocaleScope(const DefaultLocaleScope&) = delete;
    DefaultLocaleScope& operator=(const DefaultLocaleScope&) = delete;

private:
    QLocale previous;
};

// The languages a user's system may have, for the tests of texts that must
// read the same under every one: C, English and German.
inline QStringList userLocales()
{
    return {QStringLiteral("C"), QStringLiteral("en_US"), QStringLiteral("de_DE")};
}

// While it lives, the process's local time is that of the zone (an IANA
// name such as "Europe/Berlin", as TZ takes it); then the zone before.
class TimeZoneScope
{
public:
    explicit TimeZoneScope(const QByteArray& zone);
    ~TimeZoneScope();
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    QByteArray previous;
    bool wasSet = false;
};

// While it lives, TZ is unset and the system's zone file that the core
// library names (nameSystemTimeZone()) is one of the test: a symbolic link,
// as /etc/localtime is, to a copy of a zone of the system (an IANA name such
// as "Europe/Berlin"). change() points it to another zone the way the system
// changes its zone: a new link takes the place of the old one. Then TZ names
// what it named before.
class SystemZoneScope
{
public:
    explicit SystemZoneScope(const QByteArray& zone);
    ~SystemZoneScope();
    SystemZoneScope(const SystemZoneScope&) = delete;
    SystemZoneScope& operator=(const SystemZoneScope&) = delete;

    bool change(const QByteArray& zone);

    // The zone file was made and named.
    bool named = false;

private:
    QString zoneCopy(const QByteArray& zone);

    QTemporaryDir folder;
    QString zoneFile;
    QByteArray previous;
    bool wasSet = false;
    bool tzUnset = false;
};

// While it lives, writes that would make a file of this process larger than
// the limit fail ("File too large"), also for root, who ignores file
// permissions. active tells whether the limit could be set.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active = false;

private:
    quint64 previousLimit = 0;
    void (*previousHandler)(int) = nullptr;
};

// Whether the tests are built with AddressSanitizer, which makes them
// several times slower and reserves far more address space than it uses.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitizedBuild = true;
#else
constexpr bool sanitizedBuild = false;
#endif
#else
constexpr bool sanitizedBuild = false;
#endif

// Whether a figure of cost (processor time, a ratio of two times) decides a
// test: in the normal build only. Under the sanitizers the cost of their
// allocator and shadow memory follows what the machine's memory and caches
// give them, not what the code does; there the same code runs at sizes that
// reach the bounds, and its outcome, memory and refusals decide.
constexpr bool costDecides = !sanitizedBuild;

// Whether the tests are built with ThreadSanitizer, which makes every
// thread many times slower, and one more than another.
#if defined(__SANITIZE_THREAD__)
constexpr bool threadSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool threadSanitizedBuild = true;
#else
constexpr bool threadSanitizedBuild = false;
#endif
#else
constexpr bool threadSanitizedBuild = false;
#endif

// The processor time of the calling thread so far, in milliseconds: what a
// piece of work costs, however busy the machine is with other tests.
qint64 threadProcessorMs();

// The processor time a reading of a hostile file may cost the thread before
// it counts as stalled, in the normal build (costDecides): generous, and
// well within the time of a hung test. Under the sanitizers no time
// decides; the test's own time limit ends a reading that hangs.
constexpr qint64 stallMilliseconds = 60000;

// Fails the test when the work since before (threadProcessorMs()) cost the
// thread stallMilliseconds or more, in the normal build.
#define VERIFY_NOT_STALLED(before)                                                                \
    do {                                                                                          \
        const qint64 stallCost_ = threadProcessorMs() - (before);                                 \
        QVERIFY2(!costDecides || stallCost_ < stallMilliseconds,                                  \
                 qPrintable(QStringLiteral("%1 ms of processor time").arg(stallCost_)));          \
    } while (false)

// While it lives, the process may take at most this many megabytes more
// memory than it held when the limit was made, so that a reader that blows
// up fails its test instead of exhausting the machine: the address space is
// limited (an allocation beyond it fails), or, under AddressSanitizer, which
// reserves far more address space than it uses, a watchdog ends the process
// when its resident size goes beyond the limit.
class MemoryLimit
{
public:
    explicit MemoryLimit(qint64 megabytes);
    ~MemoryLimit();
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;

private:
    struct Watchdog;
    Watchdog* watchdog = nullptr;
    quint64 previousLimit = 0;
    bool limited = false;
};

// Collects the messages of the run while it lives (and keeps them out of
// the test output). Messages may come from any thread; while another thread
// may still log, read them through count, has and lines, not messages. A log
// begun while another lives takes the messages until it ends; then the other
// takes them again.
class DebugLog
{
public:
    DebugLog();
    ~DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    int count(const QString& message) const;
    bool has(const QString& message) const;
    QStringList lines() const;
    // Every message of that level (debug, warning, ...) since the log began;
    // clearing messages does not touch them.
    QStringList lines(QtMsgType type) const;
    // When the message was written, each time since the log began: the
    // milliseconds of the monotonic clock (QElapsedTimer's reference), read
    // as the program wrote it, so that the times say when the program did
    // what it logs, however late a peer in the test saw it.
    QList<qint64> timesOf(const QString& message) const;

    QStringList messages;

private:
    struct Entry
    {
        QtMsgType type;
        QString text;
        qint64 at;
    };
    static void record(QtMsgType, const QMessageLogContext&, const QString& message);
    static DebugLog* current;
    DebugLog* outer;
    QtMessageHandler previous;
    QList<Entry> levelled;
};

// A translator of a few texts, for language changes in tests: texts maps
// "context|source" to the translation; other texts stay untranslated.
class TestTranslator : public QTranslator
{
public:
    QHash<QString, QString> texts;

    bool isEmpty() const override { return texts.isEmpty(); }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return texts.value(QString::fromUtf8(context) + QLatin1Char('|') + QString::fromUtf8(source));
    }
};
