/*
 * Shows the user's wallets and lets them add, edit, delete, reorder, mark as default and move
 * money between them. WalletController holds the wallet list: WalletListModel reads it in place,
 * WalletCardDelegate paints each row as a card, and WalletScreen stacks a loading page, the list
 * page under a total-balance card, and an empty page, switching among them in refresh whenever the
 * controller reports a change. The two dialogs check their fields, then hand the values to a save
 * callback set through onSave; they close only when that callback agrees. The card menu, the
 * keyboard keys and the floating buttons all open these same dialogs.
 */
#include "book/ui/wallet_screen.h"

#include "book/ui/form_field.h"
#include "book/ui/open_overlay.h"
#include "book/wallet_controller.h"
#include "core/amount_text.h"
#include "core/app_colors.h"
#include "core/app_snack_bar.h"
#include "core/dialog_helper.h"
#include "core/format.h"
#include "core/input_limits.h"
#include "widgets/book_theme.h"
#include "widgets/card_menu.h"
#include "widgets/empty_state.h"
#include "widgets/floating_action_button.h"
#include "widgets/list_keys.h"
#include "widgets/page_lifetime.h"
#include "widgets/roomy_list_view.h"
#include "widgets/style_look.h"
#include "widgets/title_bar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The most characters a trimmed wallet name may have; WalletFormDialog::submit rejects longer
// names and quotes this number in its message.
constexpr int kNameLimit = 100;

// Returns a changed copy, so the option's font passed in stays as it was for the rest of the
// painting.
QFont sized(const QFont &base, int pixelSize, int weight = QFont::Normal)
{
    QFont f = base;
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// An item delegate whose rows all have the same height.
class FixedRowDelegate : public QStyledItemDelegate
{
public:
    FixedRowDelegate(int height, QObject *parent) : QStyledItemDelegate(parent), m_height(height) {}
    // Keeps the width the base delegate would give but replaces the height with m_height for every
    // row.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_height};
    }

private:
    int m_height;
};

// Sets a "role" property and the dialog "fit" look on the button, the same way for every dialog
// button in this file.
QPushButton *dialogButton(const QString &text, const QString &role, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setProperty("role", role);
    b->setCursor(Qt::PointingHandCursor);
    StyleLook::set(b, "fit", QStringLiteral("dialog"));
    return b;
}

QLabel *dialogTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    // Plain text, so the title is never read as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setProperty("role", QStringLiteral("title"));
    return title;
}

} // namespace

// ---- model and delegate ----------------------------------------------------------------------------

WalletListModel::WalletListModel(WalletController *controller, QObject *parent)
    : NamedRecordListModel(parent), m_controller(controller)
{
    // The model holds no copy of the wallets: records() returns the controller's own list, and
    // refresh runs each time that list changes.
    connect(controller, &WalletController::walletsChanged, this, &WalletListModel::refresh);
}

const QList<Wallet> &WalletListModel::records() const
{
    return m_controller->wallets();
}

void WalletListModel::reorder(int oldIndex, int newIndex)
{
    // A drag inside the list reaches the controller here; the new order then comes back through
    // walletsChanged.
    m_controller->reorderWallets(oldIndex, newIndex);
}

WalletCardDelegate::WalletCardDelegate(QObject *parent) : CardRowDelegate(76, parent) {}

// A 32 by 32 square that ends 4 px left of the menu button and shares its vertical centre. For
// example, a menu button at left 300 with centre y 38 gives QRect(264, 22, 32, 32). Painting and
// takeLeftClick both get the square from here, so the spot that takes the click is the spot where
// the mark is drawn.
QRect WalletCardDelegate::defaultButtonRect(const QRect &rowRect)
{
    const QRect menu = menuButtonRect(rowRect);
    return QRect(menu.left() - 36, menu.center().y() - 16, 32, 32);
}

void WalletCardDelegate::paintContent(QPainter &painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index, const QRect &card, bool dark) const
{
    // When the view's model is not a WalletListModel, nothing is painted.
    const auto *model = qobject_cast<const WalletListModel *>(index.model());
    if (!model)
        return;
    const Wallet &w = model->walletAt(index.row());

    // The default wallet is drawn in the brand colour and the others in grey. The 40 px icon box
    // sits 12 px in from the card's left edge, centred vertically; the 22 px icon at an offset of
    // 9 leaves 9 px on each side.
    const QColor accent = w.isDefault ? BookTheme::brand() : BookTheme::grey();
    const QRectF iconBox(card.left() + 12, card.center().y() - 20, 40, 40);
    QPainterPath iconPath;
    iconPath.addRoundedRect(iconBox, 10, 10);
    painter.fillPath(iconPath, BookTheme::tint(accent, 40));
    painter.drawPixmap(QPointF(iconBox.left() + 9, iconBox.top() + 9),
                       BookTheme::pixmap(BookTheme::Icon::Wallet, accent, 22));

    // The default mark is placed from option.rect, the whole row, because takeLeftClick is also
    // given the row rectangle. Text runs from 12 px right of the icon box to 8 px before the mark.
    const QRect defaultRect = defaultButtonRect(option.rect);
    const int textLeft = int(iconBox.right()) + 12;
    const int textRight = defaultRect.left() - 8;
    const QFont nameFont = sized(option.font, 15, QFont::DemiBold);
    const QFont badgeFont = sized(option.font, 10, QFont::DemiBold);
    const QFontMetrics fmName(nameFont);
    const QFontMetrics fmBadge(badgeFont);
    // The badge is the width of "Default" plus 14 px of padding. The name gets what is left after
    // the badge and a 6 px gap, and never less than 0. For example, textLeft 64, textRight 256 and
    // a 60 px badge leave 256 - 64 - 66 = 126 px for the name.
    const int badgeWidth = w.isDefault ? fmBadge.horizontalAdvance(QStringLiteral("Default")) + 14 : 0;
    const int nameWidth = std::max(0, textRight - textLeft - (badgeWidth ? badgeWidth + 6 : 0));
    const QString name = fmName.elidedText(w.name, Qt::ElideRight, nameWidth);
    painter.setFont(nameFont);
    painter.setPen(BookTheme::listText(dark));
    // The rectangle is only as wide as the cut name plus 2 px, so the badge follows right after
    // the name rather than at the far edge.
    const QRect nameRect(textLeft, card.top() + 12, fmName.horizontalAdvance(name) + 2, 22);
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    if (w.isDefault) {
        // An 18 px badge with a corner radius of 9 makes a pill, centred on the name's line.
        const QRectF badge(nameRect.right() + 6, nameRect.center().y() - 9, badgeWidth, 18);
        QPainterPath badgePath;
        badgePath.addRoundedRect(badge, 9, 9);
        painter.fillPath(badgePath, BookTheme::tint(BookTheme::brand(), 45));
        painter.setFont(badgeFont);
        painter.setPen(BookTheme::brand());
        painter.drawText(badge, Qt::AlignCenter, QStringLiteral("Default"));
    }
    painter.setFont(sized(option.font, 14, QFont::Bold));
    painter.setPen(w.balance >= 0 ? BookTheme::brand() : BookTheme::red());
    painter.drawText(QRect(textLeft, card.top() + 38, textRight - textLeft, 20),
                     Qt::AlignLeft | Qt::AlignVCenter, WalletScreen::moneyText(w.balance));

    // A 24 px mark at a 4 px inset sits in the middle of the 32 px square; it is filled for the
    // default wallet and hollow for the others.
    painter.drawPixmap(
        defaultRect.topLeft() + QPoint(4, 4),
        BookTheme::pixmap(w.isDefault ? BookTheme::Icon::DefaultMark : BookTheme::Icon::NotDefaultMark,
                          w.isDefault ? BookTheme::brand() : BookTheme::grey(), 24));
}

// Takes the click only when it lands on the default mark; it returns false for any other spot and
// leaves that click alone.
bool WalletCardDelegate::takeLeftClick(const QPoint &pos, const QRect &rowRect, int row)
{
    if (!defaultButtonRect(rowRect).contains(pos))
        return false;
    emit defaultRequested(row);
    return true;
}

// ---- dialogs -----------------------------------------------------------------------------------------

WalletFormDialog::WalletFormDialog(const std::optional<Wallet> &wallet, QWidget *parent)
    : OverlayDialog(parent)
{
    setObjectName(QStringLiteral("walletFormDialog"));
    setCardWidth(380);
    auto *layout = contentLayout();
    layout->setSpacing(6);
    // With a wallet passed in, the dialog edits it: the title, the balance caption and the action
    // label change, and the fields start with the wallet's values.
    layout->addWidget(
        dialogTitle(wallet ? QStringLiteral("Edit Wallet") : QStringLiteral("Add Wallet"), card()));
    layout->addSpacing(8);
    const FormField name =
        FormField::add(layout, card(), QStringLiteral("Wallet Name"), QStringLiteral("Bkash, Cash, Bank"));
    layout->addSpacing(4);
    const FormField balance =
        FormField::add(layout, card(), wallet ? QStringLiteral("Balance") : QStringLiteral("Initial Balance"),
                       QStringLiteral("0.00"));
    m_name = name.edit;
    m_nameError = name.error;
    m_balance = balance.edit;
    m_balanceError = balance.error;
    m_balance->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (wallet) {
        m_name->setText(wallet->name);
        m_balance->setText(AmountText::shortest(wallet->balance));
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = dialogButton(QStringLiteral("Cancel"), QStringLiteral("text"), card());
    m_action = dialogButton(wallet ? QStringLiteral("Update") : QStringLiteral("Add"),
                            QStringLiteral("filled"), card());
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_action);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Cancel rejects the dialog. The action button and Return in either field all go through
    // submit, so every path gets the same checks.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_action, &QPushButton::clicked, this, &WalletFormDialog::submit);
    connect(m_name, &QLineEdit::returnPressed, this, &WalletFormDialog::submit);
    connect(m_balance, &QLineEdit::returnPressed, this, &WalletFormDialog::submit);
    m_name->setFocus();
}

// Checks both fields on each try, so both errors can show at once, and an empty message clears an
// error left from an earlier try. The name fails when it is empty after trimming or longer than
// kNameLimit. The balance fails when it is blank, does not parse, or lies outside InputLimits.
// Only with both fields clean is m_save called, with the trimmed name. If it returns false the
// dialog stays open; if no callback is set, the dialog accepts at once.
void WalletFormDialog::submit()
{
    const FormField name{m_name, m_nameError};
    const FormField balance{m_balance, m_balanceError};
    const QString trimmed = m_name->text().trimmed();
    QString nameMessage;
    if (trimmed.isEmpty())
        nameMessage = QStringLiteral("Please enter wallet name");
    else if (trimmed.size() > kNameLimit)
        nameMessage = QStringLiteral("Wallet name must be at most %1 characters").arg(kNameLimit);
    QString balanceMessage;
    // Parsed before the blank check, but *value is used only after every check has passed, so a
    // nullopt is never read.
    const auto value = AmountText::parsePlainDecimal(m_balance->text());
    if (m_balance->text().trimmed().isEmpty())
        balanceMessage = QStringLiteral("Please enter balance");
    else if (!value)
        balanceMessage = QStringLiteral("Please enter a valid amount");
    else if (!InputLimits::acceptsNumber(*value))
        balanceMessage = InputLimits::numberTooLargeText(QStringLiteral("Balance"));
    name.setError(nameMessage);
    balance.setError(balanceMessage);
    if (!nameMessage.isEmpty() || !balanceMessage.isEmpty())
        return;
    if (m_save && !m_save(trimmed, *value))
        return;
    accept();
}

TransferDialog::TransferDialog(WalletController *controller, QWidget *parent)
    : OverlayDialog(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("transferDialog"));
    setCardWidth(360);
    auto *layout = contentLayout();
    layout->setSpacing(8);
    layout->addWidget(dialogTitle(QStringLiteral("Fund Transfer"), card()));
    auto *row = new QHBoxLayout;
    // Builds one captioned combo box and adds it to the row. The box is taken by reference, so the
    // call sets m_from or m_to.
    auto makeSide = [&](const QString &caption, QComboBox *&box) {
        auto *side = new QVBoxLayout;
        auto *label = new QLabel(caption, card());
        label->setProperty("role", QStringLiteral("muted"));
        box = new QComboBox(card());
        box->setPlaceholderText(QStringLiteral("Select"));
        box->setMinimumWidth(110);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(10);
        // Rows of one fixed height that fits Bengali script, so that the popup's height, worked out
        // from the rows, shows every wallet whole; long names are cut with an ellipsis.
        box->setItemDelegate(new FixedRowDelegate(36, box));
        box->view()->setTextElideMode(Qt::ElideRight);
        side->addWidget(label);
        side->addWidget(box);
        row->addLayout(side, 1);
    };
    makeSide(QStringLiteral("From"), m_from);
    auto *arrow = new QLabel(card());
    arrow->setPixmap(BookTheme::pixmap(BookTheme::Icon::Arrow, BookTheme::brand(), 22));
    arrow->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
    row->addWidget(arrow);
    makeSide(QStringLiteral("To"), m_to);
    layout->addLayout(row);
    const FormField amount = FormField::add(layout, card(), QStringLiteral("Amount"), QString());
    m_amount = amount.edit;
    m_amountError = amount.error;
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_transfer = dialogButton(QStringLiteral("Transfer"), QStringLiteral("filled"), card());
    layout->addSpacing(6);
    layout->addWidget(m_transfer);

    // A choice the user makes is kept as a wallet id, and then both lists are rebuilt so the other
    // side no longer offers it. m_populating skips the index changes that clear, addItem and
    // setCurrentIndex fire inside repopulate; without it, those passing indices would overwrite
    // the kept ids and start repopulate again from within itself.
    connect(m_from, &QComboBox::currentIndexChanged, this, [this] {
        if (m_populating)
            return;
        m_fromId = chosen(m_from);
        repopulate();
    });
    connect(m_to, &QComboBox::currentIndexChanged, this, [this] {
        if (m_populating)
            return;
        m_toId = chosen(m_to);
        repopulate();
    });
    // Keeps both lists in step with the controller's wallets while the dialog is open; a wallet
    // that has gone drops out of the lists and out of the choice.
    connect(m_controller, &WalletController::walletsChanged, this, &TransferDialog::repopulate);
    connect(m_transfer, &QPushButton::clicked, this, &TransferDialog::submit);
    connect(m_amount, &QLineEdit::returnPressed, this, &TransferDialog::submit);
    repopulate();
}

// Index -1, the placeholder, has no data, so an empty box gives nullopt.
std::optional<qint64> TransferDialog::chosen(QComboBox *box) const
{
    const QVariant id = box->currentData();
    return id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
}

// Both boxes are cleared and filled again from the controller's wallets, each leaving out the
// wallet chosen on the other side and selecting its own choice again. A choice no longer in the
// list leaves the box at -1, showing the placeholder. The ids are then read back from the boxes,
// so such a stale id becomes nullopt. For example, with wallets A(1), B(2) and C(3), From = 1 and
// To = 2, From offers A and C, and To offers B and C.
void TransferDialog::repopulate()
{
    m_populating = true;
    // Each side offers every wallet but the one chosen on the other side.
    auto fill = [this](QComboBox *box, std::optional<qint64> own, std::optional<qint64> other) {
        box->clear();
        int current = -1;
        for (const Wallet &w : m_controller->wallets()) {
            if (other && w.id == *other)
                continue;
            if (own && w.id == *own)
                current = box->count();
            box->addItem(w.name, w.id);
        }
        box->setCurrentIndex(current);
    };
    fill(m_from, m_fromId, m_toId);
    fill(m_to, m_toId, m_fromId);
    m_fromId = chosen(m_from);
    m_toId = chosen(m_to);
    m_populating = false;
}

TransferDialog::~TransferDialog()
{
    PageLifetime::disconnectFrom(this, {m_controller.data()});
}

// The checks run in order and stop at the first failure: both sides chosen (shown in the snack
// bar), amount not empty, amount parses and shows as positive, and amount within InputLimits.
void TransferDialog::submit()
{
    if (!m_fromId || !m_toId) {
        AppSnackBar::error(QStringLiteral("From এবং To wallet সিলেক্ট করুন"));
        return;
    }
    const FormField amount{m_amount, m_amountError};
    const auto value = AmountText::parsePlainDecimal(m_amount->text());
    if (m_amount->text().isEmpty()) {
        amount.setError(QStringLiteral("Amount দিন"));
        return;
    }
    if (!value || !InputLimits::showsAsPositive(*value)) {
        amount.setError(QStringLiteral("সঠিক amount দিন"));
        return;
    }
    if (!InputLimits::acceptsNumber(*value)) {
        amount.setError(InputLimits::numberTooLargeText(QStringLiteral("Amount")));
        return;
    }
    // Clears an error left from an earlier try before saving. A false result from m_save keeps the
    // dialog open.
    amount.setError(QString());
    if (m_save && !m_save(*m_fromId, *m_toId, *value))
        return;
    accept();
}

// ---- the screen --------------------------------------------------------------------------------------

QColor WalletScreen::totalColor(double total)
{
    // A total of zero counts as positive and gets the brand colour.
    return total >= 0 ? BookTheme::brand() : BookTheme::red();
}

QString WalletScreen::moneyText(double amount)
{
    // The formatted amount followed by the "/-" suffix; the card balances and the total both use
    // it.
    return toFormattedString(amount) + QStringLiteral("/-");
}

WalletScreen::WalletScreen(WalletController &wallets, QWidget *parent)
    : QWidget(parent), m_controller(&wallets)
{
    setObjectName(QStringLiteral("walletScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_appBar = new TitleBar(QStringLiteral("Wallets Management"), this);
    root->addWidget(m_appBar);

    // Pages are added in the order 0 loading, 1 list, 2 empty; refresh picks a page by these
    // indices.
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

    auto *listPage = new QWidget(m_body);
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 12, 0, 0);
    listLayout->setSpacing(8);
    auto *header = new QFrame(listPage);
    header->setObjectName(QStringLiteral("totalCard"));
    StyleLook::set(header, "look", QStringLiteral("totalCard"));
    m_totalCard = header;
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(18, 14, 18, 14);
    auto *caption = new QLabel(QStringLiteral("Total Balance"), header);
    caption->setObjectName(QStringLiteral("totalCaption"));
    StyleLook::set(caption, "look", QStringLiteral("totalCaption"));
    m_total = new QLabel(header);
    m_total->setObjectName(QStringLiteral("walletTotal"));
    StyleLook::set(m_total, "look", QStringLiteral("totalFigure"));
    m_total->setTextFormat(Qt::PlainText);
    headerLayout->addWidget(caption);
    headerLayout->addWidget(m_total);
    auto *headerWrap = new QHBoxLayout;
    headerWrap->setContentsMargins(12, 0, 12, 0);
    headerWrap->addWidget(header);
    listLayout->addLayout(headerWrap);

    m_list = new RoomyListView(listPage);
    m_list->setObjectName(QStringLiteral("walletList"));
    m_model = new WalletListModel(m_controller, this);
    m_delegate = new WalletCardDelegate(this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Internal move drags a card within this list only and moves it rather than copying it.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setDragEnabled(true);
    m_list->setDropIndicatorShown(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    StyleLook::set(m_list, "look", QStringLiteral("cards"));
    listLayout->addWidget(m_list, 1);
    m_body->addWidget(listPage);

    auto *empty = new EmptyState(BookTheme::Icon::Wallet, QStringLiteral("No wallets yet"),
                                 QStringLiteral("Add your first \nwallet to get started"), m_body);
    m_emptyText = empty->titleLabel();
    m_body->addWidget(empty);

    // Placed from the right in the order made: "Add" in the corner, "Transfer" beside it.
    m_addButton = new FloatingActionButton(QStringLiteral("Add"), BookTheme::Icon::Add, this);
    m_transferButton = new FloatingActionButton(QStringLiteral("Transfer"), BookTheme::Icon::Transfer, this);
    connect(m_addButton, &QPushButton::clicked, this, &WalletScreen::showAddWalletDialog);
    connect(m_transferButton, &QPushButton::clicked, this, &WalletScreen::showTransferDialog);
    // The delegate reports a row; it is turned into that wallet's id before the controller is
    // asked to make it the default.
    connect(m_delegate, &WalletCardDelegate::defaultRequested, this,
            [this](int row) { m_controller->setDefaultWallet(m_model->walletAt(row).id); });
    connect(m_delegate, &WalletCardDelegate::menuRequested, this, &WalletScreen::showCardMenu);
    // Enter and the menu key on the list reuse the edit dialog and the card menu that the mouse
    // opens.
    new ListKeys(
        m_list,
        {.open = [this](const QModelIndex &index) { showEditWalletDialog(m_model->walletAt(index.row())); },
         .menu = [this](const QModelIndex &index) { return cardMenu(index.row()); }});
    // Both the wallet list and the loading flag affect the page shown, so either signal runs
    // refresh; the call below sets the first page before any signal arrives.
    connect(m_controller, &WalletController::walletsChanged, this, &WalletScreen::refresh);
    connect(m_controller, &WalletController::isLoadingChanged, this, &WalletScreen::refresh);
    refresh();
}

WalletScreen::~WalletScreen()
{
    // The model is connected to the controller too, so it is disconnected along with the screen.
    PageLifetime::disconnectFrom(this, {m_controller.data()});
    PageLifetime::disconnectFrom(m_model, {m_controller.data()});
}

// Sums every balance for the total card; for example, 500 and -700 give -200, shown with the red
// tone. While loading, the spinner page is shown whatever the list holds; after that, no wallets
// shows the empty page.
void WalletScreen::refresh()
{
    const auto &wallets = m_controller->wallets();
    double total = 0;
    for (const Wallet &w : wallets)
        total += w.balance;
    m_total->setText(moneyText(total));
    const QString tone = StyleLook::toneOf(totalColor(total));
    StyleLook::set(m_total, "ink", tone);
    StyleLook::set(m_totalCard, "tone", tone);
    m_body->setCurrentIndex(m_controller->isLoading() ? 0 : (wallets.isEmpty() ? 2 : 1));
}

WalletFormDialog *WalletScreen::showAddWalletDialog()
{
    auto *dialog = new WalletFormDialog(std::nullopt, this);
    // Returns the controller's result, so a failed add keeps the dialog open with what was typed.
    dialog->onSave(
        [this](const QString &name, double balance) { return m_controller->addWallet(name, balance); });
    openOverlay(dialog);
    return dialog;
}

WalletFormDialog *WalletScreen::showEditWalletDialog(const Wallet &wallet)
{
    auto *dialog = new WalletFormDialog(wallet, this);
    // The id and default flag are copied now, so the save goes to this wallet and keeps its
    // default flag as it was when the dialog opened.
    const qint64 id = wallet.id;
    const bool isDefault = wallet.isDefault;
    dialog->onSave([this, id, isDefault](const QString &name, double balance) {
        return m_controller->updateWallet(id, isDefault, name, balance);
    });
    openOverlay(dialog);
    return dialog;
}

void WalletScreen::showDeleteConfirmation(const Wallet &wallet)
{
    // Wallets do not go to the trash.
    const auto answer = DialogHelper::showConfirmDialog(
        this, {QStringLiteral("Delete Wallet?"),
               QStringLiteral("Are you sure you want to delete \"%1\"?\nThis action cannot be undone.")
                   .arg(wallet.name),
               QStringLiteral("Delete"), QStringLiteral("Cancel"), BookTheme::red(), QStringLiteral("delete"),
               BookTheme::red(), true});
    // Compared with true, so only a clear confirmation deletes.
    if (answer == true)
        m_controller->deleteWallet(wallet.id);
}

TransferDialog *WalletScreen::showTransferDialog()
{
    auto *dialog = new TransferDialog(m_controller, this);
    // As with the wallet form, a false result from transferFunds keeps the dialog open.
    dialog->onSave([this](qint64 from, qint64 to, double amount) {
        return m_controller->transferFunds(from, to, amount);
    });
    openOverlay(dialog);
    return dialog;
}

void WalletScreen::showCardMenu(int row, const QPoint &globalPos)
{
    // No menu opens for a row outside the list.
    if (CardMenu *menu = cardMenu(row))
        menu->popupAt(globalPos);
}

CardMenu *WalletScreen::cardMenu(int row)
{
    // An index from a stale signal or key press gives nullptr instead of reading past the wallets.
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    // The wallet is copied, and the menu actions capture that copy, so they act on the wallet as
    // it was when the menu was built even if the list changes before a choice is made.
    const Wallet wallet = m_model->walletAt(row);
    auto *menu = new CardMenu(this);
    menu->addItem(
        QStringLiteral("Edit"), [](const QColor &c) { return BookTheme::icon(BookTheme::Icon::Edit, c); },
        [this, wallet] { showEditWalletDialog(wallet); });
    menu->addItem(
        QStringLiteral("Delete"), [](const QColor &c) { return BookTheme::icon(BookTheme::Icon::Delete, c); },
        [this, wallet] { showDeleteConfirmation(wallet); }, true);
    return menu;
}
