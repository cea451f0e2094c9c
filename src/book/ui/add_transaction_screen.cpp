/*
 * The form that adds a new book entry or updates an existing one. It builds a title bar with Save,
 * then a scrolling form: date and time buttons, an income/expense switch, category and wallet chip
 * strips, and the amount and description fields. The form starts from the edited entry, or from
 * the current minute and the default wallet. ChoiceStrip is a sideways-scrolling row of chips
 * behind a search field that hides chips by name, and a chip click toggles the choice. The strips
 * are refilled whenever TransactionController or WalletController signal a change, and one accent
 * colour follows the income/expense choice across the form. Saving checks the amount and
 * description first, then calls addTransaction or updateTransaction, and leaves the screen only
 * when the controller reports a write.
 */
#include "book/ui/add_transaction_screen.h"

#include "book/transaction_controller.h"
#include "book/ui/date_time_pickers.h"
#include "book/wallet_controller.h"
#include "core/amount_text.h"
#include "core/format.h"
#include "core/input_limits.h"
#include "core/ports.h"
#include "widgets/book_theme.h"
#include "widgets/calculator_text_field.h"
#include "widgets/focus_ring.h"
#include "widgets/page_keys.h"
#include "widgets/page_lifetime.h"
#include "widgets/plain_button_text.h"
#include "widgets/style_look.h"
#include "widgets/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {

// The date picker's accent for an expense form; the other expense tints in this file use
// BookTheme::red().
const QColor kRed400(0xEF, 0x53, 0x50);

// Shown in place of a strip while its list loads. A range of 0 to 0 makes QProgressBar show a busy
// bar rather than a percentage, and the wrapper adds 14 pixels above and below.
QWidget *waitingMark(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(80, 6);
    auto *wrap = new QWidget(parent);
    auto *layout = new QHBoxLayout(wrap);
    layout->setContentsMargins(0, 14, 0, 14);
    layout->addWidget(bar, 0, Qt::AlignLeft);
    return wrap;
}

// Plain-text format makes a message holding markup characters show as written. The label starts
// hidden until showError gives it a message.
QLabel *errorLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("role", QStringLiteral("error"));
    label->setWordWrap(true);
    // A wrapped label may be given more height than its text needs: the message stays right under
    // its field rather than in the middle of that height.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->hide();
    return label;
}

// An empty message hides the label and drops the field's error look; any other message shows both.
// The label and the field's look therefore always change together.
void showError(QLabel *label, QWidget *field, const QString &message)
{
    label->setText(message);
    label->setVisible(!message.isEmpty());
    StyleLook::set(field, "error", !message.isEmpty());
}

} // namespace

// ---- choice strip ------------------------------------------------------------------------------------

ChoiceStrip::ChoiceStrip(const QString &searchHint, QWidget *parent)
    : QWidget(parent), m_accent(BookTheme::brand())
{
    // The height fits the 34-pixel search field and the 30-pixel chips inside the 2-pixel top and
    // bottom margins.
    setFixedHeight(40);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both scroll bars are off, so dragging the viewport is the way to move along a long row of
    // chips.
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    auto *content = new QWidget(area);
    m_chips = new QHBoxLayout(content);
    m_chips->setContentsMargins(0, 2, 0, 2);
    m_chips->setSpacing(6);
    m_search = new QLineEdit(content);
    PageKeys::setFilterField(m_search);
    m_search->setPlaceholderText(searchHint);
    m_search->setFixedWidth(160);
    m_search->setFixedHeight(34);
    // The leading search icon's action carries the hint as its text as well.
    m_search
        ->addAction(BookTheme::icon(BookTheme::Icon::Search, BookTheme::grey(), 16),
                    QLineEdit::LeadingPosition)
        ->setText(searchHint);
    m_chips->addWidget(m_search);
    // The stretch stays last: setItems inserts each chip at count() - 1, so the chips follow the
    // search field and the row packs to the left.
    m_chips->addStretch();
    area->setWidget(content);
    // A scroll area fills what it holds with the window's colour: the chips show the card under them.
    content->setAutoFillBackground(false);
    outer->addWidget(area);
    connect(m_search, &QLineEdit::textChanged, this, &ChoiceStrip::filter);
    restyle();
}

// With both ranges given, std::equal also compares lengths. One more or one fewer item, a changed
// id or name, or a new order rebuilds every chip. An identical list returns at once and keeps the
// existing chips.
void ChoiceStrip::setItems(const QList<Item> &items)
{
    // The strips are offered again after every write to the book (a balance moved): the same items
    // keep their chips.
    if (std::equal(items.cbegin(), items.cend(), m_buttons.cbegin(), m_buttons.cend(),
                   [](const Item &item, const auto &chip) {
                       return item.id == chip.first && item.name == chip.second->property("name").toString();
                   }))
        return;
    // The old chips are deleted once control returns to the event loop. m_chosen is kept, so
    // restyle() lights the choice again if its id is among the new items.
    for (auto &[id, button] : m_buttons)
        button->deleteLater();
    m_buttons.clear();
    for (const Item &item : items) {
        // The shown text goes through plainButtonText, while the raw name is kept in the "name"
        // property for the sameness check, search and visibleNames().
        auto *chip = new QPushButton(plainButtonText(item.name));
        chip->setProperty("name", item.name);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFixedHeight(30);
        const qint64 id = item.id;
        // Clicking the chosen chip clears the choice, and clicking any other chip chooses it.
        // chosenChanged is emitted only here, never by setChosen().
        connect(chip, &QPushButton::clicked, this, [this, id] {
            setChosen(m_chosen == id ? std::nullopt : std::optional<qint64>(id));
            emit chosenChanged(m_chosen);
        });
        m_chips->insertWidget(m_chips->count() - 1, chip);
        m_buttons.append({id, chip});
    }
    // restyle() before filter(): the new chips take the current choice and tone, then the current
    // search hides those that do not match.
    restyle();
    filter();
}

// Does not emit chosenChanged, so filling the form from an entry or a default tells no listener.
void ChoiceStrip::setChosen(std::optional<qint64> id)
{
    m_chosen = id;
    restyle();
}

void ChoiceStrip::setAccent(const QColor &accent)
{
    m_accent = accent;
    restyle();
}

// A linear search over the chips; answers null when no chip has that id.
QPushButton *ChoiceStrip::chip(qint64 id) const
{
    for (const auto &[chipId, button] : m_buttons)
        if (chipId == id)
            return button;
    return nullptr;
}

// Uses isHidden(), which is true only for chips the search hid explicitly. The names still come
// back while the whole strip is hidden, in strip order.
QStringList ChoiceStrip::visibleNames() const
{
    QStringList names;
    for (const auto &[id, button] : m_buttons)
        if (!button->isHidden())
            names << button->property("name").toString();
    return names;
}

// A case-insensitive substring match, where an empty search shows every chip. For instance "foo"
// keeps "Food" and hides "Rent".
void ChoiceStrip::filter()
{
    const QString query = m_search->text().toLower();
    for (const auto &[id, button] : m_buttons)
        button->setVisible(query.isEmpty() || button->property("name").toString().toLower().contains(query));
}

// The tone comes from the accent colour. Only the chip whose id equals m_chosen is styled as
// chosen, and none is when nothing is chosen.
void ChoiceStrip::restyle()
{
    const QString tone = StyleLook::toneOf(m_accent);
    StyleLook::set(m_search, "look", QStringLiteral("stripSearch"));
    StyleLook::set(m_search, "tone", tone);
    for (const auto &[id, button] : m_buttons)
        StyleLook::setChip(button, m_chosen == id, tone);
}

// ---- the screen --------------------------------------------------------------------------------------

AddTransactionScreen::AddTransactionScreen(TransactionController &book, WalletController &wallets,
                                           const std::optional<Transaction> &transaction, QWidget *parent)
    : QWidget(parent), m_transaction(transaction), m_controller(&book), m_walletController(&wallets)
{
    setObjectName(QStringLiteral("addTransactionScreen"));
    // The date, time and kind are set before any widget exists. The refresh calls at the end of
    // the constructor then show them.
    startAtEntryOrNow();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildTitleBar());
    root->addWidget(buildForm(), 1);

    // The chosen ids are set before refreshStrips() adds the items, and setItems then restyles, so
    // the edited entry's chips come up lit.
    fillFields();
    connectFields();
    connectControllers();
    refreshDateTime();
    refreshKind();
    refreshStrips();
}

// Seconds are dropped here and in every later step: a stored 14:37:52 becomes 14:37. Only an
// edited entry sets m_isIncome; a new entry keeps its member default.
void AddTransactionScreen::startAtEntryOrNow()
{
    if (m_transaction) {
        const QDateTime when = m_transaction->date.toDateTime();
        m_isIncome = m_transaction->isIncome;
        m_date = when.date();
        m_time = QTime(when.time().hour(), when.time().minute());
    } else {
        const QDateTime now = Ports::clock().now();
        m_date = now.date();
        m_time = QTime(now.time().hour(), now.time().minute());
    }
}

TitleBar *AddTransactionScreen::buildTitleBar()
{
    // The title tells the two modes apart: "Update" when an entry was given, "New" otherwise.
    m_appBar = new TitleBar(isEditMode() ? QStringLiteral("Update") : QStringLiteral("New"), this);
    m_save = m_appBar->addSaveAction(QStringLiteral("Save"));
    m_save->setProperty("role", QStringLiteral("text"));
    StyleLook::set(m_save, "look", QStringLiteral("saveText"));
    return m_appBar;
}

// Both strips and both waiting marks are laid out here. refreshStrips() decides which of each pair
// is visible.
QWidget *AddTransactionScreen::buildForm()
{
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *form = new QWidget(scroll);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    layout->addLayout(buildDateTimeRow(form));
    layout->addWidget(buildKindSwitch(form));
    m_categoryLoading = waitingMark(form);
    m_categories = new ChoiceStrip(QStringLiteral("Category Search"), form);
    m_walletLoading = waitingMark(form);
    m_wallets = new ChoiceStrip(QStringLiteral("Wallet Search"), form);
    layout->addWidget(m_categoryLoading);
    layout->addWidget(m_categories);
    layout->addWidget(m_walletLoading);
    layout->addWidget(m_wallets);
    layout->addLayout(buildAmountField(form));
    layout->addLayout(buildDescriptionField(form));
    layout->addStretch();
    scroll->setWidget(form);
    return scroll;
}

QLayout *AddTransactionScreen::buildDateTimeRow(QWidget *form)
{
    auto *dateRow = new QHBoxLayout;
    dateRow->setSpacing(10);
    m_dateButton = new QPushButton(form);
    m_timeButton = new QPushButton(form);
    for (QPushButton *b : {m_dateButton, m_timeButton}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(46);
        b->setProperty("role", QStringLiteral("outlined"));
        StyleLook::set(b, "look", QStringLiteral("whenButton"));
    }
    // The date button takes three parts of the row's width and the time button two.
    dateRow->addWidget(m_dateButton, 3);
    dateRow->addWidget(m_timeButton, 2);
    return dateRow;
}

QWidget *AddTransactionScreen::buildKindSwitch(QWidget *form)
{
    auto *kind = new QFrame(form);
    kind->setObjectName(QStringLiteral("kindSwitch"));
    StyleLook::set(kind, "look", QStringLiteral("kindSwitch"));
    auto *kindLayout = new QHBoxLayout(kind);
    kindLayout->setContentsMargins(3, 3, 3, 3);
    kindLayout->setSpacing(3);
    m_incomeButton = new QPushButton(QStringLiteral("Income"), kind);
    m_expenseButton = new QPushButton(QStringLiteral("Expense"), kind);
    // Each half rings in its own tone, whichever the form is in.
    FocusRing::setPageTone(m_incomeButton, BookTheme::brand());
    FocusRing::setPageTone(m_expenseButton, BookTheme::red());
    for (QPushButton *b : {m_incomeButton, m_expenseButton}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(40);
        StyleLook::set(b, "look", QStringLiteral("kindButton"));
        kindLayout->addWidget(b, 1);
    }
    StyleLook::set(m_incomeButton, "tone", QStringLiteral("brand"));
    StyleLook::set(m_expenseButton, "tone", QStringLiteral("red"));
    return kind;
}

QLayout *AddTransactionScreen::buildAmountField(QWidget *form)
{
    m_amount = new CalculatorTextField(QStringLiteral("Amount"),
                                       BookTheme::icon(BookTheme::Icon::Amount, BookTheme::grey()), form);
    m_amount->setObjectName(QStringLiteral("amountField"));
    // The strips' searches stand above it, but an entry starts with its amount.
    PageKeys::setFirstField(m_amount);
    m_amountError = errorLabel(form);
    auto *amountBox = new QVBoxLayout;
    amountBox->setSpacing(4);
    amountBox->addWidget(m_amount);
    amountBox->addWidget(m_amountError);
    return amountBox;
}

QLayout *AddTransactionScreen::buildDescriptionField(QWidget *form)
{
    m_description = new QPlainTextEdit(form);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setPlaceholderText(QStringLiteral("Description (Optional)"));
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(64);
    m_descriptionError = errorLabel(form);
    auto *descriptionBox = new QVBoxLayout;
    descriptionBox->setSpacing(4);
    descriptionBox->addWidget(m_description);
    descriptionBox->addWidget(m_descriptionError);
    return descriptionBox;
}

// In edit mode the entry's category and wallet become the choices even before the strips hold any
// items. An absent id stays optional and leaves nothing chosen.
void AddTransactionScreen::fillFields()
{
    if (m_transaction) {
        m_description->setPlainText(m_transaction->title.value_or(QString()));
        m_amount->setText(AmountText::shortest(m_transaction->amount));
        m_categories->setChosen(m_transaction->categoryId);
        m_wallets->setChosen(m_transaction->walletId);
    } else {
        // A file with several default wallets answers an error here: then no wallet is chosen.
        try {
            // No default wallet leaves the wallet strip with nothing chosen.
            if (const auto wallet = m_walletController->defaultWallet())
                m_wallets->setChosen(wallet->id);
        } catch (const std::exception &) {
            m_wallets->setChosen(std::nullopt);
        }
    }
}

void AddTransactionScreen::connectFields()
{
    // The description grows with its text, up to a limit.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        // Each block counts its laid-out lines, and at least one line even before layout. For
        // example, three lines at a line spacing of 17 give 3 * 17 + 40 = 91 pixels. One line
        // gives 57, raised to 64; nine lines give 193, cut to 160.
        int lines = 0;
        for (QTextBlock block = m_description->document()->begin(); block.isValid(); block = block.next())
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        m_description->setFixedHeight(
            std::clamp(lines * m_description->fontMetrics().lineSpacing() + 40, 64, 160));
    });
    // A refused amount's message goes as soon as the text reads as a valid amount (for instance
    // once "=" has worked out a sum); a new refusal waits for the next save.
    connect(m_amount, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Only ever clears a message that is already showing; an invalid amount typed now is
        // judged by the next save.
        const auto amount = AmountText::parsePlainDecimal(text);
        if (!m_amountError->isHidden() && amount && InputLimits::showsAsPositive(*amount))
            showError(m_amountError, m_amount, QString());
    });
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_description->toPlainText().trimmed();
        // Uses the same two rules saveTransaction applies to the trimmed description, so the
        // message goes exactly when a save would pass it.
        if (!m_descriptionError->isHidden() && text.size() <= kTitleLimit &&
            !InputLimits::hasControlCharacters(text, true))
            showError(m_descriptionError, m_description, QString());
    });
    connect(m_save, &QPushButton::clicked, this, &AddTransactionScreen::saveTransaction);
    connect(m_dateButton, &QPushButton::clicked, this, &AddTransactionScreen::selectDate);
    connect(m_timeButton, &QPushButton::clicked, this, &AddTransactionScreen::selectTime);
    connect(m_incomeButton, &QPushButton::clicked, this, [this] { setIncome(true); });
    connect(m_expenseButton, &QPushButton::clicked, this, [this] { setIncome(false); });
}

// The strips follow the category list, the loading flags and the wallet list. Each signal rebuilds
// both strips, and an unchanged list keeps its chips.
void AddTransactionScreen::connectControllers()
{
    connect(m_controller, &TransactionController::categoriesChanged, this,
            &AddTransactionScreen::refreshStrips);
    connect(m_controller, &TransactionController::isLoadingChanged, this,
            &AddTransactionScreen::refreshStrips);
    connect(m_walletController, &WalletController::walletsChanged, this,
            &AddTransactionScreen::refreshStrips);
}

AddTransactionScreen::~AddTransactionScreen()
{
    // The controllers are held through guarded pointers, so data() hands null for one already
    // destroyed.
    PageLifetime::disconnectFrom(this, {m_controller.data(), m_walletController.data()});
}

void AddTransactionScreen::setChosenDate(const QDate &date)
{
    // Picking the same day again skips the button refresh.
    if (date == m_date)
        return;
    m_date = date;
    refreshDateTime();
}

void AddTransactionScreen::setChosenTime(const QTime &time)
{
    // Only the hour and minute matter: 9:15:00 and 9:15:40 count as the same time.
    if (time.hour() == m_time.hour() && time.minute() == m_time.minute())
        return;
    m_time = QTime(time.hour(), time.minute());
    refreshDateTime();
}

void AddTransactionScreen::setIncome(bool isIncome)
{
    m_isIncome = isIncome;
    refreshKind();
}

void AddTransactionScreen::refreshDateTime()
{
    m_dateButton->setIcon(
        BookTheme::icon(BookTheme::Icon::Calendar, m_isIncome ? BookTheme::brand() : BookTheme::red()));
    m_timeButton->setIcon(
        BookTheme::icon(BookTheme::Icon::Clock, m_isIncome ? BookTheme::brand() : BookTheme::red()));
    // The time format shows a 12-hour clock with AM/PM: 14:05 reads "2:05 PM".
    m_dateButton->setText(displayLocale().toString(m_date, QStringLiteral("d MMM, yyyy")));
    m_timeButton->setText(displayLocale().toString(m_time, QStringLiteral("h:mm AP")));
}

void AddTransactionScreen::refreshKind()
{
    // One accent for the whole form: the income tone or the red tone. The kind switch, both
    // strips, the amount field and the page's focus ring all take it.
    const QColor accent = m_isIncome ? BookTheme::brand() : BookTheme::red();
    StyleLook::set(m_incomeButton, "chosen", m_isIncome);
    StyleLook::set(m_expenseButton, "chosen", !m_isIncome);
    // Found by the object name buildKindSwitch gave the frame.
    StyleLook::set(findChild<QFrame *>(QStringLiteral("kindSwitch")), "tone", StyleLook::toneOf(accent));
    m_categories->setAccent(accent);
    m_wallets->setAccent(accent);
    m_amount->setAccentColor(accent);
    FocusRing::setPageTone(this, accent);
    // Called so that the date and time icons also take the new tone.
    refreshDateTime();
}

void AddTransactionScreen::refreshStrips()
{
    // While loading, the waiting mark shows and the strip is hidden. After loading, an empty list
    // hides both, so no strip appears at all.
    const bool loadingCategories = m_controller->isLoadingCategories();
    QList<ChoiceStrip::Item> categories;
    for (const Category &c : m_controller->categories())
        categories.append({c.id, c.name});
    m_categoryLoading->setVisible(loadingCategories);
    m_categories->setVisible(!loadingCategories && !categories.isEmpty());
    // Items are set even while the strip is hidden, so it is ready when the flag clears.
    m_categories->setItems(categories);

    // The wallet loading flag is read from TransactionController, while the wallet list comes from
    // WalletController.
    const bool loadingWallets = m_controller->isLoadingWallets();
    QList<ChoiceStrip::Item> wallets;
    for (const Wallet &w : m_walletController->wallets())
        wallets.append({w.id, w.name});
    m_walletLoading->setVisible(loadingWallets);
    m_wallets->setVisible(!loadingWallets && !wallets.isEmpty());
    m_wallets->setItems(wallets);
}

void AddTransactionScreen::selectDate()
{
    // The latest day offered is today by Ports::clock, so an entry cannot be dated in the future.
    // A cancelled picker returns nothing and changes nothing.
    const auto picked = pickDate(this, m_date, QDate(2000, 1, 1), Ports::clock().now().date(),
                                 m_isIncome ? BookTheme::brand() : kRed400);
    if (picked)
        setChosenDate(*picked);
}

void AddTransactionScreen::selectTime()
{
    const auto picked = pickTime(this, m_time, m_isIncome ? BookTheme::brand() : BookTheme::red());
    if (picked)
        setChosenTime(*picked);
}

bool AddTransactionScreen::saveTransaction()
{
    // Turns away a second save while one is in progress. Every path that keeps the screen open
    // sets the flag false again.
    if (m_saving)
        return false;
    m_saving = true;

    QString amountMessage;
    const QString amountText = m_amount->text();
    const auto amount = AmountText::parsePlainDecimal(amountText);
    // Checks run in order: empty text, then text that does not parse or would not show as a
    // positive amount, then a number beyond InputLimits. For instance "abc" and "0.001" both get
    // the "valid amount" message.
    if (amountText.trimmed().isEmpty())
        amountMessage = QStringLiteral("Please enter amount");
    else if (!amount || !InputLimits::showsAsPositive(*amount))
        amountMessage = QStringLiteral("Please enter a valid amount");
    else if (!InputLimits::acceptsNumber(*amount))
        amountMessage = InputLimits::numberTooLargeText(QStringLiteral("Amount"));
    // The trimmed text is what is measured, checked and saved. Leading and trailing spaces
    // therefore never count toward kTitleLimit.
    const QString description = m_description->toPlainText().trimmed();
    QString descriptionMessage;
    if (description.size() > kTitleLimit)
        descriptionMessage = QStringLiteral("Description must be at most %1 characters").arg(kTitleLimit);
    else if (InputLimits::hasControlCharacters(description, true))
        descriptionMessage = QStringLiteral("The description cannot hold control characters");
    // Both fields report together. An empty message here clears whatever an earlier save had
    // shown.
    showError(m_amountError, m_amount, amountMessage);
    showError(m_descriptionError, m_description, descriptionMessage);
    if (!amountMessage.isEmpty() || !descriptionMessage.isEmpty()) {
        // Nothing was handed over: the screen stays with everything typed.
        m_saving = false;
        return false;
    }

    // A blank description is stored as no title rather than an empty one.
    const std::optional<QString> title =
        description.isEmpty() ? std::nullopt : std::optional<QString>(description);
    // The seconds are set to zero, so the saved time is the minute shown on the button.
    const QDateTime date(m_date, QTime(m_time.hour(), m_time.minute(), 0));
    // An id is present only in edit mode, which decides between update and add below.
    const std::optional<qint64> id = m_transaction ? std::optional<qint64>(m_transaction->id) : std::nullopt;
    const bool isIncome = m_isIncome;
    const auto categoryId = m_categories->chosen();
    const auto walletId = m_wallets->chosen();
    // The screen closes once the write is done: a refusal (a date the book cannot take, a document's
    // entry, a failing disk) is told while the form still holds what was typed.
    const bool saved =
        id ? m_controller->updateTransaction(*id, title, *amount, isIncome, date, categoryId, walletId)
           : m_controller->addTransaction(title, *amount, isIncome, date, categoryId, walletId);
    // The controller already reported why it refused; the form keeps everything typed, and Save
    // works again.
    if (!saved) {
        m_saving = false;
        return false;
    }
    // Leaves only after a successful write; the lists update through the controller's own signals.
    Ports::navigator().back();
    return true;
}
