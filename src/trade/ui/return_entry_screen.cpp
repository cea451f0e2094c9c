/*
 * Lets the user enter a return against one sale or purchase. A ReturnEntry owned by the screen
 * holds the rows, quantities, refund text, wallet, date, reason and notes, and does the checking
 * and posting. The screen builds its widgets from that state, writes each edit back into it, and
 * redraws the totals panel from its figures. Wallet chips come from the WalletController and are
 * rebuilt only when walletsChanged, the search text or the chosen wallet changes what they would
 * show. Process Return checks every row and the refund, then calls prepare and post, and leaves
 * the screen only after a successful post.
 */
#include "trade/ui/return_entry_screen.h"

#include "book/wallet_controller.h"
#include "core/app_colors.h"
#include "core/app_snack_bar.h"
#include "trade/purchase_sales_controller.h"
#include "trade/trade_display.h"
#include "trade/ui/trade_widgets.h"
#include "widgets/book_theme.h"
#include "widgets/date_time_picker_dialogs.h"
#include "widgets/empty_state.h"
#include "widgets/focus_ring.h"
#include "widgets/page_keys.h"
#include "widgets/page_lifetime.h"
#include "widgets/prefix_text.h"
#include "widgets/style_look.h"
#include "widgets/theme_palette.h"
#include "widgets/title_bar.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel *messageLabel()
{
    // The label starts hidden; showMessage reveals it for non-empty text and hides it again for
    // empty text.
    auto *label = plainLabel(QString());
    label->setObjectName(QStringLiteral("fieldMessage"));
    label->setProperty("ink", QStringLiteral("red"));
    setTextFont(label, 12);
    label->hide();
    return label;
}

void showMessage(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

QString money(double value)
{
    // Always two decimals: 12.5 becomes "12.50".
    return QString::number(value, 'f', 2);
}

QString whole(double value)
{
    // llround rounds halves away from zero, so 2.5 becomes "3". NaN or infinite values become "0".
    return QString::number(std::isfinite(value) ? std::llround(value) : 0);
}

} // namespace

ReturnEntryScreen::ReturnEntryScreen(std::unique_ptr<ReturnEntry> entry, PurchaseSalesController &shop,
                                     WalletController &wallets, QWidget *parent)
    : QWidget(parent), m_entry(std::move(entry)), m_shop(&shop), m_wallets(&wallets)
{
    const bool sale = m_entry->kind() == DocumentKind::Sale;
    setObjectName(sale ? QStringLiteral("AddSaleReturnScreen") : QStringLiteral("AddPurchaseReturnScreen"));
    // A sale return uses a red accent with a blue header; a purchase return uses orange for both.
    m_accent = sale ? AppColors::appRed : AppColors::orange;
    m_headerTint = sale ? AppColors::blue : AppColors::orange;
    FocusRing::setPageTone(this, m_accent);

    // The three loads of the opening; each only reads.
    m_entry->loadNextReturnNumber();
    // These loads run before any widget is built, because buildNumberAndDate reads the return
    // number, buildRow reads the returnable quantities and showWallets reads the default wallet.
    m_entry->loadReturnableQuantities();
    m_entry->loadDefaultWallet();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildTitleBar(layout, sale);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    column->addWidget(buildNumberAndDate());
    column->addWidget(fieldLabel(QStringLiteral("Select Products to Return")));
    // buildRow appends to m_rows in the same order, so index i in m_rows and in m_entry->rows() is
    // the same line. showRow and saveReturn rely on this.
    for (int i = 0; i < m_entry->rows().size(); ++i)
        column->addWidget(buildRow(i));

    buildReasonAndRefund(column, sale);
    column->addWidget(buildWalletChooser());
    buildNotesField(column);
    column->addWidget(buildSummary());
    // Only purchase returns show the stock note.
    if (!sale)
        column->addWidget(buildStockNote());
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    // m_wallets is a QPointer; without a controller no updates arrive, and showWallets hides the
    // wallet box.
    if (m_wallets)
        connect(m_wallets, &WalletController::walletsChanged, this, &ReturnEntryScreen::showWallets);
    // restyle below calls showWallets again; that call returns early because the keys have not
    // changed.
    showWallets();
    showSummary();
    restyle();
}

void ReturnEntryScreen::buildTitleBar(QVBoxLayout *layout, bool sale)
{
    auto *bar = new TitleBar(sale ? QStringLiteral("Sale Return") : QStringLiteral("Purchase Return"), this);
    // saveReturn disables this button while it runs and re-enables it through its guard.
    m_process = bar->addSaveAction(QStringLiteral("Process Return"));
    m_process->setObjectName(QStringLiteral("processReturn"));
    m_process->setFixedHeight(36);
    connect(m_process, &QPushButton::clicked, this, &ReturnEntryScreen::saveReturn);
    layout->addWidget(bar);
}

// The reason, and the refund with its message line.
void ReturnEntryScreen::buildReasonAndRefund(QVBoxLayout *column, bool sale)
{
    column->addWidget(fieldLabel(QStringLiteral("Return Reason (Optional)")));
    m_reason = new QLineEdit;
    m_reason->setObjectName(QStringLiteral("reasonField"));
    m_reason->setPlaceholderText(sale ? QStringLiteral("e.g., Defective product, Wrong item, etc.")
                                      : QStringLiteral("e.g., Damaged in delivery, Wrong product, etc."));
    // The reason is copied into the entry on every change; nothing else reads the field.
    connect(m_reason, &QLineEdit::textChanged, this, [this](const QString &text) { m_entry->reason = text; });
    column->addWidget(m_reason);

    column->addWidget(
        fieldLabel(sale ? QStringLiteral("Refund Amount") : QStringLiteral("Expected Refund from Supplier")));
    // The field starts from the entry's refundText. Each change writes the text back and
    // recomputes the summary, which shows the refund amount.
    m_refund = new QLineEdit(m_entry->refundText);
    m_refund->setObjectName(QStringLiteral("refundField"));
    setPrefixText(m_refund, QStringLiteral("৳ "));
    column->addWidget(m_refund);
    m_refundMessage = messageLabel();
    column->addWidget(m_refundMessage);
    connect(m_refund, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_entry->refundText = text;
        showSummary();
    });
}

void ReturnEntryScreen::buildNotesField(QVBoxLayout *column)
{
    column->addWidget(fieldLabel(QStringLiteral("Notes (Optional)")));
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("notesField"));
    // The notes box is two text lines tall plus 18 px.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 2 + 18);
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_entry->notes = m_notes->toPlainText(); });
    column->addWidget(m_notes);
}

// Purchase returns only: the reminder that the stock goes down.
QFrame *ReturnEntryScreen::buildStockNote()
{
    auto *note = new QFrame;
    note->setObjectName(QStringLiteral("stockNote"));
    auto *noteRow = new QHBoxLayout(note);
    auto *icon = new QLabel;
    icon->setPixmap(BookTheme::pixmap(BookTheme::Icon::Info, AppColors::orange, 18));
    noteRow->addWidget(icon);
    noteRow->addWidget(plainLabel(QStringLiteral("Returning products will reduce your stock.")), 1);
    note->setProperty("look", QStringLiteral("softBox"));
    note->setProperty("tone", QStringLiteral("orange"));
    return note;
}

ReturnEntryScreen::~ReturnEntryScreen()
{
    PageLifetime::disconnectFrom(this, {m_shop.data(), m_wallets.data()});
}

QWidget *ReturnEntryScreen::buildHeader()
{
    const bool sale = m_entry->kind() == DocumentKind::Sale;
    m_header = new QFrame;
    m_header->setObjectName(QStringLiteral("returnHeader"));
    auto *column = new QVBoxLayout(m_header);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    // Four lines: document number, date, party and total. The first is set bold at 15. headerTexts
    // finds them through their object name.
    const QStringList lines{
        (sale ? QStringLiteral("Original Sale: ") : QStringLiteral("Original Purchase: ")) +
            m_entry->documentNumber(),
        QStringLiteral("Date: ") +
            QLocale::c().toString(m_entry->documentDate(), QStringLiteral("dd MMM yyyy")),
        (sale ? QStringLiteral("Customer: ") : QStringLiteral("Supplier: ")) + m_entry->partyName(),
        QStringLiteral("Total: ৳") + money(m_entry->documentTotal())};
    for (int i = 0; i < lines.size(); ++i) {
        auto *label = plainLabel(lines.at(i));
        label->setObjectName(QStringLiteral("headerLine"));
        if (i == 0)
            setTextFont(label, 15, QFont::Bold);
        column->addWidget(label);
    }
    return m_header;
}

QWidget *ReturnEntryScreen::buildNumberAndDate()
{
    auto *box = new QWidget;
    // One grid, so the number field and the date button share their row and its height.
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    m_numberLabel = fieldLabel(QStringLiteral("Return Number"));
    grid->addWidget(m_numberLabel, 0, 0);
    grid->addWidget(fieldLabel(QStringLiteral("Return Date")), 0, 1);
    // Before a number is loaded the field is empty and shows the ellipsis placeholder. It is
    // disabled, so the number is display only.
    m_number = new QLineEdit(m_entry->returnNumber().value_or(QString()));
    m_number->setObjectName(QStringLiteral("returnNumber"));
    m_number->setEnabled(false);
    m_number->setPlaceholderText(QStringLiteral("…"));
    grid->addWidget(m_number, 1, 0);
    // selectDate rewrites this text in the same dd/MM/yyyy form.
    m_date = new QPushButton(m_entry->returnDate().toString(QStringLiteral("dd/MM/yyyy")));
    m_date->setObjectName(QStringLiteral("returnDate"));
    m_date->setIcon(BookTheme::icon(BookTheme::Icon::Calendar, ThemePalette::grey(), 18));
    m_date->setCursor(Qt::PointingHandCursor);
    m_date->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(m_date, &QPushButton::clicked, this, &ReturnEntryScreen::selectDate);
    grid->addWidget(m_date, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget *ReturnEntryScreen::buildRow(int index)
{
    const bool sale = m_entry->kind() == DocumentKind::Sale;
    const ReturnItemInput &input = m_entry->rows().at(index);
    // A line with nothing left to return gets a check icon instead of a checkbox, and no quantity
    // box or message. Its null check marks it as done in showRow and makes saveReturn skip it.
    const double limit = m_entry->returnable(index);
    RowWidgets row;
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("returnLine"));
    row.card = card;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    if (limit > 0) {
        auto *check = new QCheckBox;
        check->setObjectName(QStringLiteral("returnLineCheck"));
        check->setCursor(Qt::PointingHandCursor);
        // A toggle writes the selection into the entry first; showRow then reads it back to show
        // or hide the quantity box, and the summary is recomputed.
        connect(check, &QCheckBox::toggled, this, [this, index](bool on) {
            m_entry->setSelected(index, on);
            showRow(index);
            showSummary();
        });
        row.check = check;
        top->addWidget(check, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        auto *name = plainLabel(input.productName);
        setTextFont(name, 0, QFont::DemiBold);
        const QString line = (sale ? QStringLiteral("Sold: ") : QStringLiteral("Purchased: ")) +
                             whole(input.lineQuantity) + QStringLiteral(" ") + input.unit +
                             QStringLiteral(" @ ৳") + money(input.unitPrice);
        auto *lineLabel = plainLabel(line);
        lineLabel->setProperty("ink", QStringLiteral("grey"));
        texts->addWidget(name);
        texts->addWidget(lineLabel);
        top->addLayout(texts, 1);
        // The sold quantity is shown rounded by whole(), while the returnable figure uses
        // ReturnEntry::figureText.
        const QString badgeText = QStringLiteral("Returnable: ") + ReturnEntry::figureText(limit) +
                                  QStringLiteral(" ") + input.unit;
        auto *badge = plainLabel(badgeText);
        badge->setProperty("look", QStringLiteral("returnableBadge"));
        setTextFont(badge, 12);
        top->addWidget(badge, 0, Qt::AlignTop);
        // These texts are kept for rowTexts.
        row.texts = {input.productName, line, badgeText};
        column->addLayout(top);

        // The box's widgets are stored into row by reference before row is appended at the end of
        // buildRow.
        buildQuantityBox(column, row, index, input.unit);
    } else {
        auto *icon = new QLabel;
        icon->setPixmap(BookTheme::pixmap(BookTheme::Icon::Check, AppColors::green, 22));
        top->addWidget(icon);
        auto *texts = new QVBoxLayout;
        auto *name = plainLabel(input.productName);
        setTextFont(name, 0, QFont::DemiBold);
        auto *done = plainLabel(m_entry->unavailableText(index));
        done->setProperty("ink", QStringLiteral("grey"));
        texts->addWidget(name);
        texts->addWidget(done);
        top->addLayout(texts, 1);
        row.texts = {input.productName, done->text()};
        column->addLayout(top);
    }
    m_rows.append(row);
    return card;
}

// Under a checked line: the quantity to return, its maximum and its message.
void ReturnEntryScreen::buildQuantityBox(QVBoxLayout *column, RowWidgets &row, int index, const QString &unit)
{
    row.quantityBox = new QWidget;
    auto *quantityColumn = new QVBoxLayout(row.quantityBox);
    // The 30 px indent lines the box up under the text, past the checkbox.
    quantityColumn->setContentsMargins(30, 0, 0, 0);
    quantityColumn->setSpacing(2);
    quantityColumn->addWidget(plainLabel(QStringLiteral("Return Quantity")));
    auto *quantityRow = new QHBoxLayout;
    row.quantity = new QLineEdit;
    row.quantity->setObjectName(QStringLiteral("returnQuantity"));
    quantityRow->addWidget(row.quantity, 1);
    quantityRow->addWidget(plainLabel(unit));
    quantityColumn->addLayout(quantityRow);
    auto *max = plainLabel(m_entry->limitText(index));
    max->setProperty("ink", QStringLiteral("grey"));
    setTextFont(max, 12);
    quantityColumn->addWidget(max);
    row.message = messageLabel();
    quantityColumn->addWidget(row.message);
    // Hidden until the line is checked; showRow sets its visibility from isSelected.
    row.quantityBox->hide();
    // textEdited fires only for user edits and not for setText. showRow's setText therefore does
    // not write back into the entry.
    connect(row.quantity, &QLineEdit::textEdited, this, [this, index](const QString &text) {
        m_entry->rows()[index].quantityText = text;
        showSummary();
    });
    column->addWidget(row.quantityBox);
}

QWidget *ReturnEntryScreen::buildWalletChooser()
{
    const bool sale = m_entry->kind() == DocumentKind::Sale;
    m_walletBox = new QWidget;
    auto *column = new QVBoxLayout(m_walletBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(
        fieldLabel(sale ? QStringLiteral("Refund from Wallet") : QStringLiteral("Refund to Wallet")));
    auto *strip = new QScrollArea;
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A single fixed-height strip; wider chip sets scroll sideways.
    strip->setFixedHeight(48);
    m_chipStrip = new QWidget;
    auto *row = new QHBoxLayout(m_chipStrip);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    // The search field comes first and a stretch last; showWallets inserts the chips between them.
    m_walletSearch = new QLineEdit;
    m_walletSearch->setObjectName(QStringLiteral("walletSearch"));
    PageKeys::setFilterField(m_walletSearch);
    m_walletSearch->setPlaceholderText(QStringLiteral("Search"));
    m_walletSearch->setFixedWidth(110);
    connect(m_walletSearch, &QLineEdit::textChanged, this, &ReturnEntryScreen::showWallets);
    row->addWidget(m_walletSearch);
    row->addStretch(1);
    strip->setWidget(m_chipStrip);
    column->addWidget(strip);
    return m_walletBox;
}

QWidget *ReturnEntryScreen::buildSummary()
{
    const bool sale = m_entry->kind() == DocumentKind::Sale;
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("returnSummary"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    // Each call adds a label and value pair and hands the value label out through the reference,
    // so the member pointers are set here.
    auto row = [&](const QString &label, bool emphasised, QLabel *&value) {
        auto *line = new QHBoxLayout;
        auto *name = plainLabel(label);
        value = plainLabel(QString());
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (emphasised) {
            setTextFont(name, 15, QFont::Bold);
            setTextFont(value, 15, QFont::Bold);
        } else {
            name->setProperty("ink", QStringLiteral("grey"));
            setTextFont(value, 0, QFont::DemiBold);
        }
        line->addWidget(name, 1);
        line->addWidget(value);
        column->addLayout(line);
        m_summaryLabels << name << value;
    };
    row(QStringLiteral("Return Total"), true, m_totalValue);
    row(sale ? QStringLiteral("Refund Amount") : QStringLiteral("Expected Refund"), false, m_refundValue);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto *band = new QHBoxLayout;
    band->addWidget(plainLabel(QStringLiteral("Items to Return")), 1);
    m_countValue = plainLabel(QStringLiteral("0"));
    // The item count takes the accent's tone.
    m_countValue->setProperty("ink", StyleLook::toneOf(m_accent));
    setTextFont(m_countValue, 0, QFont::Bold);
    band->addWidget(m_countValue);
    column->addLayout(band);
    return box;
}

void ReturnEntryScreen::showRow(int index)
{
    const RowWidgets &row = m_rows.at(index);
    const ReturnItemInput &input = m_entry->rows().at(index);
    if (row.quantity) {
        row.quantity->setText(input.quantityText);
        row.quantityBox->setVisible(input.isSelected);
        // Any earlier validation message is cleared whenever the row is redrawn, for example after
        // a toggle.
        showMessage(row.message, QString());
    }
    StyleLook::set(row.card, "look", QStringLiteral("returnLine"));
    StyleLook::set(row.card, "tone", StyleLook::toneOf(m_accent));
    // done is true for lines without a checkbox; chosen is true only for a checkable line that is
    // selected.
    StyleLook::set(row.card, "done", !row.check);
    StyleLook::set(row.card, "chosen", row.check && input.isSelected);
}

void ReturnEntryScreen::showWallets()
{
    // With no wallet controller, or no wallets, the whole chooser is hidden.
    const QList<Wallet> wallets = m_wallets ? m_wallets->wallets() : QList<Wallet>{};
    m_walletBox->setVisible(!wallets.isEmpty());
    // The filter is a case-insensitive substring match; an empty query keeps every wallet.
    const QString query = m_walletSearch->text().toLower();
    const QString tone = StyleLook::toneOf(m_accent);
    ChipKeys keys;
    for (const Wallet &wallet : wallets)
        if (query.isEmpty() || wallet.name.toLower().contains(query))
            keys.append({wallet.name, wallet.id, m_entry->walletId() == wallet.id, tone});
    // If the names, ids, chosen flags and tone all match the chips on screen, the chips are kept.
    // Typing a letter that every wallet name still contains changes nothing.
    if (keys == m_walletChipKeys)
        return;
    // Old chips are only scheduled for deletion, then forgotten.
    for (QPushButton *chip : m_walletChips)
        chip->deleteLater();
    m_walletChips.clear();
    auto *row = static_cast<QHBoxLayout *>(m_chipStrip->layout());
    for (const ChipKey &key : keys) {
        auto *chip = new QPushButton(key.text);
        chip->setObjectName(QStringLiteral("walletChip"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFixedHeight(34);
        chip->setProperty("chosen", key.chosen);
        chip->setProperty("look", QStringLiteral("roundChip"));
        chip->setProperty("tone", key.tone);
        // The redraw is queued, so it runs after this click handler returns. The changed chosen
        // flag then makes the keys differ, and the chips are rebuilt.
        connect(chip, &QPushButton::clicked, this, [this, id = *key.id] {
            m_entry->toggleWallet(id);
            QMetaObject::invokeMethod(this, &ReturnEntryScreen::showWallets, Qt::QueuedConnection);
        });
        // count() - 1 places each chip just before the trailing stretch, after the search field
        // and any earlier chips.
        row->insertWidget(row->count() - 1, chip);
        m_walletChips.append(chip);
    }
    m_walletChipKeys = std::move(keys);
}

void ReturnEntryScreen::showSummary()
{
    // Amounts are shown with two decimals and a "/-" ending; the count is a plain integer.
    m_totalValue->setText(money(m_entry->returnTotal()) + QStringLiteral("/-"));
    m_refundValue->setText(money(m_entry->refundAmount()) + QStringLiteral("/-"));
    m_countValue->setText(QString::number(m_entry->selectedCount()));
}

void ReturnEntryScreen::selectDate()
{
    const QDate today = Ports::clock().now().date();
    // The picker is given the current return date, the document's date, today and the accent. No
    // result means the dialog was cancelled, and nothing changes.
    const auto picked = DatePickerDialog::pick(this, m_entry->returnDate().date(),
                                               m_entry->documentDate().date(), today, m_accent);
    if (!picked)
        return;
    // The picked day is stored at midnight.
    m_entry->setReturnDate(QDateTime(*picked, QTime(0, 0)));
    m_date->setText(m_entry->returnDate().toString(QStringLiteral("dd/MM/yyyy")));
}

void ReturnEntryScreen::saveReturn()
{
    // One return per press: a press that arrives while a save runs is ignored.
    if (m_saving)
        return;
    m_saving = true;
    m_process->setEnabled(false);
    // Guard object: on every return path, including the exception path and a failed post, its
    // destructor clears m_saving and re-enables the button. Only after a successful post is keep
    // set to false, so the button stays disabled while the screen goes back.
    struct Release
    {
        ReturnEntryScreen *screen;
        bool keep = true;
        ~Release()
        {
            if (keep) {
                screen->m_saving = false;
                screen->m_process->setEnabled(true);
            }
        }
    } release{this};

    bool refused = false;
    // Every checkable line is validated, not just up to the first failure, so all messages show at
    // once.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!m_rows.at(i).message)
            continue;
        const QString message = m_entry->quantityError(i);
        showMessage(m_rows.at(i).message, message);
        refused = refused || !message.isEmpty();
    }
    // The refund is checked even when a line has already failed, so its message shows alongside
    // theirs.
    const QString refundMessage = m_entry->refundError();
    showMessage(m_refundMessage, refundMessage);
    if (refused || !refundMessage.isEmpty())
        return;

    std::optional<QString> stop;
    // prepare can throw, which is reported with the exception text, or return a message that stops
    // the save. No value means the save may go on.
    try {
        stop = m_entry->prepare();
    } catch (const std::exception &e) {
        AppSnackBar::error(QStringLiteral("Failed to take a return number: ") + QString::fromUtf8(e.what()));
        return;
    }
    if (stop) {
        AppSnackBar::error(*stop);
        return;
    }
    // The screen closes once the return is written: a refusal is told while it still holds the
    // user's choices.
    if (!m_entry->post())
        return;
    release.keep = false;
    Ports::navigator().back();
}

// value() returns an empty RowWidgets for an out-of-range row, so these accessors give null or
// empty results instead of failing.
QWidget *ReturnEntryScreen::rowCheck(int row) const
{
    return m_rows.value(row).check;
}

QLineEdit *ReturnEntryScreen::quantityField(int row) const
{
    return m_rows.value(row).quantity;
}

QString ReturnEntryScreen::rowMessage(int row) const
{
    const QLabel *label = m_rows.value(row).message;
    // Text is reported only while the message label is visible.
    return label && !label->isHidden() ? label->text() : QString();
}

QStringList ReturnEntryScreen::rowTexts(int row) const
{
    return m_rows.value(row).texts;
}

QLabel *ReturnEntryScreen::returnNumberLabel() const
{
    return m_numberLabel;
}

QStringList ReturnEntryScreen::headerTexts() const
{
    QStringList texts;
    // findChildren searches recursively and collects the four lines by object name.
    for (const QLabel *label : m_header->findChildren<QLabel *>(QStringLiteral("headerLine")))
        texts << label->text();
    return texts;
}

QStringList ReturnEntryScreen::summaryTexts() const
{
    return {m_totalValue->text(), m_refundValue->text(), m_countValue->text()};
}

void ReturnEntryScreen::restyle()
{
    // Sets the look and tone properties through StyleLook::set on the header, date button, process
    // button and summary panel. It then redraws every row and the wallet chips.
    const QString accent = StyleLook::toneOf(m_accent);
    StyleLook::set(m_header, "look", QStringLiteral("returnHeader"));
    StyleLook::set(m_header, "tone", StyleLook::toneOf(m_headerTint));
    StyleLook::set(m_date, "look", QStringLiteral("returnDate"));
    StyleLook::set(m_process, "look", QStringLiteral("process"));
    StyleLook::set(m_process, "tone", accent);
    if (auto *summary = findChild<QFrame *>(QStringLiteral("returnSummary"))) {
        StyleLook::set(summary, "look", QStringLiteral("returnSummary"));
        StyleLook::set(summary, "tone", accent);
    }
    for (int i = 0; i < m_rows.size(); ++i)
        showRow(i);
    showWallets();
}

// Each subclass only chooses how the ReturnEntry is made, from the sale's details here and from
// the purchase's below. The entry's kind then drives every sale or purchase choice in the screen.
AddSaleReturnScreen::AddSaleReturnScreen(PurchaseSalesController &shop, WalletController &wallets,
                                         const SaleWithDetails &saleDetails, QWidget *parent)
    : ReturnEntryScreen(std::make_unique<ReturnEntry>(shop, saleDetails), shop, wallets, parent)
{
}

AddPurchaseReturnScreen::AddPurchaseReturnScreen(PurchaseSalesController &shop, WalletController &wallets,
                                                 const PurchaseWithDetails &purchaseDetails, QWidget *parent)
    : ReturnEntryScreen(std::make_unique<ReturnEntry>(shop, purchaseDetails), shop, wallets, parent)
{
}
