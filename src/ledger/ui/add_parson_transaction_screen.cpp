/*
 * Builds the form that adds or edits one ledger entry of a person: a Payable/Receivable switch, an
 * amount, a description, a strip of wallet chips with a search box, a date row and a save button.
 * The chosen type sets the form's accent colour and the wallet chips' tone. The strip is rebuilt
 * whenever the wallet list, its loading flag, the search, the type or the chosen wallet changes.
 * Saving checks the amount, hands the input to LedgerController::saveEntry, keeps the committed id
 * so a repeated press changes that row instead of adding another, and goes back on success.
 */
#include "ledger/ui/add_parson_transaction_screen.h"

#include "book/wallet_controller.h"
#include "core/app_snack_bar.h"
#include "core/input_limits.h"
#include "core/ports.h"
#include "ledger/ledger_controller.h"
#include "ledger/ledger_input.h"
#include "ledger/ui/ledger_form_parts.h"
#include "widgets/book_theme.h"
#include "widgets/busy_spinner.h"
#include "widgets/calculator_text_field.h"
#include "widgets/focus_ring.h"
#include "widgets/page_keys.h"
#include "widgets/page_lifetime.h"
#include "widgets/plain_button_text.h"
#include "widgets/style_look.h"
#include "widgets/title_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QVBoxLayout>

namespace {

// The two stored type values; the Payable button selects "received" and the Receivable button
// selects "given".
const QString given = QStringLiteral("given");
const QString received = QStringLiteral("received");

// The text stored as the description when the user leaves it blank: "received" gives "Payable",
// any other type "Receivable".
QString typeLabel(const QString &type)
{
    return type == received ? QStringLiteral("Payable") : QStringLiteral("Receivable");
}

} // namespace

// A given entry means edit mode; the date starts at the clock's now and is replaced by the entry's
// date when editing.
AddParsonTransactionScreen::AddParsonTransactionScreen(qint64 personId,
                                                       std::optional<LedgerTransaction> transaction,
                                                       WalletController *wallets, QWidget *parent)
    : QWidget(parent), m_personId(personId), m_transaction(std::move(transaction)), m_walletList(wallets),
      m_selectedDate(Ports::clock().now())
{
    setObjectName(QStringLiteral("AddParsonTransactionScreen"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_titleBar = new TitleBar(isEditMode() ? QStringLiteral("Edit Transaction")
                                           : QStringLiteral("Add New Transaction"));
    outer->addWidget(m_titleBar);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("formContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    // The form's order top to bottom; each builder keeps the widgets it makes in members used
    // later.
    column->addWidget(buildTypeButtons());

    m_amount = new CalculatorTextField(QStringLiteral("Amount"),
                                       BookTheme::icon(BookTheme::Icon::Money, BookTheme::grey(), 20));
    m_amount->setObjectName(QStringLiteral("amountField"));
    column->addWidget(m_amount);

    m_description = new GrowingTextEdit;
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setPlaceholderText(QStringLiteral("Description (Optional)"));
    m_description->setPrefixIcon(BookTheme::pixmap(BookTheme::Icon::Notes, BookTheme::grey(), 20));
    column->addWidget(m_description);

    column->addWidget(buildWalletStrip());
    column->addWidget(buildDateSelection());
    column->addSpacing(6);
    column->addWidget(buildSaveButton());
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // Each keystroke re-checks the amount, which only enables or disables the save button;
    // messages wait for a save.
    connect(m_amount, &QLineEdit::textChanged, this, &AddParsonTransactionScreen::validateAmount);
    // The wallet list may be absent; the strip then shows no chips, but a preset wallet id is
    // still saved.
    if (auto *wallets = m_walletList.data()) {
        // Both the list and its loading flag feed showWallets, which chooses between spinner and
        // chips.
        connect(wallets, &WalletController::walletsChanged, this, &AddParsonTransactionScreen::showWallets);
        connect(wallets, &WalletController::isLoadingChanged, this, &AddParsonTransactionScreen::showWallets);
    }

    // Editing pre-fills every field from the stored entry; a new entry starts with the default
    // wallet, if there is one.
    if (m_transaction) {
        // A whole amount such as 500 shows as "500.0", which parsePositiveAmount accepts again.
        m_amount->setText(LedgerInput::amountText(m_transaction->amount));
        m_description->setPlainText(m_transaction->description.value_or(QString()));
        m_selectedType = m_transaction->type;
        m_selectedDate = m_transaction->date.toDateTime();
        m_selectedWalletId = m_transaction->walletId;
    } else {
        m_selectedWalletId = LedgerController::defaultWalletId();
    }
    // validateAmount touches the save button and its spinner, so it must run after
    // buildSaveButton.
    m_dateRow->setDate(m_selectedDate.date());
    validateAmount();
    // Looks are set once the widgets exist; showType then colours by type before showWallets
    // builds chips in that tone.
    StyleLook::set(m_description, "look", QStringLiteral("bookField"));
    StyleLook::set(m_walletSearchField, "look", QStringLiteral("bookField"));
    StyleLook::set(m_walletSearchField, "shape", QStringLiteral("pill"));
    StyleLook::set(m_save, "look", QStringLiteral("filledButton"));
    StyleLook::set(m_save, "tone", QStringLiteral("brand"));
    showType();
    showWallets();
}

AddParsonTransactionScreen::~AddParsonTransactionScreen()
{
    // Drops the connections to the wallet list, which this page does not own.
    PageLifetime::disconnectFrom(this, {m_walletList.data()});
}

QPushButton *AddParsonTransactionScreen::typeButton(const QString &type) const
{
    // received maps to the Payable half and any other type to Receivable, as in showType.
    return type == received ? m_payable : m_receivable;
}

QWidget *AddParsonTransactionScreen::buildTypeButtons()
{
    m_typeTrack = new QFrame;
    m_typeTrack->setObjectName(QStringLiteral("typeTrack"));
    StyleLook::set(m_typeTrack, "look", QStringLiteral("typeTrack"));
    auto *row = new QHBoxLayout(m_typeTrack);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    m_payable = new QPushButton(QStringLiteral("Payable"));
    m_payable->setObjectName(QStringLiteral("payableButton"));
    m_receivable = new QPushButton(QStringLiteral("Receivable"));
    m_receivable->setObjectName(QStringLiteral("receivableButton"));
    for (QPushButton *button : {m_payable, m_receivable}) {
        button->setFixedHeight(40);
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button, 1);
    }
    StyleLook::set(m_payable, "tone", QStringLiteral("brand"));
    StyleLook::set(m_receivable, "tone", QStringLiteral("red"));
    // Each half rings in its own tone.
    FocusRing::setPageTone(m_payable, BookTheme::brand());
    FocusRing::setPageTone(m_receivable, BookTheme::red());
    connect(m_payable, &QPushButton::clicked, this, [this] { setSelectedType(received); });
    connect(m_receivable, &QPushButton::clicked, this, [this] { setSelectedType(given); });
    return m_typeTrack;
}

QWidget *AddParsonTransactionScreen::buildWalletStrip()
{
    m_walletArea = new QWidget;
    auto *layout = new QVBoxLayout(m_walletArea);
    layout->setContentsMargins(0, 0, 0, 0);
    // Shown only while the wallets load for the first time; see showWallets.
    m_walletSpinner = new BusySpinner(m_walletArea, 22);
    layout->addWidget(m_walletSpinner, 0, Qt::AlignHCenter);
    m_walletScroll = new QScrollArea;
    m_walletScroll->setObjectName(QStringLiteral("walletScroll"));
    m_walletScroll->setFrameShape(QFrame::NoFrame);
    m_walletScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_walletScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_walletScroll->setWidgetResizable(true);
    // A single row of fixed height without scroll bars; dragging with the mouse scrolls it through
    // QScroller.
    m_walletScroll->setFixedHeight(36);
    QScroller::grabGesture(m_walletScroll->viewport(), QScroller::LeftMouseButtonGesture);
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("walletStrip"));
    m_walletRow = new QHBoxLayout(strip);
    m_walletRow->setContentsMargins(0, 0, 0, 0);
    m_walletRow->setSpacing(6);
    m_walletSearchField = new QLineEdit;
    m_walletSearchField->setObjectName(QStringLiteral("walletSearch"));
    PageKeys::setFilterField(m_walletSearchField);
    m_walletSearchField->setPlaceholderText(QStringLiteral("Wallet Search"));
    m_walletSearchField->setFixedSize(160, 34);
    // Each edit of the search filters the full wallet list again.
    connect(m_walletSearchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_walletSearch = text;
        showWallets();
    });
    m_walletRow->addWidget(m_walletSearchField);
    // The stretch stays last: chips go in just before it, after the search field.
    m_walletRow->addStretch(1);
    m_walletScroll->setWidget(strip);
    // A scroll area fills what it holds with the window's colour: the chips show the form under them.
    strip->setAutoFillBackground(false);
    layout->addWidget(m_walletScroll);
    return m_walletArea;
}

QWidget *AddParsonTransactionScreen::buildDateSelection()
{
    m_dateRow = new DateRow;
    connect(m_dateRow, &DateRow::clicked, this, &AddParsonTransactionScreen::selectDate);
    return m_dateRow;
}

QWidget *AddParsonTransactionScreen::buildSaveButton()
{
    const SaveButton save = makeSaveButton(isEditMode(), 48);
    m_save = save.button;
    m_saveSpinner = save.spinner;
    connect(m_save, &QPushButton::clicked, this, &AddParsonTransactionScreen::saveTransaction);
    return m_save;
}

void AddParsonTransactionScreen::validateAmount()
{
    // Checks only format and sign; the size limit is checked on save.
    m_isAmountValid = LedgerInput::parsePositiveAmount(m_amount->text()).has_value();
    showSaveButton();
}

void AddParsonTransactionScreen::showSaveButton()
{
    // While saving, the button is disabled and shows no text, and the spinner covers its whole
    // area.
    m_save->setEnabled(!m_isSaving && m_isAmountValid);
    m_save->setText(m_isSaving     ? QString()
                    : isEditMode() ? QStringLiteral("Update")
                                   : QStringLiteral("Save"));
    m_saveSpinner->setGeometry(m_save->rect());
    m_saveSpinner->setVisible(m_isSaving);
}

void AddParsonTransactionScreen::setSelectedType(const QString &type)
{
    // The type also sets the chips' tone, so the strip is rebuilt.
    m_selectedType = type;
    showType();
    showWallets();
}

void AddParsonTransactionScreen::chooseWallet(qint64 walletId)
{
    // Clicking the chosen wallet again clears the choice, so an entry can be saved without a
    // wallet.
    m_selectedWalletId = m_selectedWalletId == walletId ? std::nullopt : std::optional<qint64>(walletId);
    showWallets();
}

void AddParsonTransactionScreen::showType()
{
    StyleLook::set(m_payable, "chosen", m_selectedType == received);
    StyleLook::set(m_receivable, "chosen", m_selectedType != received);
    // The keyboard's mark follows the half chosen, as its wallet chips do: the amount's outline, the
    // description's frame and the ring of every control without a tone of its own.
    const QColor tone = m_selectedType == received ? BookTheme::brand() : BookTheme::red();
    m_amount->setAccentColor(tone);
    StyleLook::set(m_description, "tone", StyleLook::toneOf(tone));
    FocusRing::setPageTone(this, tone);
}

void AddParsonTransactionScreen::showWallets()
{
    // With no wallet list, loading is false and the chip keys below stay empty.
    auto *wallets = m_walletList.data();
    const bool loading = wallets && wallets->isLoading();
    // A reload after a write keeps the strip as it stands until the list comes back, most often
    // the same; only the first load shows the spinner.
    if (loading && !m_walletChipKeys.isEmpty())
        return;
    m_walletSpinner->setVisible(loading);
    ChipKeys keys;
    // Keeps the wallets whose lowercased name contains the lowercased search; each key carries the
    // chosen flag and the type's tone.
    if (wallets && !loading) {
        const QString tone =
            StyleLook::toneOf(m_selectedType == received ? BookTheme::brand() : BookTheme::red());
        const QString search = m_walletSearch.toLower();
        for (const Wallet &wallet : wallets->wallets())
            if (wallet.name.toLower().contains(search))
                keys.append({wallet.name, wallet.id, m_selectedWalletId == wallet.id, tone});
    }
    // The strip hides only when there are no wallets at all; a search that matches none leaves the
    // search field visible.
    m_walletScroll->setVisible(wallets && !loading && !wallets->wallets().isEmpty());
    // Keys hold text, id, chosen flag and tone, so when list, selection and type are unchanged the
    // chips are kept as they are.
    if (keys == m_walletChipKeys)
        return;
    // A chip's own click rebuilds the strip: the old chips go once that click is over.
    for (QPushButton *chip : std::as_const(m_walletChips)) {
        m_walletRow->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    m_walletChips.clear();
    for (const ChipKey &key : keys) {
        auto *chip = new QPushButton(plainButtonText(key.text));
        chip->setObjectName(QStringLiteral("walletChip"));
        chip->setProperty("walletId", *key.id);
        chip->setFixedHeight(32);
        chip->setCursor(Qt::PointingHandCursor);
        StyleLook::setChip(chip, key.chosen, key.tone);
        StyleLook::set(chip, "print", QStringLiteral("large"));
        connect(chip, &QPushButton::clicked, this, [this, id = *key.id] { chooseWallet(id); });
        // count() - 1 places the chip before the trailing stretch.
        m_walletRow->insertWidget(m_walletRow->count() - 1, chip);
        m_walletChips.append(chip);
    }
    m_walletChipKeys = std::move(keys);
}

void AddParsonTransactionScreen::setSelectedDate(const QDateTime &date)
{
    m_selectedDate = date;
    m_dateRow->setDate(date.date());
}

void AddParsonTransactionScreen::selectDate()
{
    const auto picked = pickLedgerDate(this, m_selectedDate.date());
    // A cancelled or unchanged pick keeps the current date and time; a new day is stored at
    // midnight.
    if (picked && *picked != m_selectedDate.date())
        setSelectedDate(QDateTime(*picked, QTime(0, 0)));
}

void AddParsonTransactionScreen::setSaving(bool saving)
{
    m_isSaving = saving;
    showSaveButton();
}

void AddParsonTransactionScreen::saveTransaction()
{
    // Ignores a second press while a save is running.
    if (m_isSaving)
        return;
    // Empty and malformed amounts get their own messages before anything is written.
    if (m_amount->text().trimmed().isEmpty()) {
        AppSnackBar::error(QStringLiteral("Enter amount"));
        return;
    }
    const std::optional<double> amount = LedgerInput::parsePositiveAmount(m_amount->text());
    if (!amount) {
        AppSnackBar::error(QStringLiteral("Enter valid amount"));
        return;
    }
    // The size limit is checked here, before any write, so a too-large amount stays in the form.
    if (!InputLimits::acceptsNumber(*amount)) {
        AppSnackBar::error(InputLimits::numberTooLargeText(QStringLiteral("Amount")));
        return;
    }
    setSaving(true);
    const QString description = m_description->toPlainText().trimmed();
    LedgerEntryInput input;
    input.personId = m_personId;
    input.amount = *amount;
    input.type = m_selectedType;
    // A blank description is replaced by the type's label, so an empty Payable entry is stored as
    // "Payable".
    input.description = description.isEmpty() ? typeLabel(m_selectedType) : description;
    // The picked day at midnight, the moment the form opened, or the stored date when editing.
    input.date = Timestamp::fromDateTime(m_selectedDate);
    input.walletId = m_selectedWalletId;
    // A new entry whose earlier save committed but then failed reuses m_savedId, so pressing again
    // updates that row instead of adding a second.
    const std::optional<qint64> existing =
        m_transaction ? std::optional<qint64>(m_transaction->id) : m_savedId;
    // saveEntry writes the id into m_savedId as soon as the row is committed, even when it then
    // answers nothing.
    const std::optional<qint64> saved = LedgerController::saveEntry(existing, input, &m_savedId);
    // Cleared before the early return, so a failed save enables the button again.
    setSaving(false);
    if (!saved)
        return;
    m_savedId = saved;
    // The page is left only after a successful save; after a failure the form keeps its input.
    Ports::navigator().back();
}
