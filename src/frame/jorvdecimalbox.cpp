#include "jorvdecimalbox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QToolTip>

JorvDecimalBox::JorvDecimalBox(QWidget* parent) : QAbstractSpinBox(parent)
{
    lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText);
    connect(lineEdit(), &QLineEdit::textChanged, this, &JorvDecimalBox::textTyped);
    showValue();
}

JorvDecimalBox::~JorvDecimalBox() = default;

DecimalRule JorvDecimalBox::rule() const
{
    return DecimalRule(m_minimum, m_maximum, m_decimals, m_blankMinimum);
}

double JorvDecimalBox::minimum() const
{
    return rule().rounded(m_minimum);
}

double JorvDecimalBox::maximum() const
{
    return rule().rounded(m_maximum);
}

void JorvDecimalBox::setMinimum(double minimum)
{
    setRange(minimum, qMax(minimum, m_maximum));
}

void JorvDecimalBox::setMaximum(double maximum)
{
    setRange(qMin(m_minimum, maximum), maximum);
}

void JorvDecimalBox::setRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = qMax(minimum, maximum);
    updateGeometry();
    readTypedAgain();
}

void JorvDecimalBox::setDecimals(int decimals)
{
    m_decimals = qBound(0, decimals, 10);
    updateGeometry();
    readTypedAgain();
}

void JorvDecimalBox::setBlankMinimum(bool blank)
{
    m_blankMinimum = blank;
    readTypedAgain();
}

void JorvDecimalBox::setSuffix(const QString& suffix)
{
    m_suffix = suffix;
    updateGeometry();
    readTypedAgain();
}

void JorvDecimalBox::setTabAsReturn(bool on)
{
    m_tabAsReturn = on;
}

void JorvDecimalBox::setSingleStep(double step)
{
    if (step >= 0)
        m_singleStep = step;
}

QString JorvDecimalBox::textFromValue(double value) const
{
    const QString number = rule().text(value);
    return number.isEmpty() ? number : number + m_suffix;
}

QString JorvDecimalBox::numberIn(const QString& text) const
{
    const QString end = m_suffix.trimmed();
    QString number = text.trimmed();
    if (!end.isEmpty() && number.endsWith(end))
        number.chop(end.size());
    return number;
}

DecimalRule::Verdict JorvDecimalBox::readText(const QString& text, double* value) const
{
    return rule().read(numberIn(text), value);
}

double JorvDecimalBox::bounded(double value) const
{
    return qBound(minimum(), rule().rounded(value), maximum());
}

void JorvDecimalBox::readTypedAgain()
{
    m_committed = bounded(m_committed);
    double typed = 0.0;
    if (m_typed && keyboardTracking() && readText(lineEdit()->text(), &typed) == DecimalRule::Number) {
        takeValue(typed);
    } else {
        takeValue(m_committed);
        refreshShown();
    }
    update();
}

void JorvDecimalBox::setValue(double value)
{
    m_told = false;
    m_committed = bounded(value);
    takeValue(m_committed);
    showValue();
    update();
}

void JorvDecimalBox::takeValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(m_value);
}

void JorvDecimalBox::showValue()
{
    m_typed = false;
    const QString shown = textFromValue(m_value);
    QLineEdit* line = lineEdit();
    if (line->text() == shown)
        return;
    const QSignalBlocker quiet(line);
    line->setText(shown);
}

void JorvDecimalBox::refreshShown()
{
    if (!m_typed)
        showValue();
}

QString JorvDecimalBox::typedText() const
{
    if (!m_typed)
        return QString();
    const QString text = lineEdit()->text();
    return readText(text) == DecimalRule::Number ? QString() : text;
}

bool JorvDecimalBox::holdsTyped() const
{
    return m_typed && readText(lineEdit()->text()) != DecimalRule::Number;
}

QString JorvDecimalBox::refusal() const
{
    return m_typed ? rule().refusal(numberIn(lineEdit()->text())) : QString();
}

bool JorvDecimalBox::showsRefusal() const
{
    if (!m_typed)
        return false;
    const DecimalRule::Verdict verdict = readText(lineEdit()->text());
    if (verdict == DecimalRule::Number)
        return false;
    // While the user is still typing, only a text that cannot become a
    // number is refused at once.
    return verdict == DecimalRule::Refused || m_told || window()->focusWidget() != this;
}

QString JorvDecimalBox::correctionHint() const
{
    return DecimalRule::correctionHint(textFromValue(m_value));
}

void JorvDecimalBox::warn(const QString& text)
{
    warnAboutInput(this, text, tr("Zahl"));
}

void JorvDecimalBox::setValueKeepingTyped(double value)
{
    if (m_typed && bounded(value) == m_value)
        return;
    setValue(value);
}

void JorvDecimalBox::dropTyped()
{
    m_told = false;
    takeValue(m_committed);
    showValue();
    if (m_tipShown) {
        QToolTip::hideText();
        m_tipShown = false;
    }
    update();
}

bool JorvDecimalBox::takeTyped()
{
    if (!m_typed)
        return true;
    double typed = 0.0;
    if (readText(lineEdit()->text(), &typed) != DecimalRule::Number) {
        update();
        return false;
    }
    m_committed = typed;
    takeValue(typed);
    showValue();
    update();
    return true;
}

bool JorvDecimalBox::finishTyping(const QString& fieldName)
{
    const QString name = fieldNameOf(fieldName);
    return finishTypingOrWarn(name.isEmpty()
                                  ? tr("Ein Zahlenfeld enthält keine Zahl, die gespeichert werden kann:")
                                  : tr("Im Feld <b>%1</b> steht keine Zahl, die gespeichert werden kann:")
                                        .arg(name.toHtmlEscaped()));
}

bool JorvDecimalBox::finishTypingForSearch(const QString& fieldName)
{
    const QString name = fieldNameOf(fieldName);
    return finishTypingOrWarn(name.isEmpty()
                                  ? tr("Ein Zahlenfeld enthält keine Zahl, nach der gesucht werden kann:")
                                  : tr("Im Feld <b>%1</b> steht keine Zahl, nach der gesucht werden kann:")
                                        .arg(name.toHtmlEscaped()));
}

bool JorvDecimalBox::finishTypingOrWarn(const QString& intro)
{
    if (takeTyped())
        return true;
    if (!canShowField(this)) {
        // Nobody can see the box to correct it: its text holds nothing up.
        dropTyped();
        return true;
    }
    bringFieldIntoView(this);
    m_told = true;
    warn(intro + QStringLiteral("<br>") + refusal() + QStringLiteral("<br>") + correctionHint());
    takeKeyboardBack();
    return false;
}

void JorvDecimalBox::warnAndStay()
{
    m_told = true;
    update();
    warn(refusal() + QStringLiteral("<br>") + correctionHint());
    takeKeyboardBack();
}

void JorvDecimalBox::takeKeyboardBack()
{
    // The warning had the keyboard; where no window took it over when the
    // warning closed, the box's window takes it back.
    if (isVisible() && !QApplication::activeWindow())
        window()->activateWindow();
    setFocus(Qt::OtherFocusReason);
}

bool JorvDecimalBox::finishTypingIn(QWidget* within)
{
    if (!within)
        return true;
    const QList<JorvDecimalBox*> boxes = within->findChildren<JorvDecimalBox*>();
    for (JorvDecimalBox* box : boxes) {
        if (!box->finishTyping(box->accessibleName()))
            return false;
    }
    return true;
}

void JorvDecimalBox::tellRefusal()
{
    // Said at once beside the box, in a tip that takes neither keys nor
    // clicks.
    if (showsRefusal() && isVisible()) {
        showRefusalTip(this, refusal());
        m_tipShown = true;
    } else if (m_tipShown) {
        QToolTip::hideText();
        m_tipShown = false;
    }
}

void JorvDecimalBox::textTyped(const QString& text)
{
    if (!m_typed)
        m_committed = m_value;
    m_typed = true;
    m_told = false;
    // A number is the value at once (while the keys are tracked); any other
    // text leaves the value as it was before the typing, never a number cut
    // from the text.
    double typed = 0.0;
    if (keyboardTracking())
        takeValue(readText(text, &typed) == DecimalRule::Number ? typed : m_committed);
    update();
    if (showsRefusal() || m_tipShown)
        tellRefusal();
}

void JorvDecimalBox::stepBy(int steps)
{
    setValue(m_value + steps * m_singleStep);
    selectAll();
}

QAbstractSpinBox::StepEnabled JorvDecimalBox::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    if (m_value < maximum())
        enabled |= StepUpEnabled;
    if (m_value > minimum())
        enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State JorvDecimalBox::validate(QString& input, int&) const
{
    return readText(input) == DecimalRule::Number ? QValidator::Acceptable : QValidator::Intermediate;
}

void JorvDecimalBox::fixup(QString&) const
{
}

QSize JorvDecimalBox::hintFor(int editHeight) const
{
    ensurePolished();
    const QFontMetrics metrics(fontMetrics());
    int width = 0;
    // The widths of the range's ends; the mark is measured as a point, which
    // the style's digits make as wide as a comma.
    for (const double end : {minimum(), maximum()}) {
        QString text = QString::number(end, 'f', m_decimals);
        text.truncate(18);
        width = qMax(width, metrics.horizontalAdvance(text + m_suffix + QLatin1Char(' ')));
    }
    width += 2; // the cursor
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()
        ->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(width, editHeight), this)
        .expandedTo(QApplication::globalStrut());
}

QSize JorvDecimalBox::sizeHint() const
{
    return hintFor(lineEdit()->sizeHint().height());
}

QSize JorvDecimalBox::minimumSizeHint() const
{
    return hintFor(lineEdit()->minimumSizeHint().height());
}

bool JorvDecimalBox::event(QEvent* event)
{
    if (showRefusalToolTip(this, event, [this] { return showsRefusal() ? refusal() : QString(); }))
        return true;
    if (m_tabAsReturn && event->type() == QEvent::KeyPress) {
        // Tab and Backtab treat a text that is no number as Return does,
        // before the focus would move on.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                         && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (tab && !takeTyped()) {
            warnAndStay();
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Escape is the box's while it holds text to drop: no shortcut of
        // its window takes it.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && holdsTyped()) {
            event->accept();
            return true;
        }
    }
    return QAbstractSpinBox::event(event);
}

void JorvDecimalBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (!holdsTyped())
            break;
        dropTyped();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A number taken lets Return go on as in every field; other text
        // keeps the focus here.
        if (takeTyped())
            break;
        warnAndStay();
        event->accept();
        return;
    default:
        break;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void JorvDecimalBox::focusInEvent(QFocusEvent* event)
{
    // Only a real Tab into the box selects its text, never a window shown
    // again.
    TakenFocusIn taken(this, event);
    QAbstractSpinBox::focusInEvent(taken.event());
}

void JorvDecimalBox::focusOutEvent(QFocusEvent* event)
{
    // Leaving the box takes a number typed and keeps any other text,
    // refused. A menu opening or another window coming to the front
    // (minimizing too) leaves the text as it is, and so does the box being
    // hidden (its page switched away), which moves the focus on without the
    // user leaving: the text is there as typed when the box shows again,
    // any other text than a number drawn as refused.
    const bool away = event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
    const bool leaving = away && isVisible();
    if (leaving)
        takeTyped();
    QAbstractSpinBox::focusOutEvent(event);
    if (leaving)
        tellRefusal();
}

void JorvDecimalBox::showEvent(QShowEvent* event)
{
    QAbstractSpinBox::showEvent(event);
    refreshShown();
}

void JorvDecimalBox::changeEvent(QEvent* event)
{
    QAbstractSpinBox::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LanguageChange) {
        refreshShown();
        update();
    }
}

void JorvDecimalBox::paintEvent(QPaintEvent* event)
{
    QAbstractSpinBox::paintEvent(event);
    if (showsRefusal())
        paintRefusalFrame(this);
}
