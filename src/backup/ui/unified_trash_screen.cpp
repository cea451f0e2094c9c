/*
 * Shows the trash as a list of cards with filter chips, a count strip and a stacked body that
 * switches between a spinner, an empty state and the list. TrashController signals drive the
 * screen. showFilter() restyles the chips and resets TrashListModel wholesale. refresh() updates
 * the visible buttons, the count and the body page, and merges the filtered items into the model
 * through updateItems() so that unchanged rows stay put. TrashItemDelegate paints each row as a
 * card and emits menuRequested when its dots are released on or when the row is right-clicked. The
 * screen answers by building a CardMenu for that row, whose actions call back into the controller.
 */
#include "backup/ui/unified_trash_screen.h"

#include "core/app_colors.h"
#include "core/format.h"
#include "core/input_hold.h"
#include "core/ports.h"
#include "widgets/app_theme.h"
#include "widgets/book_theme.h"
#include "widgets/busy_spinner.h"
#include "widgets/card_menu.h"
#include "widgets/empty_state.h"
#include "widgets/list_keys.h"
#include "widgets/one_line.h"
#include "widgets/style_look.h"
#include "widgets/title_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Each card is inset by half the gap above and below, so every row is kTileHeight + kTileGap = 112
// pixels tall and neighbouring cards sit 8 pixels apart.
constexpr int kTileGap = 8;
constexpr int kTileHeight = 104;

// The return after the switch covers values outside the listed enumerators; every listed kind
// returns inside the switch.
BookTheme::Icon kindIcon(TrashItemType type)
{
    switch (type) {
    case TrashItemType::transaction:
        return BookTheme::Icon::Book;
    case TrashItemType::person:
        return BookTheme::Icon::PeopleOutline;
    case TrashItemType::ledgerTransaction:
        return BookTheme::Icon::People;
    case TrashItemType::category:
        return BookTheme::Icon::File;
    case TrashItemType::party:
        return BookTheme::Icon::Store;
    case TrashItemType::product:
        return BookTheme::Icon::StoreFilled;
    case TrashItemType::purchase:
        return BookTheme::Icon::Download;
    case TrashItemType::sale:
        return BookTheme::Icon::Upload;
    }
    return BookTheme::Icon::File;
}

// The restore symbol: an arrow turning back on itself.
QPixmap restoreIcon(const QColor &color, int size = 22)
{
    // Twice the pixels with a device pixel ratio of 2 keep the logical size at `size` while
    // staying sharp on dense screens; the scale then maps a 24-unit design grid onto it, for
    // example 22/24 ≈ 0.92 for the default size.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    p.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Qt angles are in sixteenths of a degree: the arc starts at 100° and sweeps 290°, which
    // leaves a 70° gap; the polyline is the arrowhead at the arc's open end.
    p.drawArc(QRectF(4.5, 4.5, 15, 15), 100 * 16, 290 * 16);
    p.drawPolyline(QPolygonF({{3.5, 4}, {4.5, 9}, {9.5, 8}}));
    return pixmap;
}

} // namespace

// ---- model ---------------------------------------------------------------------------------------

void TrashListModel::setItems(const QList<TrashItem> &items)
{
    // A full reset: views drop every row and read the list again; showFilter() uses it when the
    // filter changes.
    beginResetModel();
    m_items = items;
    endResetModel();
}

// Brings the rows to match `items` with row-level remove, insert and dataChanged signals, matching
// rows by (type, id). The kept items must appear in the same relative order in both lists; when
// they do not, it falls back to setItems().
void TrashListModel::updateItems(const QList<TrashItem> &items)
{
    using Key = std::pair<int, qint64>;
    const auto keyOf = [](const TrashItem &item) { return Key(int(item.type), item.id); };
    QSet<Key> wanted;
    wanted.reserve(items.size());
    for (const TrashItem &item : items)
        wanted.insert(keyOf(item));

    // The rows of items gone, bottom up, a run of neighbours at a time.
    for (int last = int(m_items.size()) - 1; last >= 0;) {
        if (wanted.contains(keyOf(m_items.at(last)))) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !wanted.contains(keyOf(m_items.at(first - 1))))
            --first;
        beginRemoveRows({}, first, last);
        m_items.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }

    // After the removals, every row left is an item that is still wanted; `kept` is the set of
    // their keys.
    QSet<Key> kept;
    kept.reserve(m_items.size());
    for (const TrashItem &item : std::as_const(m_items))
        kept.insert(keyOf(item));
    // The new items, top down, a run of neighbours at a time, between the kept ones.
    int row = 0;
    // A merge walk in which `row` moves through the model and `next` moves through `items`.
    // Example: rows A D and items A B C D. A matches. B is not kept, so the run extends to D and
    // rows 1–2 are inserted. Then D matches at row 3.
    for (int next = 0; next < items.size();) {
        const TrashItem &item = items.at(next);
        if (row < m_items.size() && keyOf(m_items.at(row)) == keyOf(item)) {
            // The whole item is compared, so only a real change to a matching row emits
            // dataChanged.
            if (!(m_items.at(row) == item)) {
                m_items[row] = item;
                emit dataChanged(index(row), index(row));
            }
            ++row;
            ++next;
            continue;
        }
        // A kept item that turns up here has moved relative to the others, which a merge of
        // inserts cannot express, so the model is reset.
        if (kept.contains(keyOf(item))) {
            setItems(items);
            return;
        }
        int end = next + 1;
        while (end < items.size() && !kept.contains(keyOf(items.at(end))))
            ++end;
        beginInsertRows({}, row, row + (end - next) - 1);
        for (int i = next; i < end; ++i)
            m_items.insert(row++, items.at(i));
        endInsertRows();
        next = end;
    }
}

int TrashListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant TrashListModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end or an invalid index give an empty QVariant rather than reading outside the
    // list.
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const TrashItem &item = m_items.at(index.row());
    if (role == Qt::DisplayRole)
        return item.title;
    // Screen readers get the same pieces the tile shows; a missing subtitle or amount is passed as
    // an empty string.
    if (role == Qt::AccessibleTextRole)
        return spokenRow({item.title, TrashItemDelegate::kindLabel(item.type),
                          item.subtitle.value_or(QString()),
                          item.amount ? spokenAmount(*item.amount) : QString(),
                          TrashItemDelegate::dateText(item.date.toDateTime())});
    return {};
}

// ---- tiles ---------------------------------------------------------------------------------------

QString TrashItemDelegate::kindLabel(TrashItemType type)
{
    switch (type) {
    case TrashItemType::transaction:
        return QStringLiteral("Income-Expense");
    case TrashItemType::person:
        return QStringLiteral("Person");
    case TrashItemType::ledgerTransaction:
        return QStringLiteral("Ledger");
    case TrashItemType::category:
        return QStringLiteral("Category");
    case TrashItemType::party:
        return QStringLiteral("Party");
    case TrashItemType::product:
        return QStringLiteral("Product");
    case TrashItemType::purchase:
        return QStringLiteral("Purchase");
    case TrashItemType::sale:
        return QStringLiteral("Sale");
    }
    return {};
}

QColor TrashItemDelegate::kindColor(TrashItemType type)
{
    switch (type) {
    case TrashItemType::transaction:
        return AppColors::blue;
    case TrashItemType::person:
        return AppColors::purple;
    case TrashItemType::ledgerTransaction:
        return AppColors::teal;
    case TrashItemType::category:
        return AppColors::amber;
    case TrashItemType::party:
        return AppColors::indigo;
    case TrashItemType::product:
        return AppColors::orange;
    case TrashItemType::purchase:
        return AppColors::appRed;
    case TrashItemType::sale:
        return AppColors::appBrandColor;
    }
    return AppColors::appBrandColor;
}

QString TrashItemDelegate::amountText(double amount)
{
    // Rounds to whole units, half away from zero: 1234.5 shows as "৳ 1235" and -2.5 as "৳ -3".
    return QStringLiteral("৳ ") + QString::number(qint64(std::round(amount)));
}

QString TrashItemDelegate::dateText(const QDateTime &date)
{
    // The C locale keeps English month abbreviations and AM/PM whatever the system locale; the
    // hours are 12-hour, zero-padded.
    return QLocale::c().toString(date, QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

QRect TrashItemDelegate::menuButtonRect(const QRect &rowRect)
{
    // Uses the same inset as paint(). The 32×32 button ends 8 pixels inside the card's right edge
    // and 10 above its bottom. editorEvent() hit-tests this rect, so it must stay in step with
    // where paint() draws the dots.
    const QRect card = rowRect.adjusted(12, kTileGap / 2, -12, -kTileGap / 2);
    return QRect(card.right() - 40, card.bottom() - 42, 32, 32);
}

QSize TrashItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The width follows the view; the height is fixed, which lets the list use uniform item sizes.
    return {option.rect.width(), kTileHeight + kTileGap};
}

void TrashItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    // The item is read through the model's own type; under any other model the row is left
    // unpainted.
    const auto *model = qobject_cast<const TrashListModel *>(index.model());
    if (!model)
        return;
    const TrashItem &item = model->itemAt(index.row());
    const bool dark = ThemeShades::current().dark;
    const QColor text = ThemeShades::of(dark).text;
    const QColor grey = BookTheme::grey();
    const QColor color = kindColor(item.type);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(12, kTileGap / 2, -12, -kTileGap / 2);
    BookTheme::paintListCard(*painter, card, dark);

    // The avatar: the kind's icon on a pale tint of its colour.
    const QRect avatar(card.left() + 14, card.top() + (card.height() - 44) / 2, 44, 44);
    painter->setPen(Qt::NoPen);
    painter->setBrush(BookTheme::tint(color, 40));
    painter->drawEllipse(avatar);
    painter->drawPixmap(avatar.center() - QPoint(11, 11), BookTheme::pixmap(kindIcon(item.type), color, 22));

    // The amount on the right, above the menu button.
    const QRect menu = menuButtonRect(option.rect);
    int right = card.right() - 14;
    QFont bold = AppTheme::font(TextStyle::TitleMedium);
    bold.setWeight(QFont::Bold);
    if (item.amount) {
        painter->setFont(bold);
        painter->setPen(color);
        const QString amount = amountText(*item.amount);
        const int width = QFontMetrics(bold).horizontalAdvance(amount);
        painter->drawText(QRect(right - width, card.top() + 12, width, 24), Qt::AlignRight | Qt::AlignVCenter,
                          amount);
    }
    BookTheme::paintMenuDots(*painter, menu, dark);
    // Texts stop 8 pixels before the menu button and 12 before the amount. Example: card right 400
    // and menu left 352 give min(386, 352) − 8 = 344; an amount 60 wide then gives min(344, 400 −
    // 14 − 60 − 12) = 314.
    right = std::min(right, menu.left()) - 8;
    if (item.amount)
        right = std::min(right, card.right() - 14 -
                                    QFontMetrics(bold).horizontalAdvance(amountText(*item.amount)) - 12);

    // The texts: title, subtitle, badge, date.
    const int left = avatar.right() + 14;
    // The width never falls below 40 pixels, even when the right-hand items leave less room.
    const int width = std::max(40, right - left);
    // The block of texts sits in the middle of the card, like the avatar.
    // The rows of the text block: title, subtitle (when there is one), badge, date; each as tall as
    // its font's line at least, so that g, p and y keep their tails (a Bengali face is taller).
    const QFont small = AppTheme::font(TextStyle::BodySmall);
    const int titleRow = std::max(22, QFontMetrics(bold).height());
    const int subtitleRow = std::max(19, QFontMetrics(small).height() + 1);
    const int dateRow = std::max(18, QFontMetrics(small).height());
    const int badgeRow = 21;
    const int textBlock = titleRow + (item.subtitle ? subtitleRow : 0) + badgeRow + dateRow;
    // Centred, but at least 8 pixels from the card's top. Example: title 22, no subtitle, badge 21
    // and date 18 give a block of 61 in a 96-pixel card, so y = top + 17.
    int y = card.top() + std::max(8, (card.height() - textBlock) / 2);
    painter->setFont(bold);
    painter->setPen(text);
    painter->drawText(QRect(left, y, width, titleRow), Qt::AlignLeft | Qt::AlignVCenter,
                      oneLine(QFontMetrics(bold), item.title, width));
    y += titleRow;
    painter->setFont(small);
    if (item.subtitle) {
        painter->setPen(grey);
        painter->drawText(QRect(left, y, width, subtitleRow - 1), Qt::AlignLeft | Qt::AlignVCenter,
                          oneLine(QFontMetrics(small), *item.subtitle, width));
        y += subtitleRow;
    }
    const QString badge = kindLabel(item.type);
    QFont badgeFont = small;
    badgeFont.setWeight(QFont::DemiBold);
    painter->setFont(badgeFont);
    // The pill has 7 pixels of padding on each side and is 18 tall, set 1 pixel down in its
    // 21-pixel row; a radius of half its height makes its ends fully round.
    const QRect badgeRect(left, y + 1, QFontMetrics(badgeFont).horizontalAdvance(badge) + 14, 18);
    painter->setPen(Qt::NoPen);
    painter->setBrush(BookTheme::tint(color, 36));
    painter->drawRoundedRect(badgeRect, 9, 9);
    painter->setPen(color);
    painter->drawText(badgeRect, Qt::AlignCenter, badge);
    y += badgeRow;
    painter->setFont(small);
    painter->setPen(grey);
    painter->drawText(QRect(left, y, width, dateRow), Qt::AlignLeft | Qt::AlignVCenter,
                      dateText(item.date.toDateTime()));
    painter->restore();
}

bool TrashItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Only releases count. A left release on the dots, or a right release anywhere on the tile,
    // opens the menu at the pointer and is consumed. Every other event goes to the base delegate.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        if ((mouse->button() == Qt::LeftButton && menuButtonRect(option.rect).contains(pos)) ||
            mouse->button() == Qt::RightButton) {
            emit menuRequested(index.row(), mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// ---- screen --------------------------------------------------------------------------------------

UnifiedTrashScreen::UnifiedTrashScreen(TrashController &trash, QWidget *parent)
    : QWidget(parent), m_controller(&trash), m_restoreAll(new QToolButton), m_emptyTrash(new QToolButton),
      m_count(new QLabel), m_body(new QStackedWidget), m_list(new QListView),
      m_model(new TrashListModel(this)), m_delegate(new TrashItemDelegate(this))
{
    setObjectName(QStringLiteral("UnifiedTrashScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The build order sets the vertical order: title bar, chips, count strip, body. showFilter()
    // at the end fills the model and picks the body page.
    buildTitleBar(layout);
    buildFilterChips(layout);
    m_count->setObjectName(QStringLiteral("TrashCountStrip"));
    m_count->setTextFormat(Qt::PlainText);
    m_count->setContentsMargins(16, 8, 16, 8);
    m_count->setFont(AppTheme::font(TextStyle::BodyMedium));
    layout->addWidget(m_count);
    buildBody(layout);
    connectController();
    showFilter();
}

// The title bar with Restore All and Empty Trash.
void UnifiedTrashScreen::buildTitleBar(QVBoxLayout *layout)
{
    auto *bar = new TitleBar(QStringLiteral("Trash"));
    m_restoreAll->setObjectName(QStringLiteral("RestoreAllButton"));
    m_restoreAll->setToolTip(QStringLiteral("Restore All"));
    m_restoreAll->setAccessibleName(QStringLiteral("Restore All"));
    m_restoreAll->setIcon(QIcon(restoreIcon(AppColors::blue)));
    m_emptyTrash->setObjectName(QStringLiteral("EmptyTrashButton"));
    m_emptyTrash->setToolTip(QStringLiteral("Empty Trash"));
    m_emptyTrash->setAccessibleName(QStringLiteral("Empty Trash"));
    m_emptyTrash->setIcon(BookTheme::icon(BookTheme::Icon::Delete, AppColors::appRed, 24));
    // Both buttons get the same look and are placed in the title bar's action area.
    for (QToolButton *button : {m_restoreAll, m_emptyTrash}) {
        button->setAutoRaise(true);
        button->setIconSize(QSize(24, 24));
        button->setFixedSize(40, 40);
        button->setCursor(Qt::PointingHandCursor);
        bar->addAction(button);
    }
    layout->addWidget(bar);
    // Run after the click has been handled: the operations open modal dialogs.
    connect(m_restoreAll, &QToolButton::clicked, this, [this] {
        QTimer::singleShot(0, this, [this] {
            // The controller is checked again when the deferred call runs, not only when the click
            // arrives.
            if (m_controller)
                m_controller->restoreAll();
        });
    });
    connect(m_emptyTrash, &QToolButton::clicked, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (m_controller)
                m_controller->emptyTrash();
        });
    });
}

// One chip per filter, in a row that scrolls sideways.
void UnifiedTrashScreen::buildFilterChips(QVBoxLayout *layout)
{
    auto *chipsArea = new QScrollArea;
    chipsArea->setFrameShape(QFrame::NoFrame);
    chipsArea->setWidgetResizable(true);
    chipsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipsArea->setFixedHeight(64);
    auto *chipsRow = new QWidget;
    auto *chipsLayout = new QHBoxLayout(chipsRow);
    chipsLayout->setContentsMargins(12, 8, 12, 8);
    chipsLayout->setSpacing(8);
    // Each chip is named after its label, and chip() finds it by its text. A click on the chip
    // that is already chosen does not call setFilter() again.
    for (const QString &label : TrashController::filterLabels()) {
        auto *chipButton = new QPushButton(label);
        chipButton->setObjectName(QStringLiteral("Chip_") + label);
        chipButton->setCursor(Qt::PointingHandCursor);
        chipButton->setMinimumHeight(30);
        connect(chipButton, &QPushButton::clicked, this, [this, label] {
            if (m_controller && m_controller->selectedFilter() != label)
                m_controller->setFilter(label);
        });
        chipsLayout->addWidget(chipButton);
        m_chips << chipButton;
    }
    // The stretch keeps the chips at the leading edge when they do not fill the row.
    chipsLayout->addStretch();
    chipsArea->setWidget(chipsRow);
    layout->addWidget(chipsArea);
}

// The loading spinner, the empty state and the list, one shown at a time.
void UnifiedTrashScreen::buildBody(QVBoxLayout *layout)
{
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch();
    loadingLayout->addWidget(new BusySpinner(loading, 40, AppColors::appBrandColor), 0, Qt::AlignCenter);
    loadingLayout->addStretch();
    auto *empty = new EmptyState(
        [](const QColor &color, int size) { return BookTheme::pixmap(BookTheme::Icon::Delete, color, size); },
        QStringLiteral("Trash is empty"), QStringLiteral("Deleted items will appear here"));
    m_emptyTitle = empty->titleLabel();
    m_list->setObjectName(QStringLiteral("TrashList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StyleLook::set(m_list, "look", QStringLiteral("cards"));
    connect(m_delegate, &TrashItemDelegate::menuRequested, this,
            [this](int row, const QPoint &pos) { showItemMenu(row, pos); });
    // A click on a card does nothing: Enter opens its menu.
    new ListKeys(m_list,
                 {.open = {}, .menu = [this](const QModelIndex &index) { return itemMenu(index.row()); }});
    // The page order (0 loading, 1 empty, 2 list) is what refresh() switches between and what
    // bodyState() names.
    m_body->addWidget(loading);
    m_body->addWidget(empty);
    m_body->addWidget(m_list);
    layout->addWidget(m_body, 1);
}

void UnifiedTrashScreen::connectController()
{
    // isLoadingChanged drives both refresh() and an InputHold. The hold is created when loading
    // starts and deleted when it ends; the `!m_inputHold` test keeps a repeated true from creating
    // a second hold.
    if (m_controller) {
        connect(m_controller, &TrashController::trashItemsChanged, this, &UnifiedTrashScreen::refresh);
        connect(m_controller, &TrashController::selectedFilterChanged, this, &UnifiedTrashScreen::showFilter);
        connect(m_controller, &TrashController::isLoadingChanged, this, &UnifiedTrashScreen::refresh);
        connect(m_controller, &TrashController::isReadingChanged, this, &UnifiedTrashScreen::refresh);
        connect(m_controller, &TrashController::isLoadingChanged, this, [this](bool loading) {
            if (loading && !m_inputHold)
                m_inputHold = new InputHold(this);
            else if (!loading)
                delete m_inputHold;
        });
    }
}

// Returns nullptr when no chip carries that label.
QPushButton *UnifiedTrashScreen::chip(const QString &label) const
{
    for (QPushButton *button : m_chips)
        if (button->text() == label)
            return button;
    return nullptr;
}

QString UnifiedTrashScreen::bodyState() const
{
    static const char *const states[] = {"loading", "empty", "list"};
    // Indexed by the body's current page, so this array must follow the page order set in
    // buildBody().
    return QLatin1String(states[m_body->currentIndex()]);
}

void UnifiedTrashScreen::showFilter()
{
    if (!m_controller)
        return;
    // A chosen chip gets the brand style and a white check; the others lose both.
    for (QPushButton *button : std::as_const(m_chips)) {
        const bool chosen = button->text() == m_controller->selectedFilter();
        StyleLook::setChip(button, chosen, QStringLiteral("brand"));
        button->setIcon(chosen ? BookTheme::icon(BookTheme::Icon::Check, Qt::white, 14) : QIcon());
    }
    // A filter change replaces the whole list, so the model is reset; the refresh() that follows
    // finds nothing left to merge.
    m_model->setItems(m_controller->filteredTrashItems());
    refresh();
}

void UnifiedTrashScreen::refresh()
{
    if (!m_controller)
        return;
    // The title bar buttons follow the whole trash, while the count strip and the body follow the
    // filtered list, so Restore All can show over an empty filter.
    const bool hasItems = !m_controller->trashItems().isEmpty();
    m_restoreAll->setVisible(hasItems);
    m_emptyTrash->setVisible(hasItems);
    const QList<TrashItem> filtered = m_controller->filteredTrashItems();
    m_count->setVisible(!filtered.isEmpty());
    // Singular only for one: "1 item in trash", otherwise for example "3 items in trash".
    m_count->setText(QStringLiteral("%1 %2 in trash")
                         .arg(filtered.size())
                         .arg(filtered.size() == 1 ? QStringLiteral("item") : QStringLiteral("items")));
    m_model->updateItems(filtered);
    // While loading or reading, the spinner shows even when items are already listed.
    if (m_controller->isLoading() || m_controller->isReading())
        m_body->setCurrentIndex(0);
    else
        m_body->setCurrentIndex(filtered.isEmpty() ? 1 : 2);
}

QMenu *UnifiedTrashScreen::showItemMenu(int row, const QPoint &globalPos)
{
    // A row that is out of range gives no menu and nothing pops up.
    CardMenu *menu = itemMenu(row);
    if (menu)
        menu->popupAt(globalPos);
    return menu;
}

CardMenu *UnifiedTrashScreen::itemMenu(int row)
{
    // Rows are checked against the model, so a row number that is no longer valid from the
    // delegate or the keys gets no menu.
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    // The item is copied, so the menu's actions act on the item it was opened for even if the
    // model changes before a choice is made.
    const TrashItem item = m_model->itemAt(row);
    auto *menu = new CardMenu(this);
    menu->setObjectName(QStringLiteral("TrashItemMenu"));
    // Restore keeps its blue symbol whatever the menu's text colour; Delete Forever is the red entry.
    menu->addItem(
        QStringLiteral("Restore"), [](const QColor &) { return QIcon(restoreIcon(AppColors::blue, 18)); },
        [this, item] {
            if (m_controller)
                m_controller->restoreItem(item);
        });
    menu->addItem(
        QStringLiteral("Delete Forever"),
        [](const QColor &color) { return BookTheme::icon(BookTheme::Icon::Delete, color, 18); },
        [this, item] {
            if (m_controller)
                m_controller->permanentlyDelete(item);
        },
        true);
    return menu;
}
