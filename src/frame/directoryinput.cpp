/*
 * Folder fields that check a typed or browsed folder and write it to the property store, and a
 * dialog that builds a column of such fields from a table. Typing marks a field as edited; leaving
 * it runs the check and then the store, and browsing ends in the same step. The last accepted text
 * is kept beside the field to replace a refused one.
 */
#include "directoryinput.h"

#include "core/helpers.h"
#include "core/jorvprops.h"
#include "core/usermessages.h"
#include "settingsread.h"
#include "settingwarning.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

// The initial path counts as accepted. Without a key neither signal is connected, so typing sets
// no mark and updateProps() returns at once.
DirectoryInput::DirectoryInput(QWidget* parent, const QString& path, const char* propKey)
    : QWidget(parent), m_pathEdit(new QLineEdit(path, this)), m_lastText(path)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pathEdit->setObjectName(QStringLiteral("pathEdit"));
    layout->addWidget(m_pathEdit);
    auto* browse = new QPushButton(tr("Browse ..."), this);
    browse->setObjectName(QStringLiteral("browseButton"));
    // A click leaves the focus in the field, so a half-typed path is not checked and refused
    // before the folder dialog opens.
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

void DirectoryInput::setStoredPath(const QString& path)
{
    // Unblocked, textChanged would call edited(), and leaving the field would write back what was
    // just read.
    const QSignalBlocker blocker(m_pathEdit);
    m_pathEdit->setText(path);
    m_lastText = path;
    m_edited = false;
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
    // Cleared before the check: a warning that takes the focus makes the field emit
    // editingFinished again, and the nested call must return above instead of warning twice.
    m_edited = false;
    const QString path = checkedPath();
    // An emptied field comes here too, without a warning: the last accepted text returns and the
    // store is not touched.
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
    // Kept as typed, not as stored: with /srv as the working directory, "data" is stored as
    // /srv/data while the field goes on showing "data".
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
    // With a key this emits textChanged, which sets the mark updateProps() needs; choosing the
    // folder already shown sets no new mark.
    m_pathEdit->setText(folder);
    updateProps();
}

DirPropDialog::DirPropDialog(QWidget* parent, const DirProp* rows, bool withOk) : QDialog(parent)
{
    setWindowTitle(tr("Pfad Einstellung"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QWidget(this);
    auto* form = new QFormLayout(fields);
    form->setContentsMargins(0, 0, 0, 0);
    form->setLabelAlignment(Qt::AlignRight);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    QList<QPair<DirectoryInput*, QByteArray>> inputs;
    for (const DirProp* row = rows; row && row->label && row->propKey; ++row) {
        auto* input = new DirectoryInput(fields, QString(), row->propKey);
        form->addRow(QStringLiteral("<b>%1:</b>").arg(fromText(row->label)), input);
        inputs.append({input, QByteArray(row->propKey)});
    }
    // Shared by both functions below, which may run again after the constructor has returned.
    const auto folders = std::make_shared<QStringList>();
    auto* settings = new SettingsRead(
        this, JorvProps::database(),
        [inputs, folders] {
            // A repeated read must start empty, since folders and inputs are matched by index.
            folders->clear();
            for (const auto& input : inputs)
                folders->append(JorvProps::getString(input.second.constData(), ""));
            return true;
        },
        [inputs, folders] {
            for (int i = 0; i < inputs.size(); ++i)
                inputs.at(i).first->setStoredPath(folders->value(i));
        });
    layout->addWidget(settings->notice());
    layout->addWidget(fields);
    settings->guard(fields);
    settings->load();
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
