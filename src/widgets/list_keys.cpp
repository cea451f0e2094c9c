#include "widgets/list_keys.h"

#include "widgets/card_menu.h"
#include "widgets/spoken_row.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <utility>

namespace {

constexpr char kListKeys[] = "listKeys";

} // namespace

ListKeys::ListKeys(QAbstractItemView *view, Actions actions, QMargins cardMargins)
    : QObject(view), m_view(view), m_actions(std::move(actions)), m_cardMargins(cardMargins)
{
    view->setProperty(kListKeys, QVariant::fromValue(static_cast<QObject *>(this)));
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    const auto moved = [this] { emit currentCardMoved(); };
    // Rows coming and going move the current card only once the view has laid them out.
    const auto laidOut = [this] {
        QMetaObject::invokeMethod(this, &ListKeys::currentCardMoved, Qt::QueuedConnection);
    };
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, moved](const QModelIndex &, const QModelIndex &previous) {
                // The selection model steps off a going row before the list hears of its going: the
                // row it left is kept until the events of this change are done.
                m_leftRow = previous.isValid() ? previous.row() : -1;
                QMetaObject::invokeMethod(
                    this, [this] { m_leftRow = -1; }, Qt::QueuedConnection);
                moved();
                announce();
            });
    for (QScrollBar *bar : {view->verticalScrollBar(), view->horizontalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, moved);
        connect(bar, &QScrollBar::rangeChanged, this, laidOut);
    }
    QAbstractItemModel *model = view->model();
    const auto changed = [this, laidOut] {
        laidOut();
        followRows();
        followGoneRow();
        keepCurrent();
    };
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &parent, int first, int last) {
                const QModelIndex current = this->view()->currentIndex();
                const auto going = [first, last](int row) { return row >= first && row <= last; };
                if (parent == this->view()->rootIndex() && current.isValid() &&
                    (going(current.row()) || going(m_leftRow)))
                    m_goneRow = first;
            });
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QModelIndex current = this->view()->currentIndex();
        m_goneRow = current.isValid() ? current.row() : -1;
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, laidOut);
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, laidOut);
    connect(model, &QAbstractItemModel::dataChanged, this, laidOut);
    followRows();
}

void ListKeys::followRows()
{
    // Tab reaches a list with a row to act on, never an empty one; a click leaves the keyboard
    // where it was (the click acts by itself).
    view()->setFocusPolicy(firstActing(0, 1).isValid() ? Qt::TabFocus : Qt::NoFocus);
}

void ListKeys::keepCurrent()
{
    // The keys and the ring need a current row while the list has the keyboard, also when its rows
    // came only after it took it (read once the page gave it the keyboard) or came again (a reload
    // that reset the model loses the current row).
    if (view()->hasFocus() && !acts(view()->currentIndex()))
        takeCurrentInView();
}

void ListKeys::followGoneRow()
{
    // The current row went (the user restored or deleted it): the row that took its place is the
    // next one to act on, the one before it at the end, as a list of files does. The view itself
    // would step back, and a reset would lose the place altogether.
    const int gone = std::exchange(m_goneRow, -1);
    if (gone < 0)
        return;
    QModelIndex next = firstActing(gone, 1);
    if (!next.isValid())
        next = firstActing(gone - 1, -1);
    if (!next.isValid())
        return;
    if (view()->hasFocus())
        takeCurrent(next);
    else
        view()->selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
}

ListKeys::~ListKeys()
{
    // Gone with its view, as its child, when the view is a plain widget already.
    if (QAbstractItemView *const list = view())
        list->setProperty(kListKeys, QVariant());
}

ListKeys *ListKeys::of(const QWidget *widget)
{
    return widget ? qobject_cast<ListKeys *>(widget->property(kListKeys).value<QObject *>()) : nullptr;
}

bool ListKeys::acts(const QModelIndex &index) const
{
    return index.isValid() && (index.flags() & Qt::ItemIsEnabled);
}

QModelIndex ListKeys::firstActing(int from, int step) const
{
    const QAbstractItemModel *model = view()->model();
    for (int row = from; row >= 0 && row < model->rowCount(view()->rootIndex()); row += step) {
        const QModelIndex index = model->index(row, 0, view()->rootIndex());
        if (acts(index))
            return index;
    }
    return {};
}

QRect ListKeys::currentCard() const
{
    if (!view() || !acts(view()->currentIndex()))
        return {};
    return view()->visualRect(view()->currentIndex()).marginsRemoved(m_cardMargins);
}

QPoint ListKeys::menuPosition() const
{
    const QRect card = currentCard();
    return view()->viewport()->mapToGlobal(card.isEmpty() ? QPoint() : card.center());
}

void ListKeys::takeCurrent(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    view()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    view()->scrollTo(index);
}

void ListKeys::takeCurrentInView()
{
    // The row the user last stood on while it is still in view; else the first in view that can
    // act, so that reaching the list never scrolls it away from what the user is looking at.
    const QRect shown = view()->viewport()->rect();
    const QModelIndex current = view()->currentIndex();
    if (acts(current) && shown.intersects(view()->visualRect(current)))
        return;
    const QModelIndex top = view()->indexAt(QPoint(shown.center().x(), shown.top() + m_cardMargins.top()));
    QModelIndex target = top.isValid() ? firstActing(top.row(), 1) : QModelIndex();
    if (!target.isValid() || !shown.intersects(view()->visualRect(target)))
        target = firstActing(0, 1);
    takeCurrent(target);
}

void ListKeys::announce()
{
    tellCurrentRow(view());
}

void ListKeys::openCurrent()
{
    const QModelIndex current = view()->currentIndex();
    if (!acts(current))
        return;
    if (m_actions.open)
        m_actions.open(current);
    else
        showMenu();
}

void ListKeys::showMenu()
{
    const QModelIndex current = view()->currentIndex();
    if (!acts(current) || !m_actions.menu)
        return;
    view()->scrollTo(current);
    CardMenu *menu = m_actions.menu(current);
    if (!menu)
        return;
    menu->popupAt(menuPosition());
    // Opened by a key, the menu shows at once what Enter would choose.
    for (QAction *action : menu->actions()) {
        if (action->isEnabled() && !action->isSeparator()) {
            menu->setActiveAction(action);
            break;
        }
    }
}

void ListKeys::deleteCurrent()
{
    const QModelIndex current = view()->currentIndex();
    if (!acts(current) || !m_actions.menu)
        return;
    CardMenu *menu = m_actions.menu(current);
    if (!menu)
        return;
    QAction *remove = menu->deleteItem();
    if (remove && !remove->isEnabled()) {
        menu->deleteLater();
        showMenu();
        return;
    }
    if (remove)
        remove->trigger();
    menu->deleteLater();
}

bool ListKeys::keyPressed(QKeyEvent *key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on a list with no current row is the page's.
        if (!plain || !acts(view()->currentIndex()))
            return false;
        openCurrent();
        return true;
    case Qt::Key_Menu:
        if (!plain)
            return false;
        showMenu();
        return true;
    case Qt::Key_F10:
        if (modifiers != Qt::ShiftModifier)
            return false;
        showMenu();
        return true;
    case Qt::Key_Delete:
        if (!plain)
            return false;
        deleteCurrent();
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!plain)
            return false;
        takeCurrent(key->key() == Qt::Key_Home
                        ? firstActing(0, 1)
                        : firstActing(view()->model()->rowCount(view()->rootIndex()) - 1, -1));
        return true;
    default:
        return false;
    }
}

bool ListKeys::eventFilter(QObject *watched, QEvent *event)
{
    // A view being destroyed still sends events while its children go.
    if (!view())
        return false;
    if (watched == view()->viewport()) {
        if (event->type() == QEvent::Resize)
            emit currentCardMoved();
        return false;
    }
    if (watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPressed(static_cast<QKeyEvent *>(event));
    case QEvent::ContextMenu:
        // The menu key as the window system sends it, after its key press may have opened the
        // menu already; a right click reaches the viewport, not the view.
        if (static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
            if (!QApplication::activePopupWidget())
                showMenu();
            return true;
        }
        return false;
    case QEvent::FocusIn:
        takeCurrentInView();
        // Told once the view has taken the keyboard, after the window's own word on the focus.
        QMetaObject::invokeMethod(this, &ListKeys::announce, Qt::QueuedConnection);
        emit currentCardMoved();
        return false;
    case QEvent::FocusOut:
        emit currentCardMoved();
        return false;
    default:
        return false;
    }
}
