#include "uciid.h"

#include "usermessages.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPalette>
#include <QTemporaryFile>
#include <QWidget>

QRegExp uciIdPattern(QString::asprintf("[0-9]{%d}", 11), Qt::CaseSensitive, QRegExp::RegExp);

void UciId::setText(const QString& value)
{
    text = value.simplified().remove(QLatin1Char(' '));
}

UciId& UciId::operator=(const QString& value)
{
    text = value;
    return *this;
}

bool UciId::isValid() const
{
    return uciIdPattern.exactMatch(text);
}

UCIValidator::UCIValidator(QObject* parent)
    : QRegExpValidator(parent)
{
}

QValidator::State UCIValidator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos)
    State state = Invalid;
    if (uciIdPattern.exactMatch(input))
        state = Acceptable;
    else if (uciIdPattern.matchedLength() > 0)
        state = Intermediate;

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
                      .arg(displayName);
    prompt.icon = QMessageBox::Warning;
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
    askUser(prompt);
}

bool copyFile(const QString& source, const QString& target)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists())
        return false;
    const QFileInfo targetInfo(target);
    if (!targetInfo.exists())
        return QFile::copy(source, target);
    if (sourceInfo.canonicalFilePath() == targetInfo.canonicalFilePath())
        return true;

    // Copy beside the target first; the old target goes only when the copy
    // is complete.
    QString copyPath;
    {
        QTemporaryFile placeholder(target + QStringLiteral(".XXXXXX"));
        if (!placeholder.open())
            return false;
        copyPath = placeholder.fileName();
    }
    if (!QFile::copy(source, copyPath)) {
        QFile::remove(copyPath);
        return false;
    }
    if (!QFile::remove(target)) {
        QFile::remove(copyPath);
        return false;
    }
    return QFile::rename(copyPath, target);
}
