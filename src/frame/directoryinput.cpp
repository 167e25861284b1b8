#include "directoryinput.h"

#include "core/helpers.h"
#include "core/jorvprops.h"
#include "core/usermessages.h"
#include "settingwarning.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

DirectoryInput::DirectoryInput(QWidget* parent, const QString& path, const char* propKey)
    : QWidget(parent), m_pathEdit(new QLineEdit(path, this)), m_lastText(path)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pathEdit->setObjectName(QStringLiteral("pathEdit"));
    layout->addWidget(m_pathEdit);
    auto* browse = new QPushButton(tr("Browse ..."), this);
    browse->setObjectName(QStringLiteral("browseButton"));
    browse->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(browse);
    connect(browse, &QPushButton::clicked, this, &DirectoryInput::BrowseDirs);
    if (propKey) {
        m_propKey = QString::fromUtf8(propKey);
        connect(m_pathEdit, &QLineEdit::editingFinished, this, &DirectoryInput::updateProps);
        connect(m_pathEdit, &QLineEdit::textChanged, this, &DirectoryInput::edited);
    }
}

QString DirectoryInput::text() const
{
    return m_pathEdit->text();
}

QString DirectoryInput::checkedPath()
{
    const QString text = m_pathEdit->text();
    if (text.isEmpty())
        return QString();
    const QFileInfo info(text);
    if (info.isDir())
        return info.absoluteFilePath();
    UserPrompt prompt;
    prompt.icon = QMessageBox::Warning;
    prompt.parent = this;
    prompt.text = info.exists() ? tr("<b>%1</b> ist kein Verzeichnis!").arg(text.toHtmlEscaped())
                                : tr("Das angegebene Verzeichnis: <b>%1</b> existiert nicht!").arg(text.toHtmlEscaped());
    askUser(prompt);
    return QString();
}

void DirectoryInput::edited()
{
    m_edited = true;
}

void DirectoryInput::updateProps()
{
    if (!m_edited)
        return;
    m_edited = false;
    const QString path = checkedPath();
    if (path.isEmpty()) {
        // Putting the accepted text back is no edit of the user's.
        const QSignalBlocker blocker(m_pathEdit);
        m_pathEdit->setText(m_lastText);
    } else if (!m_propKey.isEmpty() && !JorvProps::setString(m_propKey.toLatin1().constData(), path)) {
        // A folder the store refuses stays in the field to be corrected and
        // is tried again on the next way out; the last accepted text stays
        // what a wrong folder brings back.
        warnSettingNotStored(tr("Verzeichnis"), this);
        m_edited = true;
        return;
    }
    m_lastText = m_pathEdit->text();
}

void DirectoryInput::BrowseDirs()
{
    UserPrompt prompt;
    prompt.kind = UserPrompt::Directory;
    prompt.title = tr("Verzeichnisauswahl");
    prompt.directory = m_pathEdit->text();
    prompt.parent = this;
    const QString folder = askUser(prompt).path;
    if (folder.isEmpty())
        return;
    m_pathEdit->setText(folder);
    updateProps();
}

DirPropDialog::DirPropDialog(QWidget* parent, const DirProp* rows, bool withOk) : QDialog(parent)
{
    setWindowTitle(tr("Pfad Einstellung"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    form->setLabelAlignment(Qt::AlignRight);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addLayout(form);
    for (const DirProp* row = rows; row && row->label && row->propKey; ++row) {
        const QString folder = JorvProps::getString(row->propKey, "");
        form->addRow(QStringLiteral("<b>%1:</b>").arg(fromText(row->label)),
                     new DirectoryInput(this, folder, row->propKey));
    }
    if (withOk) {
        auto* buttons = new QHBoxLayout();
        buttons->addStretch(10);
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("okButton"));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(ok);
        buttons->addStretch(10);
        layout->addLayout(buttons);
    }
}
