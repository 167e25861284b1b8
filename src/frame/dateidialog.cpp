/*
 * Lets the user choose a format and a name for a file to import or export, and closes only on a
 * name that passes the checks. The format selector and the name field hold the state: browsing and
 * setFilename() fill them, and the getters read them back. Both buttons, OK and cancel, end in
 * done(), which lets a rejection through at once and sends an acceptance via placedName() to
 * acceptImport() or acceptExport(). Those two either call refuse() and leave the dialog open, or
 * call closeAccepted(), which stores the final name before the result is set. The static functions
 * need no dialog and serve other callers as well.
 */
#include "dateidialog.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/usermessages.h"
#include "frame/applicationwindow.h"
#include "frame/iconprovider.h"
#include "frame/importformat.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdbselector.h"
#include "frame/jorvtoucharea.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextCodec>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Reading needs one Kavo row for both the plain and the compressed form, while writing has to
// decide between them, hence the two rows in exportFormats. The row with the null name stops the
// loop in the constructor.
const DateiFormat importFormats[] = {
    { "Kavo  (XML,XQZ)", ImportKavo },
    { "BDR/Kuras  (XML)", ImportKurasXml },
    { "HKG - CAHK (XLS,XLSX)", ImportWorkbook },
    { nullptr, 0 },
};

const DateiFormat exportFormats[] = {
    { "Jorv/Kavo (XML)", ImportKavoXml },
    { "Kavo compressed (XQZ)", ImportKavoXqz },
    { "BDR/Kuras  (XML)", ImportKurasXml },
    { "PDF (PDF)", ImportPdf },
    { nullptr, 0 },
};

// The file browser's filter entry of a format; empty for formats without one.
QString filterEntry(int format)
{
    // Each entry ends in ";;", Qt's separator between filters, so BrowseFile can append its entry
    // for all files directly. Ids that neither built-in table contains, such as ImportToskCsv,
    // matter when a caller passes a table of its own.
    switch (format) {
    case ImportKurasXml: return QStringLiteral("Kuras (*.XML *.xml);;");
    case ImportKavoXml: return QStringLiteral("Jorv/Kavo (*.xml *.XML);;");
    case ImportKavoXqz: return QStringLiteral("Kavo compressed (*.xqz *.XQZ);;");
    case ImportKavo: return QStringLiteral("Kavo  (*.xml *.XML *.xqz *.XQZ);;");
    case ImportPdf: return QStringLiteral("PDF (*.pdf *.PDF);;");
    case ImportJudgementCsv:
    case ImportToskCsv: return QStringLiteral("CVS-Export (*.csv *.CSV);;");
    case ImportJudgementXls: return QStringLiteral("Excel-Export (*.xls *.XLS);;");
    case ImportDatabase: return QStringLiteral("Kavo/Velto-Qt Datanbank (*.ldb *.LDB);;");
    case ImportWorkbook: return QStringLiteral("HKG - CAHK (*.xls *.XLS *.xlsx *.XLSX);;");
    case ImportToskXml: return QStringLiteral("Xml Meldung (*.XML *.xml);;");
    default: return QString();
    }
}

// Keeps the whole name of every format in view, whatever the style, the
// font, the touch area's zoom and the icons take: the box follows its
// names, and its list is at least as wide as the widest of them takes
// there (a list narrower than its names cuts them in the middle).
class WholeNames : public QObject
{
public:
    // Being a child of the combo box, the object lives exactly as long as the box it watches and
    // needs no delete. The list is measured here once, so the entries and their icons have to be
    // in place before.
    explicit WholeNames(QComboBox* combo) : QObject(combo), combo(combo)
    {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->installEventFilter(this);
        fitList();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Once the box has handed the new font or style on to its list.
        if (watched == combo && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
            QMetaObject::invokeMethod(this, [this] { fitList(); }, Qt::QueuedConnection);
        // The event is only observed; returning true would keep the font or style change from the
        // box itself.
        return false;
    }

private:
    void fitList()
    {
        // The size hint covers the widest row without the frame, which is therefore added on both
        // sides. A scroll bar appears only when there are more rows than the box shows at once,
        // and it would then cover the end of the names.
        QAbstractItemView* list = combo->view();
        int width = list->sizeHintForColumn(0) + 2 * list->frameWidth();
        if (combo->count() > combo->maxVisibleItems())
            width += list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        list->setMinimumWidth(width);
    }

    QComboBox* combo;
};

bool isBareName(const QString& name)
{
    // Both separators count on every platform, so "sub\a.xml" is a path on Linux too and is not
    // moved to the default folder.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// An existing target can be replaced when it is a writable file in a
// writable folder (the writer puts its new file beside it first).
bool replaceable(const QFileInfo& info)
{
    // isFile() turns down a folder that happens to have the chosen name. The folder around the
    // file is checked too, as a writable file alone does not allow a new one beside it.
    return info.isFile() && info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

// Really opens the file instead of asking for its permissions, so anything else that prevents
// reading counts as well. The QFile closes it again on return.
bool readable(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly);
}

} // namespace

DateiDialog::DateiDialog(QWidget* parent, bool import, const DateiFormat* formats, int currentFormat,
                         bool* interactive)
    : QDialog(parent), m_import(import), m_interactive(interactive)
{
    // The rows appended below come from new and are nowhere deleted by hand, so the list has to
    // own them.
    m_formats.autoDelete = true;
    auto* area = new JorvTouchArea(this);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    setWindowTitle(QString::asprintf("%s %s Dialog", "Kavo2008-Qt", import ? "Import" : "Export"));
    layout->addWidget(new QLabel(tr("Wählen Sie bitte Format und Name der Datei aus."), content));

    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    grid->setColumnStretch(1, 10);
    layout->addLayout(grid, 10);

    grid->addWidget(new QLabel(tr("Format:"), content), 0, 0, Qt::AlignRight);
    m_selector = new JorvDBSelector(content, 0, -1);
    m_selector->setObjectName(QStringLiteral("formatSelector"));
    grid->addWidget(m_selector, 0, 1, Qt::AlignLeft);

    grid->addWidget(new QLabel(ApplicationWindow::actionText(0) + QLatin1Char(':'), content), 1, 0, Qt::AlignRight);
    m_nameEdit = new QLineEdit(content);
    m_nameEdit->setObjectName(QStringLiteral("fileName"));
    m_nameEdit->setInputMethodHints(Qt::ImhNoPredictiveText);
    grid->addWidget(m_nameEdit, 1, 1, Qt::AlignLeft);
    auto* browse = new QPushButton(baseText(81), content);
    browse->setObjectName(QStringLiteral("browseButton"));
    connect(browse, &QPushButton::clicked, this, &DateiDialog::BrowseFile);
    grid->addWidget(browse, 1, 2, Qt::AlignLeft);

    if (interactive) {
        m_interactiveButton = new QRadioButton(tr("interactive"), content);
        m_interactiveButton->setObjectName(QStringLiteral("interactiveButton"));
        // A lone radio button could otherwise never be switched off again.
        m_interactiveButton->setAutoExclusive(false);
        // Set before the connect, so taking over the caller's flag does not run toggleInteractiv
        // and write it back.
        m_interactiveButton->setChecked(*interactive);
        connect(m_interactiveButton, &QRadioButton::toggled, this, &DateiDialog::toggleInteractiv);
        grid->addWidget(m_interactiveButton, 2, 1, Qt::AlignLeft);
    }

    auto* ok = new QPushButton(baseText(73), content);
    ok->setObjectName(QStringLiteral("okButton"));
    // Enter in the name field therefore acts like a click on OK and runs the same checks through
    // done().
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(ok, 3, 1, Qt::AlignRight);
    auto* cancel = new QPushButton(baseText(68), content);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    grid->addWidget(cancel, 3, 2, Qt::AlignLeft);

    const DateiFormat* rows = formats ? formats : (import ? importFormats : exportFormats);
    for (const DateiFormat* row = rows; row->name; ++row)
        m_formats.append(new JorvDBString(QString::fromUtf8(row->name), row->formatId));
    m_selector->setEntryList(&m_formats);
    m_selector->setCurrentId(currentFormat);
    // Row i of the selector belongs to element i of m_formats, so the icons can be set by index,
    // but only after setEntryList() has created the rows.
    for (int i = 0; i < m_formats.size(); ++i)
        m_selector->setItemIcon(i, IconProvider::formatIcon(m_formats.at(i)->id));
    // Comes after the entries and icons, because later changes to them are not measured again.
    new WholeNames(m_selector->comboBox());

    m_selector->adjustSize();
    // A left-aligned grid cell gives its widget only the preferred width, so the name field needs
    // a minimum to be as wide as the selector above it.
    m_nameEdit->setMinimumWidth(m_selector->width());
    m_nameEdit->setFocus();

    // The content goes into the touch area once it is complete, so that adjustSize() measures the
    // finished form.
    area->setWidget(content);
    adjustSize();
    setModal(true);
}

DateiDialog::~DateiDialog() = default;

// An empty folder stays empty, which BrowseFile takes as no side bar entry.
void DateiDialog::setPath(const QString& folder)
{
    m_folder = folder;
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

// In an export dialog the chosen format stays, since there it decides the suffix of the name and
// not the other way round.
void DateiDialog::setFilename(const QString& name)
{
    m_nameEdit->setText(name);
    if (m_import)
        m_selector->setCurrentId(detectImportFormat(QFileInfo(name)));
}

// Without a flag from the caller there is no button and the call does nothing. Otherwise a real
// change of state reaches the caller's flag through the toggled signal.
void DateiDialog::setInteractive(bool on)
{
    if (m_interactiveButton)
        m_interactiveButton->setChecked(on);
}

int DateiDialog::getFormat(bool onlyIfAccepted) const
{
    if (onlyIfAccepted && result() != QDialog::Accepted)
        return 0;
    return m_selector->currentId();
}

// Follows the current selection, accepted or not. Both accept methods take an empty suffix as
// nothing to append.
const char* DateiDialog::getFormatSuffix() const
{
    return importFormatSuffix(m_selector->currentId());
}

// The name field is the only store of the name; closeAccepted() has put the checked name there
// before result() turns to Accepted.
QString DateiDialog::getFilename() const
{
    qDebug("DateiDialog::getFilename %s", qPrintable(m_nameEdit->text()));
    return result() == QDialog::Accepted ? m_nameEdit->text() : QString();
}

// The flag belongs to the caller and must outlive the dialog, as every toggle writes through the
// pointer.
void DateiDialog::toggleInteractiv(bool checked)
{
    qDebug("DateiDialog::toggleInteractiv=%d", checked);
    if (m_interactive)
        *m_interactive = checked;
}

void DateiDialog::BrowseFile()
{
    // The selected format's filter comes first and is thus the one the browser starts with. For a
    // format without an entry only the one for all files remains.
    const QString filter = filterEntry(m_selector->currentId()) + tr("Alle Dateien (*)");
    const QFileInfo current(m_nameEdit->text());
    QFileDialog dialog(this, m_import ? tr("Auswahl der Importdatei") : tr("Auswahl der Exportdatei"),
                       current.absoluteFilePath(), filter);
    // acceptExport() asks about replacing a file itself, so the browser must not ask as well. The
    // side bar and the icon provider set below take effect only in Qt's own dialog.
    dialog.setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(m_import ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setViewMode(QFileDialog::List);
    IconProvider icons;
    dialog.setIconProvider(&icons);

    QList<QUrl> sidebar{ QUrl::fromLocalFile(current.absolutePath()) };
    if (!m_folder.isEmpty())
        sidebar << QUrl::fromLocalFile(m_folder);
    // defaultFolder() creates its folder when missing, so opening the browser is enough to make
    // it. The bare "file:" URL is Qt's entry for the whole computer.
    sidebar << QUrl::fromLocalFile(defaultFolder())
            << QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
            << QUrl(QStringLiteral("file:"));
    dialog.setSidebarUrls(sidebar);

    if (runDialog(dialog) != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return;
    // Going through setFilename() lets an import dialog detect the format of the picked file. A
    // cancelled browser leaves both name and format as they were.
    setFilename(files.first());
    qDebug("DateiDialog::BrowseFile %s -> %s", qPrintable(files.join(QLatin1Char(' '))),
           qPrintable(m_nameEdit->text()));
}

QString DateiDialog::placedName() const
{
    // Existence is tested against the working directory first. A "liste.xml" found there stays as
    // typed; otherwise it becomes "liste.xml" in the default folder, while "a/liste.xml" is never
    // moved.
    const QString name = m_nameEdit->text();
    if (!QFileInfo::exists(name) && isBareName(name))
        return defaultFolder() + name;
    return name;
}

// QDialog's accept() and reject() both arrive here. Any path that returns without calling
// QDialog::done() keeps the dialog open.
void DateiDialog::done(int r)
{
    if (r != QDialog::Accepted) {
        QDialog::done(r);
        return;
    }
    if (m_nameEdit->text().isEmpty()) {
        refuse(tr("keine Datei ausgewählt"), QMessageBox::Warning, QString());
        return;
    }
    if (m_import)
        acceptImport(placedName());
    else
        acceptExport(placedName());
}

void DateiDialog::acceptExport(QString name)
{
    // The suffix has to be added before the existence test, so that the question concerns the file
    // that will really be written.
    const QString suffix = QString::fromLatin1(getFormatSuffix());
    if (!suffix.isEmpty())
        ensureSuffix(name, suffix);
    const QFileInfo target(name);
    if (!target.exists()) {
        closeAccepted(name);
        return;
    }
    UserPrompt question;
    question.kind = UserPrompt::Question;
    question.title = windowTitle();
    question.text = baseText(85).arg(name);
    question.icon = QMessageBox::Information;
    question.buttons = QMessageBox::Yes | QMessageBox::Abort;
    question.defaultButton = QMessageBox::Yes;
    question.parent = this;
    if (askUser(question).button == QMessageBox::Abort)
        return;
    // A folder with the target's name also counts as existing and is turned down here.
    if (!replaceable(target)) {
        refuse(tr("Die Datei <b>%1 kann nicht überschrieben werden</b>!<br><br>Entweder es fehlen die benötigten "
                  "<b>Rechte</b>, oder die Datei wird von einem <b>anderen Programm verwendet</b>.")
                   .arg(name.toHtmlEscaped()),
               QMessageBox::Information, windowTitle());
        return;
    }
    closeAccepted(name);
}

void DateiDialog::acceptImport(QString name)
{
    // A file that exists as typed is taken unchanged, whatever its suffix. Only otherwise is the
    // selected format's suffix tried, which is why the existence test follows on the resulting
    // name.
    if (!QFileInfo::exists(m_nameEdit->text())) {
        const QString suffix = QString::fromLatin1(getFormatSuffix());
        if (!suffix.isEmpty())
            ensureSuffix(name, suffix);
    }
    if (!QFileInfo::exists(name)) {
        refuse(tr("die angegebene Datei existiert nicht"), QMessageBox::Warning, QString());
        return;
    }
    if (!readable(name)) {
        refuse(tr("die Datei ist nicht lesebar"), QMessageBox::Warning, QString());
        return;
    }
    closeAccepted(name);
}

void DateiDialog::closeAccepted(const QString& name)
{
    // The order matters, since getFilename() reads this field once the dialog is accepted. The
    // base class done() is called by name because the override would start the checks again.
    m_nameEdit->setText(name);
    QDialog::done(QDialog::Accepted);
}

// Only shows the message; the dialog stays open because the callers return afterwards without
// closing it.
void DateiDialog::refuse(const QString& text, int icon, const QString& title)
{
    UserPrompt prompt;
    prompt.title = title;
    prompt.text = text;
    prompt.icon = icon;
    prompt.parent = this;
    askUser(prompt);
}

QString DateiDialog::correctFilename(const QString& name, bool ask)
{
    static const QRegularExpression removed(QStringLiteral("[?`´~]"));
    static const QRegularExpression replaced(QStringLiteral("[ /\\\\:*\"<>|']"));
    static const QRegularExpression underscores(QStringLiteral("[_]{2,}"));

    // Through the local code page and back, NUL characters included.
    QTextCodec* local = QTextCodec::codecForLocale();
    const auto throughCodePage = [local](const QString& text) { return local->toUnicode(local->fromUnicode(text)); };

    // Runs of blanks shrink to one and those at the ends vanish. This tidied text, not name, is
    // what later decides whether anything was corrected.
    const QString s = name.simplified();
    QString t = s;
    // A text that does not survive the round trip has characters the code page lacks. Under UTF-8
    // "Müller" survives and keeps its umlaut.
    const bool transliterated = throughCodePage(s) != s;
    if (transliterated) {
        t.replace(QStringLiteral("ö"), QStringLiteral("oe"))
            .replace(QStringLiteral("ä"), QStringLiteral("ae"))
            .replace(QStringLiteral("ü"), QStringLiteral("ue"))
            .replace(QStringLiteral("Ö"), QStringLiteral("Oe"))
            .replace(QStringLiteral("Ä"), QStringLiteral("Ae"))
            .replace(QStringLiteral("Ü"), QStringLiteral("Ue"))
            .replace(QStringLiteral("ß"), QStringLiteral("ss"));
        // Decomposing splits "é" into "e" and an accent; an accent the code page lacks comes back
        // as a substitute such as "?", which is removed below. The umlauts must be replaced before
        // this, as a split "ö" would no longer match.
        t = throughCodePage(t.normalized(QString::NormalizationForm_D));
    }
    // Must precede the replacement of slashes: "./a" gives "a" here, but would otherwise end as
    // "_a".
    if (t.startsWith(QLatin1String("./")))
        t.remove(0, 2);
    t.remove(QChar(0));
    t.remove(removed);
    t.replace(replaced, QStringLiteral("_"));
    // Collapsing comes after the replacement, which creates the runs: "a / b" turns into "a___b"
    // and then "a_b".
    t.replace(underscores, QStringLiteral("_"));
    // One component, never a hidden file or a step up.
    while (t.startsWith(QLatin1Char('.')))
        t.remove(0, 1);

    // Trimming " abc " to "abc" raises no question. A text of dots alone ends up empty, so an
    // empty result does not always mean that the user chose Abort.
    if ((transliterated || t != s) && ask) {
        UserPrompt prompt;
        prompt.kind = UserPrompt::Question;
        prompt.title = QCoreApplication::translate("DateiDialog", "Dateiname");
        prompt.text = QCoreApplication::translate("DateiDialog", "Der Dateiname wurde korrigiert: <br>%1 --> <br><b>%2</b>"
                                                                 "<br><br>Wollen Sie diesen Namen verwenden?")
                          .arg(isolatedNameHtml(name), isolatedNameHtml(t));
        prompt.icon = QMessageBox::Information;
        prompt.buttons = QMessageBox::Yes | QMessageBox::Abort;
        prompt.defaultButton = QMessageBox::Yes;
        if (askUser(prompt).button == QMessageBox::Abort)
            return QString();
    }
    return t;
}

QString DateiDialog::defaultFolder()
{
    const QString folder = QDir::homePath() + QStringLiteral("/Kunstrad");
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    return folder + QLatin1Char('/');
}
