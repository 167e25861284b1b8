#include "jorvdateedit.h"

#include "inputrefusal.h"

#include "core/localtime.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QStylePainter>
#include <QVBoxLayout>
#include <QVector>

namespace {

const char* const formFormat = "dd.MM.yyyy";
const QDate firstDay(1752, 9, 14);
const QDate lastDay(9999, 12, 31);
const QDate initialDay(2000, 1, 1);
// Digits each part of a date on its way may have: day, month, year.
const int partLength[] = { 2, 2, 4 };
// The longest text the field holds: a date and two characters more, enough
// for every correction at the cursor.
const int longestText = 12;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',');
}

// Day, month and year as far as typed, each part within its length.
const QRegularExpression& typedForm()
{
    static const QRegularExpression form(QStringLiteral("^\\d{0,2}(\\.\\d{0,2}(\\.\\d{0,4})?)?$"));
    return form;
}

// A whole date: day and month of one or two digits, a year of four.
const QRegularExpression& wholeForm()
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    return form;
}

bool isWhole(const QString& typed)
{
    return wholeForm().match(typed).hasMatch();
}

// What editing at the cursor may leave: digits and at most two points.
bool isEditedForm(const QString& text)
{
    if (text.size() > longestText)
        return false;
    int points = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (!isDigit(c))
            return false;
    }
    return points <= 2;
}

// The day a whole date typed names; invalid for any other text and for a
// day that does not exist.
QDate dayOf(const QString& typed)
{
    const QRegularExpressionMatch parts = wholeForm().match(typed);
    if (!parts.hasMatch())
        return QDate();
    return QDate(parts.captured(3).toInt(), parts.captured(2).toInt(), parts.captured(1).toInt());
}

// Whether the character fits at the end of the typed text: a digit while
// its part has room, a point after a day or a month.
bool fits(const QString& typed, QChar c)
{
    const QStringList parts = typed.split(QLatin1Char('.'));
    if (parts.size() > 3)
        return false;
    const QString& last = parts.last();
    if (isDigit(c))
        return last.size() < partLength[parts.size() - 1];
    return isSeparator(c) && !last.isEmpty() && parts.size() < 3;
}

struct Run
{
    int start;
    int end;
};

// The runs of digits of a text, in order.
QVector<Run> digitRuns(const QString& text)
{
    QVector<Run> runs;
    for (int i = 0; i < text.size(); ++i) {
        if (!isDigit(text.at(i)))
            continue;
        Run run{ i, i };
        while (run.end < text.size() && isDigit(text.at(run.end)))
            ++run.end;
        runs.append(run);
        i = run.end;
    }
    return runs;
}

// The parts of the date in the order the format shows them: 'd', 'M', 'y'.
QString partOrder(const QString& format)
{
    QString order;
    for (const QChar c : format) {
        if ((c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) && !order.contains(c))
            order += c;
    }
    return order;
}

} // namespace

JorvDateEdit::JorvDateEdit(QWidget* parent) : JorvDateEdit(initialDay, parent)
{
}

JorvDateEdit::JorvDateEdit(const QDate& date, QWidget* parent)
    : QAbstractSpinBox(parent),
      m_date(date.isValid() ? date : initialDay),
      m_minimum(firstDay),
      m_maximum(lastDay),
      m_format(QLatin1String(formFormat))
{
    m_date = bounded(m_date);
    setInputMethodHints(Qt::ImhPreferNumbers);
    QLineEdit* line = lineEdit();
    line->installEventFilter(this);
    connect(line, &QLineEdit::cursorPositionChanged, this, [this](int, int position) {
        // Only the user's moves on the date shown choose its section.
        QLineEdit* edit = lineEdit();
        const bool whole = edit->hasSelectedText() && edit->selectedText() == edit->text();
        if (!m_writing && !whole && edit->text() == shownText())
            m_section = sectionAt(position);
    });
    connect(line, &QLineEdit::textChanged, this, [this] { update(); });
    setText(shownText());
}

JorvDateEdit::~JorvDateEdit() = default;

QDate JorvDateEdit::date() const
{
    return m_noDate ? QDate() : m_date;
}

QDate JorvDateEdit::minimumDate() const
{
    return m_minimum;
}

QDate JorvDateEdit::maximumDate() const
{
    return m_maximum;
}

void JorvDateEdit::setMinimumDate(const QDate& date)
{
    if (date.isValid())
        setDateRange(date, qMax(date, m_maximum));
}

void JorvDateEdit::setMaximumDate(const QDate& date)
{
    if (date.isValid())
        setDateRange(qMin(date, m_minimum), date);
}

void JorvDateEdit::setDateRange(const QDate& minimum, const QDate& maximum)
{
    if (!minimum.isValid() || !maximum.isValid())
        return;
    const bool shown = lineEdit()->text() == shownText();
    m_minimum = minimum;
    m_maximum = qMax(minimum, maximum);
    if (m_calendar)
        m_calendar->setDateRange(m_minimum, m_maximum);
    const QDate day = bounded(m_date);
    updateGeometry();
    if (day == m_date) {
        update();
        return;
    }
    m_date = day;
    if (m_noDate) {
        update();
        return;
    }
    // Typed text stays; the date shown follows its day.
    if (shown)
        setText(shownText());
    update();
    emit dateChanged(m_date);
}

QString JorvDateEdit::displayFormat() const
{
    return m_format;
}

void JorvDateEdit::setDisplayFormat(const QString& format)
{
    if (format.isEmpty() || format == m_format)
        return;
    const bool shown = lineEdit()->text() == shownText();
    m_format = format;
    if (shown)
        setText(shownText());
    updateGeometry();
    update();
}

bool JorvDateEdit::blankAllowed() const
{
    return m_blankAllowed;
}

void JorvDateEdit::setBlankAllowed(bool allowed)
{
    if (allowed == m_blankAllowed)
        return;
    m_blankAllowed = allowed;
    if (m_noDate) {
        // The day stepping started from is shown again, typed text stays.
        const bool shown = lineEdit()->text() == shownText();
        m_noDate = false;
        if (shown)
            setText(shownText());
        emit dateChanged(m_date);
    }
    update();
}

bool JorvDateEdit::calendarPopup() const
{
    return m_calendarPopup;
}

void JorvDateEdit::setCalendarPopup(bool enable)
{
    if (enable == m_calendarPopup)
        return;
    m_calendarPopup = enable;
    setButtonSymbols(enable ? NoButtons : UpDownArrows);
    placeLineEdit();
    updateGeometry();
    update();
}

QCalendarWidget* JorvDateEdit::calendarWidget()
{
    if (!m_calendar) {
        m_popup = new QWidget(this, Qt::Popup);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, 0, 0, 0);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setDateRange(m_minimum, m_maximum);
        layout->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::activated, this, &JorvDateEdit::pickDay);
        connect(m_calendar, &QCalendarWidget::clicked, this, &JorvDateEdit::pickDay);
    }
    return m_calendar;
}

QDateTimeEdit::Section JorvDateEdit::currentSection() const
{
    const QString order = partOrder(m_format);
    const QChar part = m_section < order.size() ? order.at(m_section) : QChar();
    if (part == QLatin1Char('d'))
        return QDateTimeEdit::DaySection;
    if (part == QLatin1Char('M'))
        return QDateTimeEdit::MonthSection;
    if (part == QLatin1Char('y'))
        return QDateTimeEdit::YearSection;
    return QDateTimeEdit::NoSection;
}

QString JorvDateEdit::textOf(const QDate& day) const
{
    // The same digits under every language.
    return QLocale::c().toString(day, m_format);
}

QString JorvDateEdit::shownText() const
{
    return m_noDate ? QString() : textOf(m_date);
}

QDate JorvDateEdit::bounded(const QDate& day) const
{
    return qBound(m_minimum, day, m_maximum);
}

QString JorvDateEdit::typedText() const
{
    return holdsTyped() ? lineEdit()->text() : QString();
}

bool JorvDateEdit::holdsTyped() const
{
    return lineEdit()->text() != shownText();
}

QString JorvDateEdit::refusal() const
{
    return holdsTyped() ? refusalOf(lineEdit()->text()) : QString();
}

QString JorvDateEdit::refusalOf(const QString& typed) const
{
    if (typed.isEmpty())
        return m_blankAllowed ? QString() : tr("Hier steht kein Datum.");
    const QDate day = dayOf(typed);
    if (!day.isValid())
        return tr("<b>%1</b> ist kein gültiges Datum (Tag.Monat.Jahr, zum Beispiel 14.03.2012).")
            .arg(typed.toHtmlEscaped());
    if (day < m_minimum)
        return tr("Der <b>%1</b> liegt vor dem %2 und ist hier nicht möglich.").arg(textOf(day), textOf(m_minimum));
    if (day > m_maximum)
        return tr("Der <b>%1</b> liegt nach dem %2 und ist hier nicht möglich.").arg(textOf(day), textOf(m_maximum));
    return QString();
}

bool JorvDateEdit::showsRefusal() const
{
    if (!holdsTyped())
        return false;
    const QString typed = lineEdit()->text();
    if (refusalOf(typed).isEmpty())
        return false;
    // While the user is still typing, only a whole date is refused at once.
    return isWhole(typed) || window()->focusWidget() != this;
}

QString JorvDateEdit::correctionHint() const
{
    if (m_noDate)
        return tr("Bitte korrigieren Sie das Datum; mit Esc bleibt das Feld leer.");
    return tr("Bitte korrigieren Sie das Datum; mit Esc bleibt es beim %1.").arg(shownText());
}

void JorvDateEdit::warn(const QString& text)
{
    warnAboutInput(this, text, tr("Datum"));
}

void JorvDateEdit::setText(const QString& text)
{
    m_writing = true;
    lineEdit()->setText(text);
    m_writing = false;
    update();
}

void JorvDateEdit::setDate(const QDate& date)
{
    if (!date.isValid() && !m_blankAllowed)
        return;
    const bool none = !date.isValid();
    // Without a date, stepping starts from today: the day shown before may
    // be another record's.
    const QDate day = bounded(none ? currentDay() : date);
    const bool changed = none != m_noDate || (!none && day != m_date);
    m_noDate = none;
    m_date = day;
    // No date shown: no section the cursor was in; stepping starts with the
    // first.
    if (none)
        m_section = 0;
    if (lineEdit()->text() != shownText())
        setText(shownText());
    if (changed)
        emit dateChanged(this->date());
}

void JorvDateEdit::setDateKeepingTyped(const QDate& date)
{
    if (holdsTyped() && date == this->date())
        return;
    setDate(date);
}

void JorvDateEdit::dropTyped()
{
    if (lineEdit()->text() != shownText())
        setText(shownText());
}

bool JorvDateEdit::finishTyping(const QString& fieldName)
{
    if (takeTyped())
        return true;
    if (!canShowField(this)) {
        // Nobody can see the field to correct it: its text holds nothing up.
        dropTyped();
        return true;
    }
    bringFieldIntoView(this);
    const QString name = fieldNameOf(fieldName).toHtmlEscaped();
    warn(tr("Im Feld <b>%1</b> steht kein Datum, das gespeichert werden kann:").arg(name) + QStringLiteral("<br>")
         + refusal() + QStringLiteral("<br>") + correctionHint());
    setFocus(Qt::OtherFocusReason);
    return false;
}

bool JorvDateEdit::takeTyped(bool keepCursor)
{
    if (!holdsTyped())
        return true;
    const QString typed = lineEdit()->text();
    if (!refusalOf(typed).isEmpty()) {
        update();
        return false;
    }
    if (typed.isEmpty()) {
        // No date, in a field that allows it.
        setDate(QDate());
        update();
        return true;
    }
    QLineEdit* line = lineEdit();
    const int cursor = line->cursorPosition();
    setDate(dayOf(typed));
    if (keepCursor && line->text() == typed) {
        line->setCursorPosition(cursor);
        m_section = sectionAt(cursor);
    } else {
        // The cursor after the year, which the arrow keys then step; Tab
        // goes on to the next field.
        m_writing = true;
        line->setCursorPosition(line->text().size());
        m_writing = false;
        m_section = qMax(0, sectionCount() - 1);
    }
    update();
    return true;
}

void JorvDateEdit::takeOrTell()
{
    if (!takeTyped())
        tellRefusal();
}

void JorvDateEdit::tellRefusal()
{
    // Said at once beside the field, in a tip that takes neither keys nor
    // clicks.
    if (showsRefusal() && isVisible())
        showRefusalTip(this, refusal());
}

void JorvDateEdit::showTyped(const QString& text)
{
    setText(text);
    lineEdit()->setCursorPosition(text.size());
}

void JorvDateEdit::typeCharacter(QChar c, QKeyEvent* event)
{
    QLineEdit* line = lineEdit();
    const QString text = line->text();
    const bool shown = text == shownText();
    const bool all = text.isEmpty() || (line->hasSelectedText() && line->selectedText() == text);
    event->accept();
    if (all) {
        // A whole new date begins.
        if (isDigit(c))
            showTyped(QString(c));
        return;
    }
    if (shown && isSeparator(c)) {
        // A point on the date shown moves on to its next section, as in
        // every date edit.
        if (m_section + 1 < sectionCount())
            selectSection(m_section + 1);
        return;
    }
    const bool atEnd = !line->hasSelectedText() && line->cursorPosition() == text.size();
    if (!shown && atEnd && typedForm().match(text).hasMatch()) {
        typeAtEnd(c);
        return;
    }
    // Into the text at the cursor, as in a line edit.
    editTyped(event);
}

void JorvDateEdit::typeAtEnd(QChar c)
{
    const QString typed = lineEdit()->text();
    // A digit after a whole date starts a new one.
    if (isDigit(c) && isWhole(typed)) {
        showTyped(QString(c));
        return;
    }
    QString next = typed;
    // A day or month of two digits is whole: a further digit starts the next
    // part, as "14032012" typed without points.
    if (isDigit(c) && !fits(next, c) && fits(next, QLatin1Char('.')))
        next += QLatin1Char('.');
    if (fits(next, c))
        next += isDigit(c) ? c : QLatin1Char('.');
    if (next == typed)
        return;
    showTyped(next);
    if (isDigit(c) && isWhole(next))
        takeOrTell();
}

void JorvDateEdit::editTyped(QKeyEvent* event)
{
    QLineEdit* line = lineEdit();
    const QString before = line->text();
    // As in a line edit, checked by validate().
    line->event(event);
    const QString after = line->text();
    update();
    const QString text = event->text();
    if (after == before || text.size() != 1 || !isDigit(text.at(0)) || after == shownText())
        return;
    if (!line->hasSelectedText() && line->cursorPosition() == after.size()) {
        // The digit completing a whole date at its end.
        if (isWhole(after))
            takeOrTell();
        return;
    }
    // A digit typed inside the text takes the date only where the text then
    // reads as the field shows that date, so that nothing moves under the
    // user's fingers.
    const QDate day = dayOf(after);
    if (day.isValid() && refusalOf(after).isEmpty() && textOf(day) == after)
        takeTyped(true);
}

QValidator::State JorvDateEdit::validate(QString& input, int&) const
{
    if (input == shownText())
        return QValidator::Acceptable;
    input.replace(QLatin1Char(','), QLatin1Char('.'));
    return isEditedForm(input) ? QValidator::Intermediate : QValidator::Invalid;
}

void JorvDateEdit::fixup(QString&) const
{
}

int JorvDateEdit::sectionCount() const
{
    return qMin(digitRuns(shownText()).size(), partOrder(m_format).size());
}

int JorvDateEdit::sectionAt(int position) const
{
    const QVector<Run> runs = digitRuns(shownText());
    const int count = sectionCount();
    for (int i = 0; i < count; ++i) {
        if (position <= runs.at(i).end)
            return i;
    }
    return qMax(0, count - 1);
}

void JorvDateEdit::selectSection(int section)
{
    const QVector<Run> runs = digitRuns(shownText());
    if (section < 0 || section >= sectionCount())
        return;
    m_section = section;
    m_writing = true;
    lineEdit()->setSelection(runs.at(section).start, runs.at(section).end - runs.at(section).start);
    m_writing = false;
}

QDate JorvDateEdit::stepped(int steps) const
{
    const QString order = partOrder(m_format);
    const QChar part = m_section < order.size() ? order.at(m_section) : QLatin1Char('d');
    int year = m_date.year();
    int month = m_date.month();
    int day = m_date.day();
    // Each part steps within its own bounds, as in every date edit.
    if (part == QLatin1Char('d'))
        day = qBound(1, day + steps, m_date.daysInMonth());
    else if (part == QLatin1Char('M'))
        month = qBound(1, month + steps, 12);
    else
        year = qBound(m_minimum.year(), year + steps, m_maximum.year());
    day = qMin(day, QDate(year, month, 1).daysInMonth());
    return bounded(QDate(year, month, day));
}

void JorvDateEdit::stepBy(int steps)
{
    dropTyped();
    // From no date the first step shows the day stepping starts from.
    setDate(m_noDate ? m_date : stepped(steps));
    selectSection(m_section);
}

QAbstractSpinBox::StepEnabled JorvDateEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    if (stepped(1) != m_date)
        enabled |= StepUpEnabled;
    if (stepped(-1) != m_date)
        enabled |= StepDownEnabled;
    return enabled;
}

QSize JorvDateEdit::sizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics(fontMetrics());
    int width = 0;
    for (const QDate& day : { m_minimum, m_maximum, QDate(2000, 12, 28) })
        width = qMax(width, metrics.horizontalAdvance(textOf(day) + QLatin1Char(' ')));
    // The cursor's room.
    const QSize text(width + 2, lineEdit()->sizeHint().height());
    QStyleOptionSpinBox spin;
    initStyleOption(&spin);
    QSize hint = style()->sizeFromContents(QStyle::CT_SpinBox, &spin, text, this);
    if (m_calendarPopup) {
        QStyleOptionComboBox combo;
        initComboOption(&combo);
        hint.setWidth(style()->sizeFromContents(QStyle::CT_ComboBox, &combo, text, this).width());
    }
    return hint.expandedTo(QApplication::globalStrut());
}

QSize JorvDateEdit::minimumSizeHint() const
{
    return sizeHint();
}

bool JorvDateEdit::event(QEvent* event)
{
    if (showRefusalToolTip(this, event, [this] { return showsRefusal() ? refusal() : QString(); }))
        return true;
    const bool handled = QAbstractSpinBox::event(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::ApplicationLayoutDirectionChange)
        placeLineEdit();
    return handled;
}

bool JorvDateEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        // A double click selects the whole text, to type a new date over.
        lineEdit()->selectAll();
        return true;
    }
    return QAbstractSpinBox::eventFilter(watched, event);
}

bool JorvDateEdit::focusNextPrevChild(bool next)
{
    // The field itself hidden while it has the focus: the focus moves on.
    if (!isVisible() || !hasFocus())
        return QAbstractSpinBox::focusNextPrevChild(next);
    QLineEdit* line = lineEdit();
    const bool all = line->hasSelectedText() && line->selectedText() == line->text();
    if (holdsTyped()) {
        const QString typed = line->text();
        // Tab after a day or a month goes on to the next part; otherwise the
        // focus leaves the field (focusOutEvent takes or refuses the text).
        if (next && !all && fits(typed, QLatin1Char('.'))) {
            showTyped(typed + QLatin1Char('.'));
            return true;
        }
        return QAbstractSpinBox::focusNextPrevChild(next);
    }
    const int section = m_section + (next ? 1 : -1);
    if (!all && section >= 0 && section < sectionCount()) {
        selectSection(section);
        return true;
    }
    return QAbstractSpinBox::focusNextPrevChild(next);
}

void JorvDateEdit::keyPressEvent(QKeyEvent* event)
{
    const bool typed = holdsTyped();
    switch (event->key()) {
    case Qt::Key_Escape:
        if (!typed)
            break;
        dropTyped();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A date taken lets Return go on as in every field; refused text
        // keeps the focus here.
        if (!typed || takeTyped())
            break;
        warn(refusal() + QStringLiteral("<br>") + correctionHint());
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Steps from the date shown (stepBy).
        break;
    default: {
        const QString text = event->text();
        const QChar c = text.size() == 1 ? text.at(0) : QChar();
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && (isDigit(c) || isSeparator(c)))
            typeCharacter(c, event);
        else
            editTyped(event);
        return;
    }
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void JorvDateEdit::focusInEvent(QFocusEvent* event)
{
    // By Tab the whole text is selected: what is typed replaces it. The
    // arrow keys then step the first section, by Backtab the last. A window
    // shown again keeps the text and the cursor as they were.
    TakenFocusIn taken(this, event);
    if (taken.reason() == Qt::TabFocusReason)
        m_section = 0;
    else if (taken.reason() == Qt::BacktabFocusReason)
        m_section = qMax(0, sectionCount() - 1);
    QAbstractSpinBox::focusInEvent(taken.event());
}

void JorvDateEdit::focusOutEvent(QFocusEvent* event)
{
    // Leaving the field takes a whole date typed and keeps any other text,
    // refused. The calendar or a menu opening, or another window coming to
    // the front, leaves the text as it is.
    const bool leaving = event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
    if (leaving)
        takeTyped();
    QAbstractSpinBox::focusOutEvent(event);
    if (leaving)
        tellRefusal();
}

void JorvDateEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu's cut, paste and delete edit the text as the keys do; what
    // they erase stays erased for a new date.
    QAbstractSpinBox::contextMenuEvent(event);
    update();
}

void JorvDateEdit::mousePressEvent(QMouseEvent* event)
{
    if (m_calendarPopup && event->button() == Qt::LeftButton && !isReadOnly()) {
        QStyleOptionComboBox option;
        initComboOption(&option);
        if (style()->hitTestComplexControl(QStyle::CC_ComboBox, &option, event->pos(), this)
            == QStyle::SC_ComboBoxArrow) {
            event->accept();
            showCalendar();
            return;
        }
    }
    QAbstractSpinBox::mousePressEvent(event);
}

void JorvDateEdit::paintEvent(QPaintEvent* event)
{
    if (m_calendarPopup) {
        QStyleOptionComboBox option;
        initComboOption(&option);
        QStylePainter painter(this);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
    } else {
        QAbstractSpinBox::paintEvent(event);
    }
    if (showsRefusal())
        paintRefusalFrame(this);
}

void JorvDateEdit::resizeEvent(QResizeEvent* event)
{
    QAbstractSpinBox::resizeEvent(event);
    placeLineEdit();
}

void JorvDateEdit::changeEvent(QEvent* event)
{
    QAbstractSpinBox::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        placeLineEdit();
}

void JorvDateEdit::initComboOption(QStyleOptionComboBox* option) const
{
    QStyleOptionSpinBox spin;
    initStyleOption(&spin);
    option->initFrom(this);
    option->editable = true;
    option->frame = spin.frame;
    option->subControls = QStyle::SC_ComboBoxFrame | QStyle::SC_ComboBoxEditField | QStyle::SC_ComboBoxArrow;
    option->activeSubControls = m_popup && m_popup->isVisible() ? QStyle::SC_ComboBoxArrow : QStyle::SC_None;
    if (isReadOnly())
        option->state &= ~QStyle::State_Enabled;
}

void JorvDateEdit::placeLineEdit()
{
    if (!m_calendarPopup)
        return;
    QStyleOptionComboBox option;
    initComboOption(&option);
    lineEdit()->setGeometry(style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this));
}

void JorvDateEdit::showCalendar()
{
    QCalendarWidget* calendar = calendarWidget();
    calendar->setSelectedDate(m_date);
    calendar->setFocus();
    m_popup->adjustSize();
    // Below the field, or above it where the screen ends.
    const QSize size = m_popup->size();
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (screen.isValid()) {
        if (at.y() + size.height() > screen.bottom() + 1)
            at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        at.setX(qBound(screen.left(), at.x(), qMax(screen.left(), screen.right() + 1 - size.width())));
    }
    m_popup->move(at);
    m_popup->show();
    update();
}

void JorvDateEdit::pickDay(const QDate& day)
{
    if (m_popup)
        m_popup->hide();
    setDate(day);
    update();
}
