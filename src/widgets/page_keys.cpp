#include "widgets/page_keys.h"

#include "core/app_colors.h"
#include "core/ports.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <utility>

namespace {

constexpr char kFirstField[] = "pageKeysFirstField";
constexpr char kEnterButton[] = "pageKeysEnterButton";
constexpr char kFilterField[] = "pageKeysFilterField";
// On a form, what its fields held when the user first touched it.
constexpr char kOpenedWith[] = "pageKeysOpenedWith";
// On a form, that Ctrl+Enter saves it.
constexpr char kSavedByKeys[] = "pageKeysSavedByKeys";

// Whether `widget` belongs to `scope` itself rather than to a dialog or window inside it.
bool ownedBy(const QWidget *widget, const QWidget *scope)
{
    for (const QWidget *w = widget; w && w != scope; w = w->parentWidget()) {
        if (w->isWindow() || (w != widget && qobject_cast<const QDialog *>(w)))
            return false;
        if (!w->parentWidget())
            return false;
    }
    return true;
}

bool reachable(const QWidget *widget, const QWidget *scope)
{
    return widget->isEnabled() && widget->isVisibleTo(scope) && ownedBy(widget, scope);
}

bool tabStop(const QWidget *widget, const QWidget *scope)
{
    // A scroll area scrolls to the focused field by itself: it is no stop of its own.
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() &&
           !qobject_cast<const QScrollArea *>(widget) && reachable(widget, scope);
}

// Whether `widget` lies in the content of a scroll area inside `area`.
bool inScrolledContent(const QWidget *widget, const QWidget *area)
{
    for (const QWidget *w = widget; w && w != area; w = w->parentWidget()) {
        const QWidget *viewport = w->parentWidget();
        const auto *scroll = viewport ? qobject_cast<const QScrollArea *>(viewport->parentWidget()) : nullptr;
        if (scroll && scroll->widget() == w)
            return true;
    }
    return false;
}

// The tab stops of `area` (a scope or a scroll area's content) in reading order: line by line from
// the top, each line from the left. A scroll area counts as one block where it stands, its content
// read from its own top: where the user has scrolled it moves no stop before the page's header.
QList<QWidget *> orderIn(QWidget *area, const QWidget *scope)
{
    struct Placed
    {
        QWidget *widget;
        QRect rect;
    };
    QList<Placed> placed;
    for (QWidget *widget : area->findChildren<QWidget *>()) {
        if (inScrolledContent(widget, area))
            continue;
        const auto *scroll = qobject_cast<const QScrollArea *>(widget);
        if (tabStop(widget, scope) || (scroll && scroll->widget() && reachable(widget, scope)))
            placed.append({widget, QRect(widget->mapTo(area, QPoint(0, 0)), widget->size())});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &a, const Placed &b) { return a.rect.top() < b.rect.top(); });
    // A widget that starts above the bottom of a line's first widget stands on that line.
    QList<Placed> line;
    QList<QWidget *> order;
    const auto flush = [&] {
        std::stable_sort(line.begin(), line.end(),
                         [](const Placed &a, const Placed &b) { return a.rect.left() < b.rect.left(); });
        for (const Placed &p : std::as_const(line)) {
            if (const auto *scroll = qobject_cast<const QScrollArea *>(p.widget))
                order.append(orderIn(scroll->widget(), scope));
            else
                order.append(p.widget);
        }
        line.clear();
    };
    for (const Placed &p : std::as_const(placed)) {
        if (!line.isEmpty() && p.rect.top() > line.first().rect.bottom())
            flush();
        line.append(p);
    }
    flush();
    return order;
}

// A widget that takes typed text.
bool isTextField(const QWidget *widget)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return !edit->isReadOnly();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(widget))
        return !edit->isReadOnly();
    if (auto *edit = qobject_cast<const QTextEdit *>(widget))
        return !edit->isReadOnly();
    return widget->testAttribute(Qt::WA_InputMethodEnabled) && !qobject_cast<const QAbstractButton *>(widget);
}

// The dialog on top of those open over `host`, or null.
QDialog *openDialog(const QWidget *host)
{
    if (!host)
        return nullptr;
    const QObjectList &children = host->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto *dialog = qobject_cast<QDialog *>(*it);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

bool isForm(const QWidget *page)
{
    const auto buttons = page->findChildren<QAbstractButton *>();
    return std::any_of(buttons.cbegin(), buttons.cend(), [page](const QAbstractButton *button) {
        return button->property(kEnterButton).toBool() && ownedBy(button, page);
    });
}

QAbstractButton *enterButton(QWidget *page)
{
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        if (button->property(kEnterButton).toBool() && reachable(button, page))
            return button;
    }
    return nullptr;
}

// What the fields of a form hold, in the order of the widgets: texts, choices, ticks, and the
// texts of the buttons that show a choice made in a picker (a date, a product, a party).
QStringList formContent(const QWidget *page)
{
    QStringList content;
    for (const QWidget *widget : page->findChildren<QWidget *>()) {
        if (widget->property(kFilterField).toBool() || !ownedBy(widget, page))
            continue;
        if (auto *edit = qobject_cast<const QLineEdit *>(widget)) {
            if (!edit->isReadOnly())
                content << edit->text();
        } else if (auto *spin = qobject_cast<const QAbstractSpinBox *>(widget)) {
            content << spin->text();
        } else if (auto *edit = qobject_cast<const QPlainTextEdit *>(widget)) {
            content << edit->toPlainText();
        } else if (auto *edit = qobject_cast<const QTextEdit *>(widget)) {
            content << edit->toPlainText();
        } else if (auto *box = qobject_cast<const QComboBox *>(widget)) {
            content << box->currentText();
        } else if (auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            if (button->isCheckable())
                content << (button->isChecked() ? QStringLiteral("☑") : QStringLiteral("☐"));
            else if (qobject_cast<const QPushButton *>(button) && !button->property(kEnterButton).toBool())
                content << button->text();
        }
    }
    return content;
}

// Watches the whole application for the user's keys and clicks (the pages' own filters see only
// what reaches them), and for scroll areas as they are polished.
class FirstTouch : public QObject
{
public:
    FirstTouch(std::function<void(QObject *, QEvent::Type)> touched, QObject *parent)
        : QObject(parent), m_touched(std::move(touched))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)
            m_touched(watched, event->type());
        // A scroll area is no stop of its own: Tab passes it by, and a click on an empty spot of the
        // page it scrolls does not give it the keyboard either, or the ring would go round the whole
        // page. The page's keys still scroll it: the control with the keyboard inside it passes on
        // the keys it does not use.
        else if (event->type() == QEvent::Polish)
            if (auto *area = qobject_cast<QScrollArea *>(watched))
                area->setFocusPolicy(Qt::NoFocus);
        return false;
    }

private:
    std::function<void(QObject *, QEvent::Type)> m_touched;
};

// A key that no control of `scope` took scrolls the largest scroll area it shows, if that scrolls:
// a page that only shows something long (an invoice, a backup's details) has no control inside its
// scroll area to take the keyboard, and is read by keys all the same.
bool scrollByKey(QWidget *scope, int key)
{
    static const QHash<int, QAbstractSlider::SliderAction> actions{
        {Qt::Key_Up, QAbstractSlider::SliderSingleStepSub},
        {Qt::Key_Down, QAbstractSlider::SliderSingleStepAdd},
        {Qt::Key_PageUp, QAbstractSlider::SliderPageStepSub},
        {Qt::Key_PageDown, QAbstractSlider::SliderPageStepAdd},
        {Qt::Key_Home, QAbstractSlider::SliderToMinimum},
        {Qt::Key_End, QAbstractSlider::SliderToMaximum},
    };
    const auto action = actions.constFind(key);
    if (action == actions.cend())
        return false;
    QScrollArea *largest = nullptr;
    qint64 largestArea = 0;
    for (QScrollArea *area : scope->findChildren<QScrollArea *>()) {
        const qint64 shown = qint64(area->width()) * area->height();
        if (area->isVisible() && area->verticalScrollBar()->maximum() > 0 && shown > largestArea) {
            largest = area;
            largestArea = shown;
        }
    }
    if (!largest)
        return false;
    largest->verticalScrollBar()->triggerAction(*action);
    return true;
}

void leaveTabToFocus(QWidget *scope)
{
    for (QPlainTextEdit *edit : scope->findChildren<QPlainTextEdit *>())
        edit->setTabChangesFocus(true);
    for (QTextEdit *edit : scope->findChildren<QTextEdit *>())
        edit->setTabChangesFocus(true);
}

// Gives `widget` the keyboard as Tab would, with the text of a line field selected so that typing
// replaces what it was filled with.
void giveKeyboard(QWidget *widget)
{
    widget->setFocus(Qt::TabFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->selectAll();
}

// Where `widget` stands in `content`, with the label that names it: a label just above it, beside
// it sideways.
QRect withItsLabel(const QWidget *widget, QWidget *content)
{
    QRect shown(widget->mapTo(content, QPoint(0, 0)), widget->size());
    for (const QLabel *label : content->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(content))
            continue;
        const QRect at(label->mapTo(content, QPoint(0, 0)), label->size());
        const int gap = shown.top() - at.bottom();
        if (gap > 0 && gap <= 16 && at.left() < shown.right() && at.right() > shown.left())
            shown = shown.united(at);
    }
    return shown;
}

} // namespace

PageKeys::PageKeys(QStackedWidget *pages, std::function<void()> back, QObject *parent)
    : QObject(parent), m_pages(pages), m_host(pages->parentWidget()), m_back(std::move(back))
{
    m_pages->installEventFilter(this);
    if (m_host)
        m_host->installEventFilter(this);
    // The first key or click of the user on a form, wherever in it.
    qApp->installEventFilter(new FirstTouch(
        [this](QObject *receiver, QEvent::Type type) {
            // A press that a button took may open a page; a key acts through the focused widget.
            if (type == QEvent::MouseButtonPress)
                m_pressed = qobject_cast<QAbstractButton *>(receiver);
            else
                m_pressed = nullptr;
            userTouched(receiver);
        },
        this));
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now) {
            QMetaObject::invokeMethod(this, &PageKeys::keepKeyboard, Qt::QueuedConnection);
            return;
        }
        // However the keyboard came (Tab, Enter moving on in a line, a field named), the field it
        // went to shows whole with its label.
        if (QWidget *page = m_pages->currentWidget(); page && page->isAncestorOf(now))
            revealWhole(now, page);
    });
}

void PageKeys::keepKeyboard()
{
    // The focused widget went (a row rebuilt, a button hidden) while the window kept the keyboard:
    // the page takes it, so that Escape and Enter still reach it.
    QWidget *page = m_pages->currentWidget();
    if (QApplication::focusWidget() || !page || !page->isActiveWindow() || openDialog(m_host))
        return;
    page->setFocus(Qt::OtherFocusReason);
}

void PageKeys::setFirstField(QWidget *field)
{
    field->setProperty(kFirstField, true);
}

void PageKeys::setEnterButton(QAbstractButton *button)
{
    button->setProperty(kEnterButton, true);
}

void PageKeys::setFilterField(QWidget *field)
{
    field->setProperty(kFilterField, true);
}

void PageKeys::userTouched(QObject *receiver)
{
    QWidget *page = m_pages->currentWidget();
    if (!page || !receiver->isWidgetType() || page->property(kOpenedWith).isValid())
        return;
    auto *widget = static_cast<QWidget *>(receiver);
    if ((widget == page || page->isAncestorOf(widget)) && ownedBy(widget, page) && isForm(page))
        page->setProperty(kOpenedWith, formContent(page));
}

bool PageKeys::mayLeave(QWidget *page)
{
    if (!page)
        return true;
    const QVariant openedWith = page->property(kOpenedWith);
    if (!openedWith.isValid() || openedWith.toStringList() == formContent(page))
        return true;
    ConfirmRequest request;
    request.title = QStringLiteral("Discard changes?");
    request.message = QStringLiteral("What you changed on this page has not been saved.");
    request.confirmText = QStringLiteral("Discard");
    request.cancelText = QStringLiteral("Keep editing");
    request.confirmColor = AppColors::appRed;
    request.cancelByDefault = true;
    return Ports::dialogs().confirm(request) == std::optional<bool>(true);
}

void PageKeys::formSaved(QWidget *page)
{
    page->setProperty(kOpenedWith, formContent(page));
}

QList<QWidget *> PageKeys::readingOrder(QWidget *scope)
{
    return orderIn(scope, scope);
}

QWidget *PageKeys::firstField(QWidget *scope)
{
    for (QWidget *widget : scope->findChildren<QWidget *>()) {
        if (widget->property(kFirstField).toBool() && reachable(widget, scope))
            return widget;
    }
    const QList<QWidget *> order = readingOrder(scope);
    for (QWidget *widget : order) {
        if (isTextField(widget))
            return widget;
    }
    if (!qobject_cast<QDialog *>(scope))
        return nullptr;
    // A dialog without fields: its default answer, else its first answer.
    QWidget *firstButton = nullptr;
    for (QWidget *widget : order) {
        auto *button = qobject_cast<QPushButton *>(widget);
        if (button && button->isDefault())
            return button;
        if (button && !firstButton)
            firstButton = button;
    }
    return firstButton;
}

bool PageKeys::focusNext(QStackedWidget *pages, bool forward)
{
    QWidget *scope = openDialog(pages->parentWidget());
    if (!scope)
        scope = pages->currentWidget();
    // A page being covered hands the focus on as Qt does; the page that comes takes it after.
    if (!scope || !scope->isVisible())
        return false;
    const QList<QWidget *> order = readingOrder(scope);
    if (order.isEmpty())
        return false;
    // The focus may sit inside a tab stop (the editor of a spin box) or on no tab stop at all.
    qsizetype at = -1;
    for (QWidget *w = QApplication::focusWidget(); w && at < 0; w = w->parentWidget())
        at = order.indexOf(w);
    const qsizetype count = order.size();
    const qsizetype next = at < 0 ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
    QWidget *target = order.at(next);
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    revealWhole(target, scope);
    return true;
}

void PageKeys::revealWhole(QWidget *widget, const QWidget *scope)
{
    for (QWidget *w = widget->parentWidget(); w && w != scope; w = w->parentWidget()) {
        auto *scroll = qobject_cast<QScrollArea *>(w);
        if (!scroll || !scroll->widget() || !scroll->widget()->isAncestorOf(widget))
            continue;
        const QRect shown = withItsLabel(widget, scroll->widget());
        constexpr int margin = 8;
        // Its top first: a field taller than the view shows its label and its start.
        scroll->ensureVisible(shown.center().x(), shown.bottom(), shown.width() / 2 + margin, margin);
        scroll->ensureVisible(shown.center().x(), shown.top(), shown.width() / 2 + margin, margin);
    }
}

void PageKeys::pageShown()
{
    QWidget *page = m_pages->currentWidget();
    if (!page)
        return;
    // The page the window opens on is laid out only as the window shows: until then its reading
    // order, and so its first field, is read from places no widget holds yet (the password before
    // the address on the sign-in page).
    m_shownLater = page->isVisible() ? nullptr : page;
    if (m_shownLater) {
        page->installEventFilter(this);
        return;
    }
    leaveTabToFocus(page);
    saveByKeys(page);
    if (m_lastFocus.contains(page)) {
        QWidget *last = m_lastFocus.value(page);
        if (last && (last == page || reachable(last, page))) {
            last->setFocus(Qt::OtherFocusReason);
            return;
        }
    } else {
        // A page hides as another covers it: the moment to note where its keyboard was.
        page->installEventFilter(this);
        connect(page, &QObject::destroyed, this, [this, page] { m_lastFocus.remove(page); });
    }
    QWidget *field = firstField(page);
    if (field)
        giveKeyboard(field);
    else
        page->setFocus(Qt::OtherFocusReason);
    m_lastFocus.insert(page, field ? field : page);
}

void PageKeys::pageLeaving()
{
    QWidget *page = m_pages->currentWidget();
    if (!page)
        return;
    pageHidden(page);
    // The keyboard leaves with the page: hidden with it, it would go on along the window's Tab
    // chain by itself, which counts as a key the user never pressed (a ring after a click).
    if (QWidget *focus = QApplication::focusWidget(); focus && (focus == page || page->isAncestorOf(focus)))
        focus->clearFocus();
}

void PageKeys::pageHidden(QWidget *page)
{
    // The button clicked to open the next page takes the keyboard when the page comes back, even
    // one that a click does not focus (a bar button), so that Enter opens that page again.
    const QPointer<QAbstractButton> pressed = std::exchange(m_pressed, nullptr);
    if (!m_lastFocus.contains(page))
        return;
    if (pressed && (pressed->focusPolicy() & Qt::TabFocus) && page->isAncestorOf(pressed) &&
        ownedBy(pressed, page)) {
        m_lastFocus.insert(page, pressed.data());
        return;
    }
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == page || page->isAncestorOf(focus)))
        m_lastFocus.insert(page, focus);
}

void PageKeys::dialogShown(QDialog *dialog)
{
    if (QWidget *focus = QApplication::focusWidget(); focus && !dialog->isAncestorOf(focus))
        m_focusBefore.insert(dialog, focus);
    leaveTabToFocus(dialog);
    QWidget *field = firstField(dialog);
    if (field)
        giveKeyboard(field);
    else
        dialog->setFocus(Qt::OtherFocusReason);
}

void PageKeys::dialogHidden(QDialog *dialog)
{
    const QPointer<QWidget> before = m_focusBefore.value(dialog);
    if (before && before->isVisible() && before->isEnabled() && !dialog->isAncestorOf(before))
        before->setFocus(Qt::OtherFocusReason);
}

bool PageKeys::pressEnter(QWidget *page)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && page->isAncestorOf(focus) &&
        (qobject_cast<QPushButton *>(focus) || qobject_cast<QToolButton *>(focus))) {
        static_cast<QAbstractButton *>(focus)->click();
        return true;
    }
    if (QAbstractButton *button = enterButton(page)) {
        button->click();
        return true;
    }
    return false;
}

void PageKeys::saveByKeys(QWidget *page)
{
    if (page->property(kSavedByKeys).toBool() || !isForm(page))
        return;
    page->setProperty(kSavedByKeys, true);
    // A shortcut, so that it comes before the focused field's own Enter (which moves on in a line of
    // a sale, or is a new line in a note).
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, page);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, page] {
            if (openDialog(m_host))
                return;
            if (QAbstractButton *button = enterButton(page))
                button->click();
        });
    }
}

bool PageKeys::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == m_pages) {
            // Keys that no widget of the page took.
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->modifiers() & ~Qt::KeypadModifier)
                break;
            if (key->key() == Qt::Key_Escape) {
                m_back();
                return true;
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !openDialog(m_host) &&
                m_pages->currentWidget() && pressEnter(m_pages->currentWidget()))
                return true;
            if (m_pages->currentWidget() && !openDialog(m_host) &&
                scrollByKey(m_pages->currentWidget(), key->key()))
                return true;
        } else if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->parent() == m_host) {
            // Keys that no widget of the dialog took.
            auto *key = static_cast<QKeyEvent *>(event);
            if (!(key->modifiers() & ~Qt::KeypadModifier) && scrollByKey(dialog, key->key()))
                return true;
        }
        break;
    case QEvent::ChildAdded:
        if (QObject *child = static_cast<QChildEvent *>(event)->child();
            watched == m_host && child->isWidgetType()) {
            child->installEventFilter(this);
            // A dialog may take the focus as it is built, before it shows.
            m_focusBefore.insert(child, QApplication::focusWidget());
        }
        break;
    case QEvent::ChildRemoved:
        if (watched == m_host)
            m_focusBefore.remove(static_cast<QChildEvent *>(event)->child());
        break;
    case QEvent::Show:
    case QEvent::Hide:
        if (event->type() == QEvent::Show && watched == m_shownLater && watched == m_pages->currentWidget())
            pageShown();
        else if (event->type() == QEvent::Hide && watched->parent() == m_pages)
            pageHidden(static_cast<QWidget *>(watched));
        else if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->parent() == m_host) {
            if (event->type() == QEvent::Show)
                dialogShown(dialog);
            else
                dialogHidden(dialog);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
