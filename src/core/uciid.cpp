/*
 * Normalises and checks UCI-IDs, colours the input field while one is typed, warns about a missing
 * one, and copies files. Typed input is judged by validate() through the shared uciIdPattern,
 * whereas a stored UciId is tested character by character. copyFile() is independent of the rest
 * and reports failure by its return value and an optional text.
 */
#include "uciid.h"

#include "helpers.h"
#include "usermessages.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPalette>
#include <QSaveFile>
#include <QWidget>

#include <algorithm>

QRegExp uciIdPattern(QString::asprintf("[0-9]{%d}", 11), Qt::CaseSensitive, QRegExp::RegExp);

void UciId::setText(const QString& value)
{
    // simplified() first turns tabs and line breaks into blanks, so that removing blanks catches
    // them too: "100 012 34567" becomes "10001234567".
    text = value.simplified().remove(QLatin1Char(' '));
}

UciId& UciId::operator=(const QString& value)
{
    text = value;
    return *this;
}

// Compares with '0' to '9' because QChar::isDigit() would also take the digits of other scripts.
// No pattern is matched, so the state kept in uciIdPattern stays as it was.
bool UciId::isValid() const
{
    // What uciIdPattern matches whole: eleven digits 0-9.
    return text.size() == 11
           && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

UCIValidator::UCIValidator(QObject* parent)
    : QRegExpValidator(parent)
{
}

QValidator::State UCIValidator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos)
    State state = Invalid;
    // Has to come before matchedLength(), which reports on this very match: after a failed one it
    // gives the length of the partial match, 3 for "123" (Intermediate) and 0 for "abc" (Invalid).
    if (uciIdPattern.exactMatch(input))
        state = Acceptable;
    else if (uciIdPattern.matchedLength() > 0)
        state = Intermediate;

    // The palette starts without colours of its own, so setting it for acceptable input takes an
    // earlier red away again.
    if (QWidget* widget = qobject_cast<QWidget*>(parent())) {
        QPalette palette;
        if (state != Acceptable)
            palette.setBrush(widget->foregroundRole(), QBrush(QColor(QStringLiteral("red")), Qt::SolidPattern));
        widget->setPalette(palette);
    }
    return state;
}

QString UCIValidator::nationOfLicence(const QString& licence)
{
    static QRegExp oldLicencePattern(QStringLiteral("[A-Z]{3}[0-9]{8}"), Qt::CaseSensitive, QRegExp::RegExp);
    if (oldLicencePattern.exactMatch(licence))
        return licence.left(3);
    return QString();
}

void UCIValidator::warnMissingUciId(const QString& displayName)
{
    UserPrompt prompt;
    prompt.title = QStringLiteral("UCI-Licence");
    prompt.text = QCoreApplication::translate(
                      "UciLicence",
                      "Für den Sportler <b>%1</b> ist nicht die <b>11-stellige UCI-ID</b> als Lizenz "
                      "hinterlegt!<br><br>Bitte korrigieren Sie dies!")
                      .arg(isolatedNameHtml(displayName));
    prompt.icon = QMessageBox::Warning;
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
    // The answer is not needed, as OK is the only button.
    askUser(prompt);
}

namespace {

bool copyFailed(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool copyFile(const QString& source, const QString& target, QString* error)
{
    const QFileInfo sourceInfo(source);
    const QFileInfo targetInfo(target);
    // Canonical paths see through links and relative parts. Both files must exist, since the
    // canonical path of a missing file is empty and two missing files would seem the same.
    if (sourceInfo.exists() && targetInfo.exists()
        && sourceInfo.canonicalFilePath() == targetInfo.canonicalFilePath())
        return true;

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return copyFailed(error, in.errorString());
    // The copy goes to a new file beside the target, which replaces the
    // target only once it is complete.
    QSaveFile out(target);
    // Unbuffered, so that every failing write reports itself here.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return copyFailed(error, out.errorString());
    while (!in.atEnd()) {
        // Read in blocks of 65536 bytes, so a large file is never held in memory whole.
        const QByteArray block = in.read(1 << 16);
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            return copyFailed(error, in.errorString());
        // A short write is followed by a failing one that tells why.
        for (qint64 done = 0; done < block.size();) {
            const qint64 written = out.write(block.constData() + done, block.size() - done);
            if (written <= 0)
                return copyFailed(error, out.errorString());
            done += written;
        }
    }
    // Only this puts the new file in the target's place; after an earlier return the destructor of
    // out discards it.
    if (!out.commit())
        return copyFailed(error, out.errorString());
    return true;
}
