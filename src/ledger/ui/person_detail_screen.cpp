/*
 * Shows one person's ledger page: a title bar with an edit action, a card with the person's
 * picture and contact details, a due/loan balance card, a strip of wallet chips that filters the
 * history, and the transaction list with a floating add button. A PersonDetailController, made by
 * the factory passed in, owns the data. Its change signals drive the show* slots, which refresh
 * the widgets. The body is a stacked widget showing a spinner while the controller loads. Entry
 * actions come from a context menu, a long press, a row's more button or the keyboard, and every
 * route ends in entryMenu or editEntry.
 */
#include "ledger/ui/person_detail_screen.h"

#include "book/wallet_controller.h"
#include "core/app_snack_bar.h"
#include "core/format.h"
#include "core/outbound_links.h"
#include "core/ports.h"
#include "core/remote_image_loader.h"
#include "ledger/ledger_input.h"
#include "ledger/ledger_writer.h"
#include "ledger/person_detail_controller.h"
#include "ledger/ui/add_parson_transaction_screen.h"
#include "ledger/ui/add_person_screen.h"
#include "ledger/ui/ledger_history_model.h"
#include "widgets/book_theme.h"
#include "widgets/busy_spinner.h"
#include "widgets/card_menu.h"
#include "widgets/elided_label.h"
#include "widgets/empty_state.h"
#include "widgets/floating_action_button.h"
#include "widgets/list_keys.h"
#include "widgets/page_lifetime.h"
#include "widgets/plain_button_text.h"
#include "widgets/roomy_list_view.h"
#include "widgets/style_look.h"
#include "widgets/title_bar.h"

#include <QEvent>
#include <QFrame>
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
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#ifndef TOLVEN_CHAT_BASE_URL
#define TOLVEN_CHAT_BASE_URL "https://wa.me/"
#endif

namespace {

// The person's picture cropped to a rounded frame, or a person icon on a light tint.
class AvatarLabel : public QWidget
{
public:
    // The URL is trimmed first, so an address of only spaces counts as empty and never triggers a
    // request.
    AvatarLabel(const QString &imageUrl, QWidget *parent = nullptr)
        : QWidget(parent), m_url(imageUrl.trimmed())
    {
        setFixedSize(60, 60);
        if (!m_url.isEmpty()) {
            // The loader is shared, and its finished signal fires for every address it fetches, so
            // only a finish matching this label's own URL triggers a repaint.
            connect(&RemoteImageLoader::instance(), &RemoteImageLoader::finished, this,
                    [this](const QString &address) {
                        if (address == m_url)
                            update();
                    });
            RemoteImageLoader::instance().request(m_url);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto &images = RemoteImageLoader::instance();
        // Only a fully loaded image is drawn, scaled to cover the 60x60 frame and clipped to its
        // rounded corners. While the image is pending or failed, the code falls through to the
        // placeholder.
        if (!m_url.isEmpty() && images.state(m_url) == RemoteImageLoader::State::Loaded) {
            QPainterPath frame;
            frame.addRoundedRect(rect(), 12, 12);
            BookTheme::paintCovering(p, frame, images.image(m_url), rect(), devicePixelRatioF());
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(BookTheme::tint(BookTheme::brand(), 36));
        // A circle inset by 6px marks a person with no picture. A rounded square fills the frame
        // while a picture is expected.
        if (m_url.isEmpty())
            p.drawEllipse(rect().adjusted(6, 6, -6, -6));
        else
            p.drawRoundedRect(rect(), 12, 12);
        // An inset of 17px on each side leaves a 26x26 icon centred in the 60x60 frame.
        BookTheme::paintIcon(p, BookTheme::Icon::Person, QRectF(rect()).adjusted(17, 17, -17, -17),
                             BookTheme::brand());
    }

private:
    QString m_url;
};

} // namespace

PersonDetailScreen::PersonDetailScreen(PersonWithBalance person, WalletController *wallets,
                                       const PersonDetailFor &controller, QWidget *parent)
    : QWidget(parent), m_person(std::move(person)), m_wallets(wallets), m_model(new LedgerHistoryModel(this)),
      m_delegate(new LedgerHistoryDelegate(this)), m_longPress(new QTimer(this))
{
    setObjectName(QStringLiteral("PersonDetailScreen"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_titleBar = buildTitleBar();
    outer->addWidget(m_titleBar);

    // Page 0 holds the loading spinner and page 1 the content. showLoading flips between them.
    m_body = new QStackedWidget;
    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    m_spinner = new BusySpinner(spinnerPage);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_body->addWidget(spinnerPage);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(10);
    m_infoCard = buildPersonInfo();
    column->addWidget(m_infoCard);
    m_balanceCard = buildBalanceCard();
    column->addWidget(m_balanceCard);
    column->addWidget(buildWalletFilter());
    column->addWidget(buildTransactionHistory(), 1);
    m_body->addWidget(content);
    // The content shows first. The showLoading call at the end of the constructor picks the
    // spinner if the controller is already loading.
    m_body->setCurrentIndex(1);
    outer->addWidget(m_body, 1);

    // The button is a child of the screen but not in any layout, so it floats over the body.
    // showLoading raises it after each page switch.
    m_addButton = new FloatingActionButton(QStringLiteral("Add"), BookTheme::Icon::Add, this);
    m_addButton->setObjectName(QStringLiteral("addEntryButton"));
    connect(m_addButton, &QPushButton::clicked, this, [this] { openEntryForm(std::nullopt); });

    // Holding the left button for 500ms on a row opens its menu. eventFilter starts, stops and
    // cancels this timer.
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(500);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        // The row is looked up at the press position, because the timer fires with no event.
        // Pressing on empty space opens nothing.
        const QModelIndex index = m_history->indexAt(m_pressPos);
        if (!index.isValid())
            return;
        // The flag makes the following release skip its own click handling, so one press never
        // opens two menus.
        m_longPressFired = true;
        showTransactionPopupMenu(m_history->viewport()->mapToGlobal(m_pressPos),
                                 m_model->entryAt(index.row()));
    });

    if (auto *wallets = m_wallets.data()) {
        connect(wallets, &WalletController::walletsChanged, this, &PersonDetailScreen::showWallets);
        connect(wallets, &WalletController::isLoadingChanged, this, &PersonDetailScreen::showWallets);
    }

    // The controller is made only after every widget exists, since its signals call the show*
    // slots that use them.
    m_controller = controller(m_person, this);
    connect(m_controller, &PersonDetailController::isLoadingChanged, this, &PersonDetailScreen::showLoading);
    connect(m_controller, &PersonDetailController::currentBalanceChanged, this,
            &PersonDetailScreen::showBalance);
    connect(m_controller, &PersonDetailController::transactionsChanged, this,
            &PersonDetailScreen::showHistory);
    connect(m_controller, &PersonDetailController::selectedWalletIdChanged, this,
            &PersonDetailScreen::showWallets);

    // The four calls bring the widgets in line with whatever state the controller already has,
    // because signals sent before these connections were missed.
    showWallets();
    showBalance();
    showHistory();
    showLoading();
}

PersonDetailScreen::~PersonDetailScreen()
{
    // The sender list includes the shared image loader, which can outlive this screen.
    // AvatarLabel's lambda is connected to it.
    PageLifetime::disconnectFrom(this,
                                 {m_wallets.data(), m_controller.data(), &RemoteImageLoader::instance()});
}

QUrl PersonDetailScreen::chatAddress(const QString &phone)
{
    // The number from LedgerInput::chatNumber is percent-encoded, with '+' left as is, so any
    // other character outside the URL-safe set becomes a %XX escape before it is joined to the
    // base address.
    const QByteArray number = QUrl::toPercentEncoding(LedgerInput::chatNumber(phone), "+");
    return QUrl(QString::fromLatin1(TOLVEN_CHAT_BASE_URL) + QString::fromLatin1(number));
}

void PersonDetailScreen::openWhatsApp(const QString &phone)
{
    OutboundLinks::openPage(chatAddress(phone));
}

QWidget *PersonDetailScreen::buildTitleBar()
{
    auto *bar = new TitleBar(QStringLiteral("Person Details"));
    QToolButton *edit = bar->addIconAction(BookTheme::Icon::Edit, QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("editPersonButton"));
    connect(edit, &QToolButton::clicked, this, [this] {
        // The factory keeps its own copy of the person, so it does not read this screen's state
        // when the navigator calls it.
        const PersonWithBalance person = m_person;
        Ports::navigator().push(QStringLiteral("/add-person"),
                                [person] { return new AddPersonScreen(person); });
    });
    return bar;
}

QWidget *PersonDetailScreen::buildPersonInfo()
{
    const Person &p = m_person.person;
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("infoCard"));
    StyleLook::set(card, "look", QStringLiteral("infoCard"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 12);
    row->setSpacing(14);
    row->addWidget(new AvatarLabel(p.imageUrl.value_or(QString())), 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *name = new ElidedLabel(p.name);
    name->setObjectName(QStringLiteral("personName"));
    StyleLook::set(name, "look", QStringLiteral("personName"));
    name->setTextFormat(Qt::PlainText);
    column->addWidget(name);
    // Address and phone are optional fields. Each row appears only when the value is present and
    // not empty.
    if (p.address && !p.address->isEmpty()) {
        auto *addressRow = new QHBoxLayout;
        addressRow->setSpacing(4);
        addressRow->addWidget(BookTheme::glyphLabel(BookTheme::Icon::Location, BookTheme::grey(), 14), 0,
                              Qt::AlignTop);
        auto *address = new QLabel(*p.address);
        address->setObjectName(QStringLiteral("personAddress"));
        address->setTextFormat(Qt::PlainText);
        address->setWordWrap(true);
        // The address wraps but is capped at two lines of text plus 2px, so a long address cannot
        // push the card taller.
        address->setMaximumHeight(address->fontMetrics().lineSpacing() * 2 + 2);
        StyleLook::set(address, "ink", QStringLiteral("grey"));
        addressRow->addWidget(address, 1);
        column->addLayout(addressRow);
    }
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    if (p.phoneNumber && !p.phoneNumber->isEmpty()) {
        const QString phone = *p.phoneNumber;
        // m_chatButton stays unset when the person has no phone number.
        m_chatButton = new QPushButton(phone);
        m_chatButton->setObjectName(QStringLiteral("chatLink"));
        StyleLook::set(m_chatButton, "look", QStringLiteral("linkButton"));
        m_chatButton->setIcon(BookTheme::icon(BookTheme::Icon::Chat, BookTheme::brand(), 16));
        m_chatButton->setIconSize(QSize(16, 16));
        m_chatButton->setFlat(true);
        m_chatButton->setCursor(Qt::PointingHandCursor);
        connect(m_chatButton, &QPushButton::clicked, this, [this, phone] { openWhatsApp(phone); });
        bottom->addWidget(m_chatButton);
    }
    bottom->addStretch(1);
    // An English locale keeps month names the same whatever the system language. The format gives
    // a two-digit day, the full month name and a four-digit year.
    auto *date = new QLabel(
        QLocale(QLocale::English).toString(p.createdAt.toDateTime(), QStringLiteral("dd MMMM, yyyy")));
    date->setObjectName(QStringLiteral("personDate"));
    StyleLook::set(date, "ink", QStringLiteral("grey"));
    bottom->addWidget(date);
    column->addStretch(1);
    column->addLayout(bottom);
    row->addLayout(column, 1);

    // The returned widget is the inset wrapper, not the card itself.
    return BookTheme::inset(card);
}

QWidget *PersonDetailScreen::buildBalanceCard()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("balanceCard"));
    StyleLook::set(card, "look", QStringLiteral("balanceCard"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(6);
    // All three labels start empty. showBalance fills in the arrow, the caption and the amount.
    m_balanceArrow = new QLabel;
    m_balanceArrow->setFixedSize(20, 20);
    row->addWidget(m_balanceArrow);
    m_balanceCaption = new QLabel;
    m_balanceCaption->setObjectName(QStringLiteral("balanceCaption"));
    StyleLook::set(m_balanceCaption, "look", QStringLiteral("balanceCaption"));
    row->addWidget(m_balanceCaption);
    row->addStretch(1);
    m_balanceValue = new QLabel;
    m_balanceValue->setObjectName(QStringLiteral("balanceValue"));
    StyleLook::set(m_balanceValue, "look", QStringLiteral("balanceValue"));
    row->addWidget(m_balanceValue);

    // The card sits inside the returned wrapper, which is why showBalance finds it by object name.
    return BookTheme::inset(card);
}

QWidget *PersonDetailScreen::buildWalletFilter()
{
    m_walletBand = new QWidget;
    m_walletBand->setObjectName(QStringLiteral("walletBand"));
    auto *band = new QHBoxLayout(m_walletBand);
    band->setContentsMargins(12, 0, 12, 0);
    // The band's fill under a scroll area, which the shared sheet leaves clear.
    auto *fill = new QFrame;
    StyleLook::set(fill, "look", QStringLiteral("walletBand"));
    auto *fillLayout = new QHBoxLayout(fill);
    fillLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("walletScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // 42px fits the 26px chips plus the strip's 8px top and bottom margins.
    scroll->setFixedHeight(42);
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("walletStrip"));
    m_walletRow = new QHBoxLayout(strip);
    m_walletRow->setContentsMargins(8, 8, 8, 8);
    m_walletRow->setSpacing(6);
    // The stretch is the last item in the row. showWallets inserts chips just before it, keeping
    // them packed to the left.
    m_walletRow->addStretch(1);
    scroll->setWidget(strip);
    // A scroll area fills what it holds with the window's colour: the chips show the band under them.
    strip->setAutoFillBackground(false);
    fillLayout->addWidget(scroll);
    band->addWidget(fill);
    return m_walletBand;
}

QWidget *PersonDetailScreen::buildTransactionHistory()
{
    m_historyArea = new QStackedWidget;
    m_history = new RoomyListView;
    m_history->setObjectName(QStringLiteral("historyList"));
    m_history->setModel(m_model);
    m_history->setItemDelegate(m_delegate);
    m_history->setUniformItemSizes(true);
    m_history->setFrameShape(QFrame::NoFrame);
    m_history->setSelectionMode(QAbstractItemView::NoSelection);
    m_history->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    StyleLook::set(m_history, "look", QStringLiteral("clear"));
    // The filter on the viewport, where the mouse events land, drives the long press and the
    // more-button hit test in eventFilter.
    m_history->viewport()->installEventFilter(this);
    // A click on an entry does nothing but its menu's; Enter edits it.
    new ListKeys(
        m_history,
        {.open = [this](const QModelIndex &index) { editEntry(m_model->entryAt(index.row())); },
         .menu = [this](const QModelIndex &index) { return entryMenu(m_model->entryAt(index.row())); }});
    m_history->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll-area view, this position is in viewport coordinates, which is why it is mapped
    // to the screen through the viewport.
    connect(m_history, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = m_history->indexAt(pos);
        if (index.isValid())
            showTransactionPopupMenu(m_history->viewport()->mapToGlobal(pos), m_model->entryAt(index.row()));
    });
    // Page 0 is the list and page 1 the empty state. showsEmptyHistory and showHistory rely on
    // this order.
    m_historyArea->addWidget(m_history);

    m_historyArea->addWidget(
        new EmptyState(BookTheme::Icon::History, QStringLiteral("No transaction history")));
    return m_historyArea;
}

QString PersonDetailScreen::balanceCaption() const
{
    return m_balanceCaption->text();
}

QString PersonDetailScreen::balanceText() const
{
    return m_balanceValue->text();
}

QColor PersonDetailScreen::balanceColor() const
{
    // The balance is red only when it is below zero. A zero balance, or a screen with no
    // controller, shows in the brand colour.
    return m_controller && m_controller->currentBalance() < 0 ? BookTheme::red() : BookTheme::brand();
}

bool PersonDetailScreen::showsEmptyHistory() const
{
    return m_historyArea->currentIndex() == 1;
}

void PersonDetailScreen::showLoading()
{
    m_body->setCurrentIndex(m_controller && m_controller->isLoading() ? 0 : 1);
    // Raising keeps the floating button above the stacked body after its page changes.
    m_addButton->raise();
}

void PersonDetailScreen::showBalance()
{
    const double balance = m_controller ? m_controller->currentBalance() : 0.0;
    // A negative balance is a loan and anything else is due. For -250, the card shows "Loan", an
    // up arrow in red and the formatted absolute value 250.
    const bool loan = balance < 0;
    const QColor colour = balanceColor();
    m_balanceArrow->setPixmap(
        BookTheme::icon(loan ? BookTheme::Icon::ArrowUp : BookTheme::Icon::ArrowDown, colour, 20)
            .pixmap(20, 20));
    m_balanceCaption->setText(loan ? QStringLiteral("Loan") : QStringLiteral("Due"));
    const QString tone = StyleLook::toneOf(colour);
    StyleLook::set(m_balanceCaption, "ink", tone);
    m_balanceValue->setText(toFormattedString(std::abs(balance)));
    StyleLook::set(m_balanceValue, "ink", tone);
    // m_balanceCard is the inset wrapper, so the tone goes on the inner frame found by its object
    // name.
    StyleLook::set(m_balanceCard->findChild<QFrame *>(QStringLiteral("balanceCard")), "tone", tone);
}

void PersonDetailScreen::showHistory()
{
    // Without a controller the list keeps whatever it last showed.
    if (!m_controller)
        return;
    m_model->setEntries(m_controller->transactions(), m_controller->walletNames());
    // An empty transaction list swaps in the empty-state page.
    m_historyArea->setCurrentIndex(m_controller->transactions().isEmpty() ? 1 : 0);
}

void PersonDetailScreen::showWallets()
{
    auto *wallets = m_wallets.data();
    // A reload after a write keeps the strip as it stands until the list comes back, most often
    // the same.
    if (wallets && wallets->isLoading() && !m_walletChipKeys.isEmpty())
        return;
    const std::optional<qint64> chosen = m_controller ? m_controller->selectedWalletId() : std::nullopt;
    ChipKeys keys;
    if (wallets && !wallets->isLoading())
        for (const Wallet &wallet : wallets->wallets())
            keys.append({wallet.name, wallet.id, chosen == wallet.id, {}});
    // The band is hidden whenever there are no wallets to show, including while the wallets are
    // loading.
    m_walletBand->setVisible(!keys.isEmpty());
    // An unchanged key list, with the same names, ids and choice, skips the rebuild entirely.
    if (keys == m_walletChipKeys)
        return;
    // The strip keeps where the user scrolled it: a rebuild while the page is covered would
    // otherwise leave it scrolled to its end.
    QScrollBar *bar = m_walletBand->findChild<QScrollArea *>()->horizontalScrollBar();
    // The scroll position is read now and restored on the next event-loop turn, after the new
    // chips have been laid out.
    QTimer::singleShot(0, bar, [bar, at = bar->value()] { bar->setValue(at); });
    // A chip's own click rebuilds the strip: the old chips go once that click is over.
    for (QPushButton *chip : std::as_const(m_walletChips)) {
        m_walletRow->removeWidget(chip);
        chip->hide();
        // deleteLater is used because a chip's click reaches this function synchronously through
        // filterByWallet and the selection signal, and deleting that chip at once would free it
        // inside its own signal.
        chip->deleteLater();
    }
    m_walletChips.clear();
    for (const ChipKey &key : keys) {
        auto *chip = new QPushButton(plainButtonText(key.text));
        chip->setObjectName(QStringLiteral("walletChip"));
        // Not focused by a click: the strip is rebuilt on each choice, and focus passed on from a
        // removed chip would scroll the strip away from where the user was.
        chip->setFocusPolicy(Qt::TabFocus);
        chip->setFixedHeight(26);
        chip->setCursor(Qt::PointingHandCursor);
        StyleLook::set(chip, "look", QStringLiteral("walletFilter"));
        StyleLook::set(chip, "chosen", key.chosen);
        // Clicking the chosen chip clears the filter. Clicking any other chip selects its wallet
        // id.
        connect(chip, &QPushButton::clicked, this, [this, id = *key.id, on = key.chosen] {
            if (m_controller)
                m_controller->filterByWallet(on ? std::nullopt : std::optional<qint64>(id));
        });
        // Inserting at count() - 1 places each chip before the trailing stretch, in wallet order.
        m_walletRow->insertWidget(m_walletRow->count() - 1, chip);
        m_walletChips.append(chip);
    }
    m_walletChipKeys = std::move(keys);
}

void PersonDetailScreen::openEntryForm(const std::optional<LedgerTransaction> &entry)
{
    const qint64 personId = m_person.person.id;
    // Everything the factory needs is copied in, so the form can be built after this screen is
    // gone. The wallets pointer is passed as a plain pointer.
    Ports::navigator().push(QStringLiteral("/add-person-transaction"),
                            [personId, entry, wallets = m_wallets.data()]() -> QObject * {
                                // The history and the wallets follow a save through the change hub.
                                return new AddParsonTransactionScreen(personId, entry, wallets);
                            });
}

void PersonDetailScreen::editEntry(const LedgerTransaction &entry)
{
    try {
        // The form gets the entry that LedgerWriter::editableEntry returns for this id, not the
        // row's copy. An exception from that lookup becomes an error snack bar.
        openEntryForm(LedgerWriter::editableEntry(entry.id));
    } catch (const std::exception &e) {
        AppSnackBar::error(QString::fromUtf8(e.what()));
    }
}

void PersonDetailScreen::showTransactionPopupMenu(const QPoint &globalPos, const LedgerTransaction &entry)
{
    entryMenu(entry)->popupAt(globalPos);
}

CardMenu *PersonDetailScreen::entryMenu(const LedgerTransaction &entry)
{
    // A new menu is built for each request and parented to the screen, so it is freed along with
    // the screen at the latest.
    auto *menu = new CardMenu(this);
    menu->addItem(
        QStringLiteral("Edit"), [](const QColor &c) { return BookTheme::icon(BookTheme::Icon::Edit, c, 18); },
        [this, entry] { editEntry(entry); });
    menu->addItem(
        QStringLiteral("Delete"),
        [](const QColor &c) { return BookTheme::icon(BookTheme::Icon::Delete, c, 18); },
        [this, id = entry.id] {
            if (m_controller)
                m_controller->deleteTransaction(id);
        },
        true);
    return menu;
}

bool PersonDetailScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_history->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Only the left button starts a long press. The press position is kept for the timer
            // and for the move check.
            if (mouse->button() == Qt::LeftButton) {
                m_pressPos = mouse->position().toPoint();
                m_longPressFired = false;
                m_longPress->start();
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Any release ends a pending long press. After a long press has fired, or for other
            // buttons, the release does nothing more here.
            m_longPress->stop();
            if (mouse->button() != Qt::LeftButton || m_longPressFired)
                return QWidget::eventFilter(watched, event);
            const QPoint pos = mouse->position().toPoint();
            const QModelIndex index = m_history->indexAt(pos);
            if (index.isValid()) {
                // A short left click acts only when it lands on the row's more button. The menu
                // then opens below the button's bottom-left corner, and a click elsewhere on the
                // row does nothing.
                const QRect more = LedgerHistoryDelegate::moreButtonRect(m_history->visualRect(index));
                if (more.contains(pos))
                    showTransactionPopupMenu(m_history->viewport()->mapToGlobal(more.bottomLeft()),
                                             m_model->entryAt(index.row()));
            }
        } else if (event->type() == QEvent::MouseMove && m_longPress->isActive()) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Moving more than 12px (Manhattan distance) cancels the long press, so a scroll drag
            // does not open a menu. For example, dx 8 and dy 5 sum to 13, which cancels.
            if ((mouse->position().toPoint() - m_pressPos).manhattanLength() > 12)
                m_longPress->stop();
        }
    }
    // Events are never consumed here, so the list still gets every press, release and move for
    // scrolling and its own handling.
    return QWidget::eventFilter(watched, event);
}
