/*
 * Implements the amount field as a QLineEdit that keeps caret movement, selection and copy but
 * refuses typed text, input methods, middle-click paste, drops and the editing entries of its
 * context menu, sending digit and operator keys to one shared CalculatorController instead. That
 * controller lives in a single function-local static set by useCalculator(), so every field sees
 * the same one. Focus in asks it to show the keyboard for this field, while focus out and
 * destruction hide the keyboard only while this field is still its target. The controller reads
 * and writes the field through the CalculatorTarget overrides. A held key is entered once, using
 * m_heldKeys and the last release's key and time to spot repeats the system does not mark.
 */
#include "widgets/calculator_text_field.h"

#include "core/app_colors.h"
#include "services/expression_evaluator.h"
#include "widgets/app_theme.h"
#include "widgets/style_look.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>

namespace {

// Gap between the outline and the text on both sides; also the left edge of the floating label.
constexpr int kHorizontalPadding = 12;
// Space above and below the text line inside the outline; only sizeHint() uses it.
constexpr int kVerticalPadding = 12;
constexpr qreal kCornerRadius = 10;

// A QPointer, so once the controller is destroyed every field reads null here instead of a
// dangling address.
QPointer<CalculatorController> &handedCalculator()
{
    static QPointer<CalculatorController> calculator;
    return calculator;
}

// Null until useCalculator() has been called; every handler checks it before use.
CalculatorController *calculator()
{
    return handedCalculator();
}

// The floating label is four fifths of the field's font, in pixels for a pixel-sized font (15 px
// gives 12, never below 1) and in points otherwise; both sizes are Medium weight.
QFont labelFont(const QFont &base, bool floating)
{
    QFont font = base;
    font.setWeight(QFont::Medium);
    if (floating && base.pixelSize() > 0)
        font.setPixelSize(std::max(1, base.pixelSize() * 4 / 5));
    else if (floating)
        font.setPointSizeF(base.pointSizeF() * 0.8);
    return font;
}

} // namespace

CalculatorTextField::CalculatorTextField(QWidget *parent) : CalculatorTextField(QString(), QIcon(), parent) {}

CalculatorTextField::CalculatorTextField(const QString &label, const QIcon &prefixIcon, QWidget *parent)
    : QLineEdit(parent), m_label(label), m_accentColor(AppColors::appBrandColor)
{
    setFrame(false);
    // The field draws its own outline and label; the shared look of line edits must not add a
    // second border or padding. It is not filled: the page shows through inside the outline.
    StyleLook::set(this, "look", QStringLiteral("bareField"));
    QPalette transparentBase = palette();
    transparentBase.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparentBase);
    // Together with inputMethodEvent() this keeps composed text from reaching the field.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // No drop into the field and no drag of its selected text out of it.
    setAcceptDrops(false);
    setDragEnabled(false);
    // The top margin is the label inset, so the text sits inside the outline rather than under the
    // floating label.
    setContentsMargins(kHorizontalPadding, labelInset(), kHorizontalPadding, 0);
    setPrefixIcon(prefixIcon);
}

void CalculatorTextField::useCalculator(CalculatorController *calculator)
{
    // Replaces the calculator for every field at once; a field already holding the focus becomes
    // its target on its next calculator key.
    handedCalculator() = calculator;
}

CalculatorTextField::~CalculatorTextField()
{
    // The calculator keeps a plain pointer to its target; it must not outlive this field.
    if (auto *controller = calculator(); controller && controller->targetController() == this)
        controller->hideKeyboard();
}

void CalculatorTextField::setLabel(const QString &label)
{
    m_label = label;
    update();
}

void CalculatorTextField::setAccentColor(const QColor &color)
{
    m_accentColor = color;
    update();
}

void CalculatorTextField::setPrefixIcon(const QIcon &icon)
{
    // Replacing the icon removes and deletes the old action first, so the field never has more
    // than one leading action.
    if (m_prefixAction) {
        removeAction(m_prefixAction);
        delete m_prefixAction;
        m_prefixAction = nullptr;
    }
    if (!icon.isNull()) {
        m_prefixAction = addAction(icon, QLineEdit::LeadingPosition);
        // What a screen reader calls the icon's button.
        m_prefixAction->setText(QStringLiteral("Amount"));
    }
    centrePrefixIcon();
}

void CalculatorTextField::centrePrefixIcon()
{
    // The line edit centres its icon in the whole widget, but the outline starts below the floating
    // label's half-height inset; the icon belongs in the middle of the outline, with the text.
    if (!m_prefixAction)
        return;
    // The line edit shows the action through a button among the action's associated objects; the
    // field itself is also associated with the action, so it is skipped.
    for (QObject *object : m_prefixAction->associatedObjects()) {
        auto *button = qobject_cast<QWidget *>(object);
        if (!button || button == this)
            continue;
        const int outlineTop = labelInset();
        // Centred in the part below the inset: with inset 8, height 48 and a 24-high button, y = 8
        // + (48 - 8 - 24) / 2 = 16.
        button->move(button->x(), outlineTop + (height() - outlineTop - button->height()) / 2);
    }
}

void CalculatorTextField::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // The outline's middle depends on height(), so the icon is placed again after every resize.
    centrePrefixIcon();
}

void CalculatorTextField::showEvent(QShowEvent *event)
{
    QLineEdit::showEvent(event);
    // Placed again on show, when the field has its final size.
    centrePrefixIcon();
}

std::optional<double> CalculatorTextField::value() const
{
    // An expression such as "2+3" gives nullopt until it is calculated; handleCalculatorKey()
    // relies on this to tell a finished number from a pending expression on Enter.
    return ExpressionEvaluator::parsePlainDecimal(text());
}

QString CalculatorTextField::calculatorText() const
{
    return text();
}

CalculatorTarget::Selection CalculatorTextField::calculatorSelection() const
{
    if (hasSelectedText())
        return {selectionStart(), selectionEnd()};
    // Without a selection both ends are the caret: an empty range at its position.
    return {cursorPosition(), cursorPosition()};
}

void CalculatorTextField::setCalculatorText(const QString &text)
{
    // setText() emits textChanged(), so forms see calculator edits like any other change.
    setText(text);
}

void CalculatorTextField::setCalculatorCaret(int offset)
{
    setCursorPosition(offset);
}

QSize CalculatorTextField::sizeHint() const
{
    const QSize base = QLineEdit::sizeHint();
    // Room for the inset above the outline, one text line and padding above and below: inset 8 and
    // a line of 18 give 8 + 18 + 24 = 50, and never less than the line edit's own hint.
    const int height = labelInset() + fontMetrics().height() + 2 * kVerticalPadding;
    return {base.width(), std::max(base.height(), height)};
}

QSize CalculatorTextField::minimumSizeHint() const
{
    // The minimum height equals the preferred one, so a layout cannot squeeze the label off the
    // outline.
    return {QLineEdit::minimumSizeHint().width(), sizeHint().height()};
}

void CalculatorTextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Each arrival of the focus claims the keyboard for this field; with no calculator nothing
    // opens.
    if (auto *controller = calculator())
        controller->showKeyboard(this);
}

void CalculatorTextField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Releases of keys held now go elsewhere.
    m_heldKeys.clear();
    // A context menu or another window taking over for a moment does not end the editing: the
    // field keeps its focus within the window and takes the keyboard back when it returns.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // A field that is no longer the target leaves the keyboard alone, since it now serves another
    // field.
    if (auto *controller = calculator(); controller && controller->targetController() == this)
        controller->hideKeyboard();
}

void CalculatorTextField::keyPressEvent(QKeyEvent *event)
{
    // Calculator keys are tried first, so a key claimed there never reaches the line edit; only
    // caret movement, selection and copy are passed on to it.
    if (handleCalculatorKey(event)) {
        event->accept();
        return;
    }
    if (isCaretKey(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Typing, pasting, cutting and undo never reach the text; the key may still mean something to
    // the page or dialog around the field.
    event->ignore();
}

bool CalculatorTextField::handleCalculatorKey(QKeyEvent *event)
{
    // Ctrl, Alt and Meta chords stay shortcuts: Ctrl+C falls through to isCaretKey() as copy.
    // Shift is allowed, since "+" and "*" often need it.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString typed = event->text();
    const int key = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;

    enum class Action
    {
        Insert,
        Calculate,
        Backspace,
        Clear
    };
    Action action;
    QString character;
    // Both the produced text and the key code are checked, so a layout reaching "+" through Shift
    // and the keypad's plus both match.
    if (typed == QLatin1String("+") || key == Qt::Key_Plus) {
        action = Action::Insert;
        character = QStringLiteral("+");
    } else if (typed == QLatin1String("-") || key == Qt::Key_Minus) {
        action = Action::Insert;
        character = QStringLiteral("-");
    } else if (typed == QLatin1String("*") || key == Qt::Key_Asterisk) {
        action = Action::Insert;
        // A typed "*" enters the "×" character the keyboard uses, and "/" below enters "÷".
        character = QString(QChar(0x00D7));
    } else if (typed == QLatin1String("/") || key == Qt::Key_Slash) {
        action = Action::Insert;
        character = QString(QChar(0x00F7));
    } else if (typed == QLatin1String(".") || key == Qt::Key_Period || (keypad && key == Qt::Key_Comma)) {
        action = Action::Insert;
        character = QStringLiteral(".");
    } else if (typed == QLatin1String("=") || key == Qt::Key_Equal) {
        action = Action::Calculate;
    } else if (key == Qt::Key_Enter || key == Qt::Key_Return) {
        // With nothing to work out, Enter is the form's or the dialog's (save, confirm).
        if (text().isEmpty() || value())
            return false;
        // Reached only for non-empty text that is not a plain number, such as "12+3"; "12" or an
        // empty field returned false above and the dialog gets Enter.
        action = Action::Calculate;
    } else if (key == Qt::Key_Backspace) {
        action = Action::Backspace;
    } else if (key == Qt::Key_Escape || key == Qt::Key_Delete) {
        // An empty field leaves Escape to the page or dialog (back, cancel).
        if (key == Qt::Key_Escape && text().isEmpty())
            return false;
        // Delete clears even an empty field, Escape only a field with text.
        action = Action::Clear;
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        action = Action::Insert;
        // Key_0 to Key_9 are consecutive codes, so Key_7 gives '7'; main-row and keypad digits
        // both land here.
        character = QString(QChar('0' + (key - Qt::Key_0)));
    } else {
        // Letters and every other key are not the calculator's; keyPressEvent() ignores them
        // unless they move the caret.
        return false;
    }

    // Holding a key down enters it once.
    if (event->isAutoRepeat() || isUnmarkedRepeat(event))
        return true;
    // Marked as held until its release, so a further press without one is caught by
    // isUnmarkedRepeat().
    m_heldKeys.insert(physicalKey(event));
    auto *controller = calculator();
    // The key is consumed even without a calculator: the field never takes typed text.
    if (!controller)
        return true;
    // The field may hold the focus without being the target yet (the calculator was registered
    // after the focus arrived); a key press makes it the target.
    if (controller->targetController() != this)
        controller->showKeyboard(this);
    switch (action) {
    case Action::Insert:
        controller->addCharacter(character);
        break;
    case Action::Calculate:
        controller->calculate();
        break;
    case Action::Backspace:
        controller->backspace();
        break;
    case Action::Clear:
        controller->clear();
        break;
    }
    return true;
}

void CalculatorTextField::keyReleaseEvent(QKeyEvent *event)
{
    // Auto-repeat releases are skipped, so a held key stays in m_heldKeys.
    if (!event->isAutoRepeat()) {
        m_heldKeys.remove(physicalKey(event));
        // Kept so a press with the same key and timestamp as this release is taken for a repeat.
        m_lastReleasedKey = physicalKey(event);
        m_lastReleaseTime = event->timestamp();
    }
    QLineEdit::keyReleaseEvent(event);
}

bool CalculatorTextField::isUnmarkedRepeat(const QKeyEvent *event) const
{
    const quint32 key = physicalKey(event);
    if (m_heldKeys.contains(key))
        return true;
    // A zero timestamp never matches, since events without a time would all match each other. A
    // release at 5000 ms followed by a press of that key at 5000 is a repeat; at 5001 the key is
    // entered again.
    return event->timestamp() != 0 && key == m_lastReleasedKey && event->timestamp() == m_lastReleaseTime;
}

quint32 CalculatorTextField::physicalKey(const QKeyEvent *event)
{
    // The scan code tells physical keys apart, such as the main and the keypad plus; with no scan
    // code the Qt key code is used in the same set.
    return event->nativeScanCode() != 0 ? event->nativeScanCode() : quint32(event->key());
}

bool CalculatorTextField::isCaretKey(QKeyEvent *event)
{
    // Only movement, selection and Copy pass to the line edit; cut, paste, undo and deletion are
    // absent, so the keyboard never edits the text directly.
    static const QKeySequence::StandardKey caretKeys[] = {
        QKeySequence::MoveToNextChar,     QKeySequence::MoveToPreviousChar, QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord, QKeySequence::MoveToStartOfLine,  QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfBlock, QKeySequence::MoveToEndOfBlock,   QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar, QKeySequence::SelectNextWord,     QKeySequence::SelectPreviousWord,
        QKeySequence::SelectStartOfLine,  QKeySequence::SelectEndOfLine,    QKeySequence::SelectStartOfBlock,
        QKeySequence::SelectEndOfBlock,   QKeySequence::SelectAll,          QKeySequence::Copy,
    };
    for (const auto standard : caretKeys) {
        if (event->matches(standard))
            return true;
    }
    return false;
}

void CalculatorTextField::inputMethodEvent(QInputMethodEvent *event)
{
    // Dropped so no composed text is committed into the field.
    event->ignore();
}

void CalculatorTextField::mousePressEvent(QMouseEvent *event)
{
    // The middle button pastes the primary selection on X11.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void CalculatorTextField::mouseReleaseEvent(QMouseEvent *event)
{
    // The release is swallowed too, so no half of a middle click reaches the line edit.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CalculatorTextField::contextMenuEvent(QContextMenuEvent *event)
{
    // With WA_DeleteOnClose and popup() the menu frees itself once it closes, without blocking the
    // way exec() would.
    QMenu *menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Only what leaves the text alone stays.
    for (QAction *action : menu->actions()) {
        const QString name = action->objectName();
        // Standard entries are recognised by their object names; every other entry is removed.
        if (name != QLatin1String("edit-copy") && name != QLatin1String("select-all"))
            menu->removeAction(action);
    }
    menu->popup(event->globalPos());
}

void CalculatorTextField::dragEnterEvent(QDragEnterEvent *event)
{
    // Drops are already refused by setAcceptDrops(false); ignoring the enter event as well keeps
    // any drag from being taken.
    event->ignore();
}

void CalculatorTextField::dropEvent(QDropEvent *event)
{
    event->ignore();
}

int CalculatorTextField::labelInset() const
{
    // Half the floating label's line height, so the outline's top edge runs through the label's
    // middle: a 16 px line gives 8.
    return QFontMetrics(labelFont(font(), true)).height() / 2;
}

void CalculatorTextField::paintEvent(QPaintEvent *event)
{
    // The base class paints text, caret and selection first; outline and label go on top.
    QLineEdit::paintEvent(event);

    const bool dark = ThemeShades::current().dark;
    const bool focused = hasFocus();
    // A form marks a refused value with the "error" property: outline and label turn red.
    const bool error = property("error").toBool();
    const QColor errorColor = AppColors::appRed;
    // An error outranks the focus, and the focus outranks the resting colour.
    const QColor labelColor = error     ? errorColor
                              : focused ? m_accentColor
                                        : (dark ? AppColors::bRestLabel : AppColors::wRestLabel);
    // A placeholder also floats the label, so label and placeholder never overlap inside the
    // field.
    const bool floating =
        !m_label.isEmpty() && (focused || !text().isEmpty() || !placeholderText().isEmpty());
    const QFont floatingFont = labelFont(font(), true);
    const QFontMetrics floatingMetrics(floatingFont);
    // The label's gap is its text width plus 8, 4 px either side once centred, capped at the width
    // inside the padding: 60 px of text gives 68.
    const QRect floatingRect(
        kHorizontalPadding, 0,
        std::min(floatingMetrics.horizontalAdvance(m_label) + 8, width() - 2 * kHorizontalPadding),
        floatingMetrics.height());

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A floating label interrupts the outline, whatever lies behind the field.
    if (floating)
        painter.setClipRegion(QRegion(rect()).subtracted(floatingRect));
    const qreal penWidth = focused ? 2.0 : 1.0;
    // Inset by half the pen so the 2 px focus stroke stays inside the widget; the top starts at
    // labelInset().
    const QRectF box =
        QRectF(rect()).adjusted(penWidth / 2, labelInset() + penWidth / 2, -penWidth / 2, -penWidth / 2);
    const QColor outline = error     ? errorColor
                           : focused ? m_accentColor
                                     : (dark ? AppColors::bRestOutline : AppColors::wRestOutline);
    painter.setPen(QPen(outline, penWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);
    painter.setClipping(false);

    // Without a label only the outline is drawn.
    if (m_label.isEmpty())
        return;
    painter.setPen(labelColor);
    if (floating) {
        painter.setFont(floatingFont);
        // A label wider than its gap is cut off with an ellipsis.
        painter.drawText(floatingRect, Qt::AlignCenter,
                         floatingMetrics.elidedText(m_label, Qt::ElideRight, floatingRect.width()));
        return;
    }
    painter.setFont(labelFont(font(), false));
    // The resting label starts at the caret, which in an empty field is where text would begin.
    const int left = cursorRect().center().x();
    const QRect textArea(left, contentsRect().top(), contentsRect().right() - left, contentsRect().height());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, m_label);
}
