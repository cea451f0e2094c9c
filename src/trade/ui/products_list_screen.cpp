/*
 * Shows every product as a card list, or an empty page with an "Add Product" button while there
 * are none. The list follows the controller through ProductListModel, and refresh picks the page
 * whenever rows are inserted, removed or reset. A tap or the keyboard's open key shows a details
 * overlay; a right click, press-and-hold or the menu key opens the row's CardMenu with Edit and
 * Delete. Edit and Add go through the navigator's "/add-product" route; Delete asks for
 * confirmation and then calls the controller.
 */
#include "trade/ui/products_list_screen.h"

#include "core/dialog_helper.h"
#include "core/ports.h"
#include "trade/purchase_sales_controller.h"
#include "trade/trade_text.h"
#include "trade/ui/product_list_model.h"
#include "trade/ui/trade_widgets.h"
#include "widgets/book_theme.h"
#include "widgets/card_menu.h"
#include "widgets/empty_state.h"
#include "widgets/list_keys.h"
#include "widgets/overlay_dialog.h"
#include "widgets/page_lifetime.h"
#include "widgets/style_look.h"
#include "widgets/title_bar.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

ProductsListScreen::ProductsListScreen(PurchaseSalesController &shop, QWidget *parent)
    : QWidget(parent), m_controller(&shop)
{
    setObjectName(QStringLiteral("ProductsListScreen"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_titleBar = new TitleBar(QStringLiteral("Products"));
    m_add = titleBarAddButton();
    // openForm is static, so the handler captures nothing; the empty page's button opens the same
    // form.
    connect(m_add, &QPushButton::clicked, this, [] { openForm(); });
    m_titleBar->addAction(m_add);
    outer->addWidget(m_titleBar);

    m_pages = new QStackedWidget;
    m_empty = tradeEmptyState(BookTheme::Icon::Product, QStringLiteral("No products yet"));
    connect(addEmptyStateButton(m_empty, QStringLiteral("Add Product"), BookTheme::brand()),
            &QPushButton::clicked, this, [] { openForm(); });
    m_pages->addWidget(m_empty);

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("productsList"));
    m_list->setFrameShape(QFrame::NoFrame);
    // Rows differ in height (a SKU adds a line), so the view must ask the delegate for each row's
    // size.
    m_list->setUniformItemSizes(false);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // No selection: taps and menus are handled by RowGestures instead.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setProperty("look", QStringLiteral("cards"));
    // false: the full product list, with the delegate below drawn for the same, non-low-stock
    // screen.
    m_model = new ProductListModel(m_controller, false, this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ProductRowDelegate(false, m_list));
    auto *gestures = new RowGestures(m_list);
    connect(gestures, &RowGestures::tapped, this,
            [this](const QModelIndex &index) { showDetails(m_model->productAt(index.row())); });
    connect(gestures, &RowGestures::menuRequested, this, [this](const QModelIndex &index, const QPoint &at) {
        // productMenu always builds a CardMenu, which makes this cast hold.
        static_cast<CardMenu *>(productMenu(m_model->productAt(index.row())))->popupAt(at);
    });
    // The keyboard opens the same details and the same menu as the gestures.
    new ListKeys(m_list,
                 {.open = [this](const QModelIndex &index) { showDetails(m_model->productAt(index.row())); },
                  .menu =
                      [this](const QModelIndex &index) {
                          return static_cast<CardMenu *>(productMenu(m_model->productAt(index.row())));
                      }});
    m_pages->addWidget(m_list);
    outer->addWidget(m_pages, 1);

    // The list changes row by row; the empty page follows its count.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ProductsListScreen::refresh);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ProductsListScreen::refresh);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ProductsListScreen::refresh);
    // Shows the right page before any change arrives; a change of content alone leaves the count,
    // and so the page, as it is.
    refresh();
}

ProductsListScreen::~ProductsListScreen()
{
    // m_controller is a QPointer, so data() yields null here if the controller was destroyed
    // first.
    PageLifetime::disconnectFrom(m_model, {m_controller.data()});
}

void ProductsListScreen::refresh()
{
    // Zero rows show the empty page; the cast gives both branches of the conditional one type.
    m_pages->setCurrentWidget(m_model->rowCount() == 0 ? static_cast<QWidget *>(m_empty) : m_list);
}

void ProductsListScreen::openForm(const std::optional<Product> &product)
{
    QVariantMap arguments;
    // Without a product the route opens an empty form; with one, the productId argument selects
    // the product to edit.
    if (product)
        arguments.insert(QStringLiteral("productId"), product->id);
    Ports::navigator().toNamed(QStringLiteral("/add-product"), arguments);
}

QMenu *ProductsListScreen::productMenu(const Product &product)
{
    // The menu is parented to the screen, so it cannot outlive it.
    auto *menu = new CardMenu(this);
    const auto iconOf = [](BookTheme::Icon shape) {
        return [shape](const QColor &colour) { return BookTheme::icon(shape, colour, 18); };
    };
    // The product is captured by value, so the actions use the row as it was when the menu opened.
    menu->addItem(QStringLiteral("Edit"), iconOf(BookTheme::Icon::Edit), [product] { openForm(product); });
    // Only an empty shelf may go: a product still in stock would leave its stock unaccounted for.
    const bool deletable = product.currentStock == 0.0;
    QAction *remove = menu->addItem(
        QStringLiteral("Delete"), iconOf(BookTheme::Icon::Delete),
        [this, product] { confirmDelete(product); }, deletable);
    remove->setObjectName(QStringLiteral("deleteAction"));
    CardMenu::setDeleteItem(remove);
    remove->setEnabled(deletable);
    if (!deletable) {
        // Below zero as much as above: the reason shows in the menu, where a tooltip never does.
        const QString reason = QStringLiteral("Only a product with no stock can be deleted");
        remove->setToolTip(reason);
        CardMenu::setTrailingIcon(remove, BookTheme::icon(BookTheme::Icon::Info, BookTheme::grey(), 16));
        menu->addNote(reason)->setObjectName(QStringLiteral("deleteReason"));
    }
    return menu;
}

void ProductsListScreen::confirmDelete(const Product &product)
{
    const auto answer = DialogHelper::showConfirmDialog(
        this, {QStringLiteral("Delete Product"),
               QStringLiteral("Are you sure you want to delete \"") + product.name + QStringLiteral("\"?"),
               QStringLiteral("Delete"), QStringLiteral("Cancel"), BookTheme::red(), QString(), QColor()});
    // A dismissed dialog gives no value, which counts as Cancel.
    if (answer.value_or(false))
        m_controller->deleteProduct(product.id);
}

namespace {

// The details card's head: the product's icon, name, SKU and the low-stock badge.
QFrame *detailsHeader(const Product &product, bool low, const QColor &accent)
{
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("detailsHeader"));
    header->setProperty("look", QStringLiteral("tintedBox"));
    // The header's tone follows the accent, red for a low product and blue otherwise.
    header->setProperty("tone", StyleLook::toneOf(accent));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 14, 14, 14);
    auto *avatar = new QLabel;
    avatar->setPixmap(BookTheme::pixmap(BookTheme::Icon::Product, accent, 36));
    headerRow->addWidget(avatar);
    auto *names = new QVBoxLayout;
    auto *name = new QLabel(product.name);
    name->setObjectName(QStringLiteral("detailsName"));
    // Plain text, so a name containing markup characters is shown as typed.
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    setTextFont(name, 19, QFont::Bold);
    names->addWidget(name);
    if (product.sku) {
        auto *sku = new QLabel(QStringLiteral("SKU: ") + *product.sku);
        sku->setTextFormat(Qt::PlainText);
        names->addWidget(sku);
    }
    if (low) {
        auto *badge = new QLabel(QStringLiteral("LOW STOCK"));
        badge->setObjectName(QStringLiteral("lowStockBadge"));
        badge->setProperty("look", QStringLiteral("lowStockBadge"));
        setTextFont(badge, 11, QFont::Bold);
        names->addWidget(badge, 0, Qt::AlignLeft);
    }
    headerRow->addLayout(names, 1);
    return header;
}

// The details card's figures: stock, prices and the profit per unit.
QGridLayout *detailsFigures(const Product &product)
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(6, 10, 6, 4);
    grid->setVerticalSpacing(8);
    int row = 0;
    const auto addRow = [&](const QString &label, const QString &value, const QColor &colour = QColor()) {
        auto *left = new QLabel(label);
        left->setProperty("ink", QStringLiteral("muted"));
        auto *right = new QLabel(value);
        // The value label is named after its label text, so each figure can be found by its
        // caption.
        right->setObjectName(label);
        right->setTextFormat(Qt::PlainText);
        right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Only a row given a colour takes that tone and bold; the others use demi-bold.
        if (colour.isValid())
            right->setProperty("ink", StyleLook::toneOf(colour));
        setTextFont(right, 0, colour.isValid() ? QFont::Bold : QFont::DemiBold);
        grid->addWidget(left, row, 0);
        grid->addWidget(right, row, 1);
        ++row;
    };
    const QString unit = QLatin1Char(' ') + product.unit;
    addRow(QStringLiteral("Current Stock"), TradeText::whole(product.currentStock) + unit);
    addRow(QStringLiteral("Minimum Stock"), TradeText::whole(product.minimumStock) + unit);
    addRow(QStringLiteral("Selling Price"), QStringLiteral("৳ ") + TradeText::whole(product.sellingPrice));
    addRow(QStringLiteral("Purchase Price"), QStringLiteral("৳ ") + TradeText::whole(product.purchasePrice));
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setProperty("look", QStringLiteral("divider"));
    // The divider spans both columns and uses up one grid row.
    grid->addWidget(divider, row++, 0, 1, 2);
    // Selling minus purchase price, always in green. Example: 120 and 90 give 30.
    addRow(QStringLiteral("Profit per unit"),
           QStringLiteral("৳ ") + TradeText::whole(product.sellingPrice - product.purchasePrice),
           BookTheme::green());
    return grid;
}

} // namespace

QWidget *ProductsListScreen::showDetails(const Product &product)
{
    const bool low = TradeText::isLowStock(product);
    const QColor accent = low ? BookTheme::red() : BookTheme::saleBlue();
    // Parented to the top-level window so the overlay can cover all of it rather than only this
    // screen.
    auto *dialog = new OverlayDialog(window());
    dialog->setObjectName(QStringLiteral("productDetails"));
    dialog->setCardWidth(360);
    auto *content = dialog->contentLayout();

    content->addWidget(detailsHeader(product, low, accent));
    content->addLayout(detailsFigures(product));

    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setCursor(Qt::PointingHandCursor);
    close->setProperty("look", QStringLiteral("textButton"));
    close->setProperty("tone", StyleLook::toneOf(accent));
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    content->addWidget(close, 0, Qt::AlignRight);

    // The dialog deletes itself when closed, so the returned pointer is valid only while it is
    // open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The overlay is sized to the whole host window.
    if (QWidget *host = dialog->parentWidget())
        dialog->setGeometry(host->rect());
    // Runs the layout now, so the card has its size before it first shows.
    dialog->layout()->activate();
    // open() shows the dialog window-modally and returns at once instead of running its own event
    // loop.
    dialog->open();
    dialog->raise();
    return dialog;
}
