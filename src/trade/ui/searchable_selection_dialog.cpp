/*
 * Shows a full-page picker with a search field, a list of matches and an add-new button.
 * SelectionRows keeps the source indices of the items that match the query and answers title,
 * subtitle and trailing roles for them, and the row delegate paints each as a card. pickParty and
 * pickProduct build a SelectionSource over the controller's lists, make it refresh when those
 * lists change, and push the page through open. Typing sets the query, which resets the model;
 * refresh then shows either the empty state or the list with its first row current. A click or
 * Enter goes through choose, which leaves the page before calling the owner back, and m_closing
 * keeps close and choose from going back twice.
 */
#include "trade/ui/searchable_selection_dialog.h"

#include "core/ports.h"
#include "trade/purchase_sales_controller.h"
#include "trade/trade_text.h"
#include "trade/ui/trade_widgets.h"
#include "widgets/empty_state.h"
#include "widgets/focus_ring.h"
#include "widgets/page_lifetime.h"
#include "widgets/theme_shades.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

int SelectionRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Rows are positions in the filtered list; title, subtitle and trailing are asked with the source
// index stored there.
QVariant SelectionRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const int source = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return title(source);
    case SubtitleRole:
        return subtitle(source);
    case TrailingRole:
        return trailing(source);
    default:
        return {};
    }
}

// The query is kept for refresh, and the filtered list is rebuilt under one model reset; an empty
// query keeps every item. Example: with three items where 0 and 2 match, m_rows becomes {0, 2} and
// row 1 shows item 2.
void SelectionRows::setQuery(const QString &query)
{
    m_query = query;
    beginResetModel();
    m_rows.clear();
    const int count = sourceCount();
    m_rows.reserve(count);
    for (int i = 0; i < count; ++i)
        if (m_query.isEmpty() || matches(i, m_query))
            m_rows.append(i);
    endResetModel();
}

// takeSource runs first so that the stored query is applied again over the current source.
void SelectionRows::refresh()
{
    takeSource();
    setQuery(m_query);
}

namespace {

// One picker row: the title in bold, the subtitle muted under it, the trailing text at the right.
class SelectionRowDelegate : public QStyledItemDelegate
{
public:
    SelectionRowDelegate(const QColor &accent, QObject *parent)
        : QStyledItemDelegate(parent), m_accent(accent)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // Two text lines plus 30 for the card's inset and padding; the width is only a minimum
        // hint, as the list gives rows its own width.
        return QSize(200, option.fontMetrics.height() * 2 + 30);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QWidget *view = option.widget;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The card is inset 12 at the sides and 3 above and below, leaving a 6-pixel gap between
        // rows.
        const QRectF card = QRectF(option.rect).adjusted(12, 3, -12, -3);
        QPainterPath path;
        path.addRoundedRect(card, 10, 10);
        painter->fillPath(path, ThemeShades::current().card);
        // The row under the pointer, and the one Enter takes.
        auto *list = qobject_cast<const QAbstractItemView *>(view);
        if ((option.state & QStyle::State_MouseOver) || (list && list->currentIndex() == index))
            painter->fillPath(path, BookTheme::tint(m_accent, 26));
        painter->setPen(QPen(BookTheme::tint(BookTheme::grey(), 70), 1));
        painter->drawPath(path);
        QFont bold = option.font;
        bold.setBold(true);
        const QFontMetricsF metrics(option.font);
        const qreal line = metrics.height();
        const QString trailing = index.data(SelectionRows::TrailingRole).toString();
        // A trailing text reserves its width plus 12 at the right, so the title and subtitle elide
        // before reaching it.
        qreal right = card.right() - 14;
        if (!trailing.isEmpty()) {
            const qreal width = QFontMetricsF(bold).horizontalAdvance(trailing);
            painter->setFont(bold);
            painter->setPen(m_accent);
            painter->drawText(QRectF(right - width, card.top(), width, card.height()),
                              Qt::AlignVCenter | Qt::AlignRight, trailing);
            right -= width + 12;
        }
        const qreal x = card.left() + 14;
        // One line above the centre, so the title and subtitle together sit centred in the card.
        const qreal y = card.center().y() - line;
        painter->setFont(bold);
        painter->setPen(ThemeShades::current().text);
        painter->drawText(QRectF(x, y, right - x, line), Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetricsF(bold).elidedText(index.data().toString(), Qt::ElideRight, right - x));
        painter->setFont(option.font);
        painter->setPen(ThemeShades::current().muted);
        painter->drawText(QRectF(x, y + line, right - x, line), Qt::AlignVCenter | Qt::AlignLeft,
                          metrics.elidedText(index.data(SelectionRows::SubtitleRole).toString(),
                                             Qt::ElideRight, right - x));
        painter->restore();
    }

private:
    QColor m_accent;
};

} // namespace

bool SearchableSelectionDialog::nameMatches(const QString &name, const QString &query)
{
    // A case-insensitive substring test; an empty query matches every name.
    return name.toLower().contains(query.toLower());
}

void SearchableSelectionDialog::open(const Settings &settings, SelectionRows *rows,
                                     std::function<void(int)> picked)
{
    // The navigator builds the page from this factory; settings, rows and the callback are
    // captured by value.
    Ports::navigator().push(QStringLiteral("/select-item"), [settings, rows, picked]() -> QObject * {
        return new SearchableSelectionDialog(settings, rows, picked);
    });
}

void SearchableSelectionDialog::pickParty(PurchaseSalesController *controller, const QString &type,
                                          const QColor &accent, std::function<void(const Party &)> onPicked)
{
    // Any type other than "customer" is treated as suppliers.
    const bool customers = type == QLatin1String("customer");
    auto *source = new SelectionSource<Party>(
        [controller, customers] { return customers ? controller->customers() : controller->suppliers(); },
        [](const Party &party, const QString &query) { return nameMatches(party.name, query); },
        [](const Party &party) {
            return SelectionSource<Party>::RowTexts{party.name, party.phoneNumber.value_or(QString()),
                                                    QString()};
        });
    // The list follows changes to customers or suppliers while the page is open; with source as
    // the context object, the connection ends when source is destroyed.
    QObject::connect(controller,
                     customers ? &PurchaseSalesController::customersChanged
                               : &PurchaseSalesController::suppliersChanged,
                     source, &SelectionRows::refresh);
    Settings settings{
        customers ? QStringLiteral("Select Customer") : QStringLiteral("Select Supplier"),
        customers ? QStringLiteral("Search Customer") : QStringLiteral("Search Supplier"),
        customers ? QStringLiteral("No customers found") : QStringLiteral("No suppliers found"),
        BookTheme::Icon::PersonOff,
        accent,
        [type] {
            // Opens the add-party page with the same type the picker was opened for.
            Ports::navigator().toNamed(QStringLiteral("/add-party"), {{QStringLiteral("type"), type}});
        },
        customers ? QStringLiteral("Add New Customer") : QStringLiteral("Add New Supplier")};
    // The callback gets the row of the filtered list, which is what itemAt is given.
    open(settings, source, [source, onPicked](int row) { onPicked(source->itemAt(row)); });
}

void SearchableSelectionDialog::pickProduct(PurchaseSalesController *controller, bool salePrice,
                                            const QColor &accent,
                                            std::function<void(const Product &)> onPicked)
{
    auto *source = new SelectionSource<Product>(
        [controller] { return controller->products(); },
        [](const Product &product, const QString &query) { return nameMatches(product.name, query); },
        [salePrice](const Product &product) {
            // The trailing text is the selling or the purchase price, as salePrice chooses,
            // followed by "/-".
            return SelectionSource<Product>::RowTexts{
                product.name,
                QStringLiteral("Stock: ") + TradeText::plain(product.currentStock) + QLatin1Char(' ') +
                    product.unit,
                TradeText::plain(salePrice ? product.sellingPrice : product.purchasePrice) +
                    QStringLiteral("/-")};
        });
    QObject::connect(controller, &PurchaseSalesController::productsChanged, source, &SelectionRows::refresh);
    Settings settings{QStringLiteral("Select Product"),
                      QStringLiteral("Search Product"),
                      QStringLiteral("No products found"),
                      BookTheme::Icon::Product,
                      accent,
                      [] { Ports::navigator().toNamed(QStringLiteral("/add-product")); },
                      QStringLiteral("Add New Product")};
    open(settings, source, [source, onPicked](int row) { onPicked(source->itemAt(row)); });
}

SearchableSelectionDialog::SearchableSelectionDialog(const Settings &settings, SelectionRows *rows,
                                                     std::function<void(int)> picked, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_rows(rows), m_picked(std::move(picked))
{
    setObjectName(QStringLiteral("SearchableSelectionDialog"));
    setAutoFillBackground(true);
    // The picker is in the tone of the form it picks for (a supplier's orange), its rings too.
    FocusRing::setPageTone(this, m_settings.accentColor);
    // The dialog takes ownership of the rows, so they are deleted with the page.
    rows->setParent(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    buildTitleBar(outer);
    buildSearchRow(outer);
    buildPages(outer);
    // Every setQuery and refresh resets the model, so this keeps the page choice and the first-row
    // highlight in step with the rows.
    connect(m_rows, &QAbstractItemModel::modelReset, this, &SearchableSelectionDialog::refresh);
    refresh();
    // Focus starts in the search field so typing filters at once.
    m_search->setFocus();
}

// The page's own bar: close and the title.
void SearchableSelectionDialog::buildTitleBar(QVBoxLayout *outer)
{
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("titleBar"));
    bar->setFixedHeight(56);
    bar->setProperty("look", QStringLiteral("pickerBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(6, 0, 12, 0);
    m_close = new QToolButton;
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setFixedSize(40, 40);
    m_close->setIconSize(QSize(22, 22));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setIcon(BookTheme::icon(BookTheme::Icon::Close, ThemeShades::current().text, 22));
    setIconLook(m_close, m_settings.accentColor);
    // m_closing stops a second back() when close is clicked again or after a row was chosen.
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (!m_closing) {
            m_closing = true;
            Ports::navigator().back();
        }
    });
    barRow->addWidget(m_close);
    auto *title = new QLabel(m_settings.title);
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    // The same title as every page bar.
    title->setProperty("role", QStringLiteral("title"));
    barRow->addWidget(title, 1);
    outer->addWidget(bar);
}

// The search field and the add-new button.
void SearchableSelectionDialog::buildSearchRow(QVBoxLayout *outer)
{
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 12, 12, 8);
    searchRow->setSpacing(8);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(m_settings.searchHint);
    m_search
        ->addAction(BookTheme::icon(BookTheme::Icon::Search, BookTheme::grey(), 18),
                    QLineEdit::LeadingPosition)
        ->setText(QStringLiteral("Search"));
    setFieldLook(m_search, m_settings.accentColor);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_rows->setQuery(text);
        refresh();
    });
    searchRow->addWidget(m_search, 1);
    m_add = new QToolButton;
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setToolTip(m_settings.addNewTooltip);
    m_add->setAccessibleName(m_settings.addNewTooltip);
    m_add->setFixedSize(42, 42);
    m_add->setIconSize(QSize(30, 30));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setIcon(BookTheme::icon(BookTheme::Icon::AddCircle, m_settings.accentColor, 30));
    setIconLook(m_add, m_settings.accentColor);
    connect(m_add, &QToolButton::clicked, this, [this] {
        if (m_settings.onAddNew)
            m_settings.onAddNew();
        // After onAddNew, the rows are reloaded once addRefreshMs has passed, so an item added
        // from here can appear in the list.
        Ports::clock().singleShot(addRefreshMs, this, [this] { m_rows->refresh(); });
    });
    searchRow->addWidget(m_add);
    outer->addLayout(searchRow);
}

// The empty state and the list, one shown at a time.
void SearchableSelectionDialog::buildPages(QVBoxLayout *outer)
{
    m_pages = new QStackedWidget;
    m_empty = tradeEmptyState(m_settings.emptyIcon, m_settings.emptyMessage);
    m_pages->addWidget(m_empty);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("selectionList"));
    m_list->setFrameShape(QFrame::NoFrame);
    // Every row has the same height, as the delegate's sizeHint depends only on the font.
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // There is no selection; the highlighted row is the current index, which the delegate paints.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->setProperty("look", QStringLiteral("cards"));
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new SelectionRowDelegate(m_settings.accentColor, m_list));
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { choose(index.row()); });
    m_pages->addWidget(m_list);
    outer->addWidget(m_pages, 1);
}

void SearchableSelectionDialog::refresh()
{
    // The cast gives both branches of the conditional one type.
    m_pages->setCurrentWidget(m_rows->rowCount() == 0 ? static_cast<QWidget *>(m_empty) : m_list);
    // The first match is the one Enter takes until the arrow keys move on.
    if (m_rows->rowCount() > 0)
        m_list->setCurrentIndex(m_rows->index(0));
}

void SearchableSelectionDialog::choose(int row)
{
    // Ignores -1 from an invalid current index, any row past the end, and any call once closing
    // has begun.
    if (m_closing || row < 0 || row >= m_rows->rowCount())
        return;
    m_closing = true;
    // The page goes first; what the owner does with the choice happens on the page beneath.
    const auto picked = m_picked;
    Ports::navigator().back();
    picked(row);
}

void SearchableSelectionDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape goes through the close button, so its m_closing guard applies.
        m_close->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A tool button takes Space only: Enter on the focused "+" or close is that button's, never
        // the highlighted row's.
        if (auto *button = qobject_cast<QAbstractButton *>(focusWidget()); button && isAncestorOf(button)) {
            button->click();
            return;
        }
        choose(m_list->currentIndex().row());
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // From the search field too: the highlight moves while the typing goes on.
        if (m_rows->rowCount() > 0) {
            // The new row is clamped to the list: Up on row 0 stays at 0, Down on the last row
            // stays there, and with no current row (-1) Down gives 0.
            const int row = m_list->currentIndex().row() + (event->key() == Qt::Key_Down ? 1 : -1);
            m_list->setCurrentIndex(m_rows->index(std::clamp(row, 0, m_rows->rowCount() - 1)));
        }
        return;
    default:
        // Other keys take the default handling, so typing still reaches the search field.
        QWidget::keyPressEvent(event);
    }
}
