/*
 * Shows the categories held by TransactionController as a reorderable card list with add, edit and
 * delete. The screen stacks three pages (a loading spinner, the list and an empty state), and
 * refresh picks one whenever the controller reports changed categories or loading. The list model
 * reads the controller's list directly and hands drag moves, through a callback, to the screen and
 * on to the controller. The form dialog checks the name locally, then asks a supplied check
 * whether the name is taken, and only then runs its save callback; a save answering false keeps it
 * open.
 */
#include "book/ui/category_screen.h"

#include "book/transaction_controller.h"
#include "book/ui/form_field.h"
#include "book/ui/open_overlay.h"
#include "core/app_colors.h"
#include "core/app_snack_bar.h"
#include "core/dialog_helper.h"
#include "core/ports.h"
#include "widgets/book_theme.h"
#include "widgets/card_menu.h"
#include "widgets/empty_state.h"
#include "widgets/floating_action_button.h"
#include "widgets/list_keys.h"
#include "widgets/page_lifetime.h"
#include "widgets/roomy_list_view.h"
#include "widgets/style_look.h"
#include "widgets/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace {

// Compared against the trimmed text's length in UTF-16 code units.
constexpr int kNameLimit = 100;
// The Update button in edit mode takes this tone; the Add button takes the brand colour.
const QColor kCategoryOrange(0xFB, 0x8C, 0x00);

} // namespace

// ---- model and delegate ----------------------------------------------------------------------------

CategoryListModel::CategoryListModel(TransactionController *controller, std::function<void(int, int)> reorder,
                                     QObject *parent)
    : NamedRecordListModel(parent), m_controller(controller), m_reorder(std::move(reorder))
{
    // The model listens on its own, separately from the screen's connection to the same signal.
    connect(controller, &TransactionController::categoriesChanged, this, &CategoryListModel::refresh);
}

const QList<Category> &CategoryListModel::records() const
{
    // A reference into the controller's list, not a copy, so each read sees the list as the
    // controller holds it at that moment.
    return m_controller->categories();
}

void CategoryListModel::reorder(int oldIndex, int newIndex)
{
    // The model keeps no order of its own; the move goes to the callback given at construction.
    m_reorder(oldIndex, newIndex);
}

CategoryCardDelegate::CategoryCardDelegate(QObject *parent) : CardRowDelegate(60, parent) {}

void CategoryCardDelegate::paintContent(QPainter &painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index, const QRect &card, bool dark) const
{
    // When the delegate is used with another model it paints nothing.
    const auto *model = qobject_cast<const CategoryListModel *>(index.model());
    if (!model)
        return;
    const Category &c = model->categoryAt(index.row());
    // The 22-pixel handle sits 12 pixels from the card's left edge. Placing its top 11 above the
    // centre centres it vertically.
    painter.drawPixmap(QPoint(card.left() + 12, card.center().y() - 11),
                       BookTheme::pixmap(BookTheme::Icon::DragHandle, BookTheme::grey(), 22));
    const QRect menu = menuButtonRect(option.rect);
    QFont nameFont = option.font;
    nameFont.setPixelSize(15);
    nameFont.setWeight(QFont::Medium);
    painter.setFont(nameFont);
    painter.setPen(BookTheme::listText(dark));
    // The name starts 46 pixels in, after the handle (12 + 22) and a 12-pixel gap. Its width ends
    // 6 pixels before the menu button: left + 46 + (menu.left − left − 52) = menu.left − 6. Longer
    // names are elided at the right.
    const QRect nameRect(card.left() + 46, card.top(), menu.left() - card.left() - 52, card.height());
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(nameFont).elidedText(c.name, Qt::ElideRight, nameRect.width()));
}

// ---- dialog ------------------------------------------------------------------------------------------

CategoryFormDialog::CategoryFormDialog(const std::optional<Category> &category,
                                       std::function<bool(const QString &)> nameTaken, QWidget *parent)
    : OverlayDialog(parent), m_nameTaken(std::move(nameTaken))
{
    setObjectName(QStringLiteral("categoryFormDialog"));
    setCardWidth(380);
    auto *layout = contentLayout();
    layout->setSpacing(6);
    auto *title =
        new QLabel(category ? QStringLiteral("Edit Category") : QStringLiteral("Add Category"), card());
    title->setProperty("role", QStringLiteral("title"));
    layout->addWidget(title);
    layout->addSpacing(8);
    const FormField name = FormField::add(layout, card(), QStringLiteral("Category Name"),
                                          QStringLiteral("Food, Transport, Shopping"));
    m_name = name.edit;
    m_nameError = name.error;
    // When editing, the field starts with the current name; when adding, it stays empty and shows
    // its hint.
    if (category)
        m_name->setText(category->name);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancel"), card());
    m_cancel->setProperty("role", QStringLiteral("text"));
    m_action = new QPushButton(category ? QStringLiteral("Update") : QStringLiteral("Add"), card());
    StyleLook::set(m_action, "look", QStringLiteral("filledButton"));
    StyleLook::set(m_action, "tone", StyleLook::toneOf(category ? kCategoryOrange : BookTheme::brand()));
    for (QPushButton *b : {m_cancel, m_action})
        StyleLook::set(b, "fit", QStringLiteral("dialog"));
    for (QPushButton *b : {m_cancel, m_action}) {
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    layout->addSpacing(8);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_action, &QPushButton::clicked, this, &CategoryFormDialog::submit);
    // Return in the field submits just like the action button.
    connect(m_name, &QLineEdit::returnPressed, this, &CategoryFormDialog::submit);
    m_name->setFocus();
}

void CategoryFormDialog::submit()
{
    const FormField field{m_name, m_nameError};
    // The checks run in order (empty, too long, already taken) and the first failure stops the
    // submit. "  Food  " trims to "Food", four characters, and passes the length test; a
    // 101-character name gets the limit message.
    const QString trimmed = m_name->text().trimmed();
    if (trimmed.isEmpty()) {
        field.setError(QStringLiteral("Please enter category name"));
        return;
    }
    if (trimmed.size() > kNameLimit) {
        field.setError(QStringLiteral("Category name must be at most %1 characters").arg(kNameLimit));
        return;
    }
    // The inline error is cleared before the duplicate check, whose failure shows in a snack bar
    // instead of under the field.
    field.setError(QString());
    // The name check may throw; its message is shown and the dialog stays open.
    try {
        if (m_nameTaken(trimmed)) {
            AppSnackBar::error(QStringLiteral("Category already exists"));
            return;
        }
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Error: "), e);
        return;
    }
    // Without a save callback the dialog accepts once the checks pass. A save that answers false
    // leaves it open so the user can try again.
    if (m_save && !m_save(trimmed))
        return;
    accept();
}

// ---- the screen --------------------------------------------------------------------------------------

CategoryScreen::CategoryScreen(TransactionController &book, QWidget *parent)
    : QWidget(parent), m_controller(&book)
{
    setObjectName(QStringLiteral("categoryScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_appBar = new TitleBar(QStringLiteral("Categories Management"), this);
    root->addWidget(m_appBar);
    // The pages are added in the order 0 loading, 1 list, 2 empty, which are the indices refresh
    // chooses by.
    m_body = new QStackedWidget(this);
    root->addWidget(m_body, 1);

    auto *loading = new QWidget(m_body);
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *spinner = new QProgressBar(loading);
    // A range of 0 to 0 makes the bar a busy indicator with no progress value.
    spinner->setRange(0, 0);
    spinner->setFixedWidth(120);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_body->addWidget(loading);

    m_list = new RoomyListView(m_body);
    m_list->setObjectName(QStringLiteral("categoryList"));
    // The model is a child of the screen, so the captured this stays valid for as long as the
    // model can call it.
    m_model = new CategoryListModel(
        m_controller, [this](int from, int to) { reorderCategories(from, to); }, this);
    m_delegate = new CategoryCardDelegate(this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Drags only move rows within this list, and the drop moves the row rather than copying it.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setDragEnabled(true);
    m_list->setDropIndicatorShown(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setContentsMargins(0, 8, 0, 0);
    StyleLook::set(m_list, "look", QStringLiteral("cards"));
    StyleLook::set(m_list, "inset", QStringLiteral("top"));
    m_body->addWidget(m_list);

    auto *empty = new EmptyState(BookTheme::Icon::Category, QStringLiteral("No categories yet"),
                                 QStringLiteral("Add your first \ncategory to get started"), m_body);
    m_emptyText = empty->titleLabel();
    m_body->addWidget(empty);

    m_addButton = new FloatingActionButton(QStringLiteral("Add"), BookTheme::Icon::Add, this);
    connect(m_addButton, &QPushButton::clicked, this, [this] { showCategoryDialog(); });
    connect(m_delegate, &CategoryCardDelegate::menuRequested, this, &CategoryScreen::showCardMenu);
    // Keyboard access: opening a row shows its edit dialog, and the menu key builds the same card
    // menu as the delegate's button.
    new ListKeys(
        m_list,
        {.open = [this](const QModelIndex &index) { showCategoryDialog(m_model->categoryAt(index.row())); },
         .menu = [this](const QModelIndex &index) { return cardMenu(index.row()); }});
    connect(m_controller, &TransactionController::categoriesChanged, this, &CategoryScreen::refresh);
    connect(m_controller, &TransactionController::isLoadingChanged, this, &CategoryScreen::refresh);
    // Picks the right page at once, before any controller signal arrives.
    refresh();
}

CategoryScreen::~CategoryScreen()
{
    // Both the screen and the model hold connections to the controller, so both are disconnected
    // from it here.
    PageLifetime::disconnectFrom(this, {m_controller.data()});
    PageLifetime::disconnectFrom(m_model, {m_controller.data()});
}

void CategoryScreen::refresh()
{
    // Loading takes priority, so the spinner shows even when a list is already present. Otherwise
    // an empty list selects page 2 and a non-empty one page 1.
    if (m_controller->isLoadingCategories())
        m_body->setCurrentIndex(0);
    else
        m_body->setCurrentIndex(m_controller->categories().isEmpty() ? 2 : 1);
}

CategoryFormDialog *CategoryScreen::showCategoryDialog(const std::optional<Category> &category)
{
    // When editing, the category's own id is left out of the duplicate check, so saving it under
    // its own name passes. When adding, every existing name counts.
    const std::optional<qint64> excludeId = category ? std::optional<qint64>(category->id) : std::nullopt;
    auto *dialog = new CategoryFormDialog(
        category,
        [this, excludeId](const QString &name) { return m_controller->categoryNameExists(name, excludeId); },
        this);
    // The category is captured by value and isEdit follows from it: an edit passes the category,
    // an add passes nullopt. The controller's answer is returned so the dialog stays open on
    // failure.
    dialog->onSave(
        [this, category](const QString &name) { return saveCategory(category, name, category.has_value()); });
    openOverlay(dialog);
    return dialog;
}

bool CategoryScreen::saveCategory(const std::optional<Category> &category, const QString &name, bool isEdit)
{
    return m_controller->saveCategory(isEdit ? category : std::nullopt, name);
}

void CategoryScreen::reorderCategories(int oldIndex, int newIndex)
{
    m_controller->reorderCategories(oldIndex, newIndex);
}

void CategoryScreen::deleteCategory(const Category &category)
{
    const auto answer = DialogHelper::showConfirmDialog(
        this, QStringLiteral("Delete Category"),
        QStringLiteral("Do you want to delete \"%1\"?\n(You can restore it later from Trash)")
            .arg(category.name),
        QStringLiteral("Delete"), QStringLiteral("Cancel"), BookTheme::red(), QStringLiteral("delete"),
        BookTheme::red());
    // Any answer other than an explicit true leaves the category untouched.
    if (answer != true)
        return;
    m_controller->deleteCategory(category.id);
}

void CategoryScreen::showCardMenu(int row, const QPoint &globalPos)
{
    if (CardMenu *menu = cardMenu(row))
        menu->popupAt(globalPos);
}

CardMenu *CategoryScreen::cardMenu(int row)
{
    // A row outside the model yields no menu, and showCardMenu then does nothing.
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    // The category is copied so the menu's actions still carry it if the controller's list changes
    // before an item is picked.
    const Category category = m_model->categoryAt(row);
    auto *menu = new CardMenu(this);
    menu->addItem(
        QStringLiteral("Edit"), [](const QColor &c) { return BookTheme::icon(BookTheme::Icon::Edit, c); },
        [this, category] { showCategoryDialog(category); });
    menu->addItem(
        QStringLiteral("Delete"), [](const QColor &c) { return BookTheme::icon(BookTheme::Icon::Delete, c); },
        [this, category] { deleteCategory(category); }, true);
    return menu;
}
