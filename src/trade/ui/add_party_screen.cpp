/*
 * Builds the customer-or-supplier form: a title bar with Save, a type box, labelled fields with an
 * error label under each, and an image preview, all inside a scroll area. The constructor takes
 * the type from the stored party when editing, fills the fields from that party, then calls
 * restyle. restyle repaints the title, tones, preview accent and type widgets from m_type, and
 * setType reruns it for a new party. Each field's error label is kept in m_errors under the
 * field's pointer so validate and errorOf can reach it. save validates, builds PartyFields and
 * either updates or adds through the controller, and goes back only when the controller reports
 * success.
 */
#include "trade/ui/add_party_screen.h"

#include "core/ports.h"
#include "trade/purchase_sales_controller.h"
#include "trade/trade_field_checks.h"
#include "trade/ui/trade_widgets.h"
#include "widgets/book_theme.h"
#include "widgets/style_look.h"
#include "widgets/title_bar.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The two type strings the form compares against; typeColour and title treat any type other than
// kCustomer as a supplier.
const QString kCustomer = QStringLiteral("customer");
const QString kSupplier = QStringLiteral("supplier");

QColor typeColour(const QString &type)
{
    return type == kCustomer ? BookTheme::brand() : BookTheme::orange();
}

// The address field: grows with its lines.
class AddressEdit : public QPlainTextEdit
{
public:
    // Tab moves focus on instead of typing a tab, and no scroll bar is shown because the height
    // follows the text; each edit calls updateGeometry so the layout asks sizeHint again.
    AddressEdit()
    {
        setTabChangesFocus(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { updateGeometry(); });
    }
    QSize sizeHint() const override
    {
        // The field is at least two lines tall: with a line spacing of 16 and three lines the hint
        // is 16 * 3 + 22 = 70 pixels high, while the width of 200 is only a hint.
        const int lines = qMax(2, document()->lineCount());
        return QSize(200, fontMetrics().lineSpacing() * lines + 22);
    }
    // Matching the minimum to the hint keeps the layout from squeezing the field below its text.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

AddPartyScreen *AddPartyScreen::fromRouteArguments(const QVariantMap &arguments,
                                                   PurchaseSalesController &shop)
{
    // A missing "type" means customer; when editing, the constructor replaces this with the stored
    // party's type.
    const QString type = arguments.value(QStringLiteral("type"), kCustomer).toString();
    std::optional<Party> party;
    if (arguments.contains(QStringLiteral("partyId"))) {
        const qint64 id = arguments.value(QStringLiteral("partyId")).toLongLong();
        // Customers are searched before suppliers and every match is assigned, so a later match
        // overwrites an earlier one; no match leaves party empty and the form opens as new with
        // the route's type.
        for (const auto *list : {&shop.customers(), &shop.suppliers()})
            for (const Party &candidate : *list)
                if (candidate.id == id)
                    party = candidate;
    }
    return new AddPartyScreen(shop, type, party);
}

// When editing, m_type takes the stored party's type; this relies on m_party being initialised
// first, which holds because it is declared before m_type.
AddPartyScreen::AddPartyScreen(PurchaseSalesController &shop, const QString &type, std::optional<Party> party,
                               QWidget *parent)
    : QWidget(parent), m_controller(&shop), m_party(std::move(party)), m_type(m_party ? m_party->type : type)
{
    setObjectName(QStringLiteral("AddPartyScreen"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The title bar reads title() at once, so m_party and m_type must already be set; restyle
    // later refreshes the title.
    buildTitleBar(outer);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(6);

    buildTypeBox(column);
    buildFields(column);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    if (m_party)
        fillFromParty();
    // restyle runs last because it touches every widget built above, including the preview and
    // whichever type widgets buildTypeBox made.
    restyle();
}

void AddPartyScreen::buildTitleBar(QVBoxLayout *outer)
{
    m_titleBar = new TitleBar(title());
    m_save = m_titleBar->addSaveAction(QStringLiteral("Save"));
    connect(m_save, &QPushButton::clicked, this, &AddPartyScreen::save);
    outer->addWidget(m_titleBar);
}

// A new party chooses customer or supplier; an edited one only shows its type.
void AddPartyScreen::buildTypeBox(QVBoxLayout *column)
{
    m_typeBox = new QFrame;
    m_typeBox->setObjectName(QStringLiteral("typeBox"));
    auto *typeRow = new QHBoxLayout(m_typeBox);
    typeRow->setContentsMargins(10, 10, 10, 10);
    typeRow->setSpacing(10);
    // Only one pair is built: choice buttons for a new party, or icon and label when editing; the
    // other pair stays null, and restyle tells the two cases apart by m_typeLabel.
    if (!isEditing()) {
        for (const QString &choice : {kCustomer, kSupplier}) {
            auto *button = new QPushButton(choice == kCustomer ? QStringLiteral("Customer")
                                                               : QStringLiteral("Supplier"));
            button->setObjectName(choice + QStringLiteral("Choice"));
            button->setCursor(Qt::PointingHandCursor);
            button->setIconSize(QSize(20, 20));
            // choice is captured by value, so each button calls setType with its own type string.
            connect(button, &QPushButton::clicked, this, [this, choice] { setType(choice); });
            typeRow->addWidget(button, 1);
            (choice == kCustomer ? m_customerChoice : m_supplierChoice) = button;
        }
    } else {
        m_typeIcon = new QLabel;
        typeRow->addWidget(m_typeIcon);
        m_typeLabel = new QLabel;
        setTextFont(m_typeLabel, 16, QFont::Bold);
        m_typeLabel->setObjectName(QStringLiteral("typeLabel"));
        typeRow->addWidget(m_typeLabel, 1);
    }
    column->addWidget(m_typeBox);
    column->addSpacing(6);
}

// A labelled line field with its error line below.
QLineEdit *AddPartyScreen::makeField(QVBoxLayout *column, const QString &name, const QString &label,
                                     const QString &hint)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    // The error label is registered under the field before it is placed, so validate and errorOf
    // find it by the field pointer.
    m_errors.insert(field, fieldError());
    column->addWidget(fieldLabel(label));
    column->addWidget(field);
    column->addWidget(m_errors.value(field));
    return field;
}

// Name, phone, email, address and the image address with its preview.
void AddPartyScreen::buildFields(QVBoxLayout *column)
{
    m_name =
        makeField(column, QStringLiteral("nameField"), QStringLiteral("Name"), QStringLiteral("Enter name"));
    m_phone = makeField(column, QStringLiteral("phoneField"), QStringLiteral("Phone Number"),
                        QStringLiteral("Enter phone number"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_email = makeField(column, QStringLiteral("emailField"), QStringLiteral("Email"),
                        QStringLiteral("Enter email"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // The address is a multi-line AddressEdit rather than a line field, so it is laid out by hand
    // here in the same label, field, error order as makeField.
    column->addWidget(fieldLabel(QStringLiteral("Address")));
    m_address = new AddressEdit;
    m_address->setObjectName(QStringLiteral("addressField"));
    m_address->setPlaceholderText(QStringLiteral("Enter address"));
    column->addWidget(m_address);
    m_errors.insert(m_address, fieldError());
    column->addWidget(m_errors.value(m_address));
    column->addSpacing(6);
    m_image = makeField(column, QStringLiteral("imageField"), QStringLiteral("Image URL (Optional)"),
                        QStringLiteral("https://example.com/photo.jpg"));
    m_image->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    // The preview starts in the current type's colour; restyle moves its accent when the type
    // changes.
    m_preview = new ImagePreview(m_image, typeColour(m_type));
    column->addWidget(m_preview);
}

void AddPartyScreen::fillFromParty()
{
    m_name->setText(m_party->name);
    // Absent optional values are shown as empty text.
    m_phone->setText(m_party->phoneNumber.value_or(QString()));
    m_email->setText(m_party->email.value_or(QString()));
    m_address->setPlainText(m_party->address.value_or(QString()));
    m_image->setText(m_party->imageUrl.value_or(QString()));
    m_preview->follow();
}

QString AddPartyScreen::title() const
{
    return (isEditing() ? QStringLiteral("Edit ") : QStringLiteral("New ")) +
           (m_type == kCustomer ? QStringLiteral("Customer") : QStringLiteral("Supplier"));
}

void AddPartyScreen::setType(const QString &type)
{
    // Editing locks the type, and choosing the type already shown does nothing, so restyle runs
    // only on a real change.
    if (isEditing() || type == m_type)
        return;
    m_type = type;
    restyle();
}

QPushButton *AddPartyScreen::typeButton(const QString &type) const
{
    // Returns null while editing, since no choice buttons exist then.
    return type == kCustomer ? m_customerChoice : m_supplierChoice;
}

QString AddPartyScreen::errorOf(const QWidget *field) const
{
    const QLabel *error = m_errors.value(field);
    // Empty when the widget has no registered error label or its label is hidden.
    return error && !error->isHidden() ? error->text() : QString();
}

void AddPartyScreen::restyle()
{
    const QColor colour = typeColour(m_type);
    m_titleBar->setTitle(title());
    // One tone, derived from the type colour, is shared by the save button, the type box and all
    // five fields.
    const QString tone = StyleLook::toneOf(colour);
    StyleLook::set(m_save, "look", QStringLiteral("formButton"));
    StyleLook::set(m_save, "tone", tone);
    StyleLook::set(m_typeBox, "look", QStringLiteral("tintedBox"));
    StyleLook::set(m_typeBox, "tone", tone);
    for (QWidget *field :
         {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_phone), static_cast<QWidget *>(m_email),
          static_cast<QWidget *>(m_address), static_cast<QWidget *>(m_image)}) {
        StyleLook::set(field, "look", QStringLiteral("formField"));
        StyleLook::set(field, "tone", tone);
    }
    m_preview->setAccent(colour);
    // Editing path: show the fixed type as icon and text, then stop, because the choice buttons
    // are null.
    if (m_typeLabel) {
        m_typeIcon->setPixmap(BookTheme::pixmap(
            m_type == kCustomer ? BookTheme::Icon::Person : BookTheme::Icon::Supplier, colour, 22));
        m_typeLabel->setText(m_type == kCustomer ? QStringLiteral("Customer") : QStringLiteral("Supplier"));
        StyleLook::set(m_typeLabel, "ink", tone);
        return;
    }
    // New-party path: the chosen button gets a white icon and the formButton look, while the other
    // keeps its own colour and the typeChoice look; each button's tone comes from its own mark,
    // not from the current type.
    for (QPushButton *button : {m_customerChoice, m_supplierChoice}) {
        const bool customer = button == m_customerChoice;
        const bool chosen = (customer ? kCustomer : kSupplier) == m_type;
        // The customer choice is marked in blue, the supplier choice in orange.
        const QColor mark = customer ? BookTheme::saleBlue() : BookTheme::orange();
        button->setIcon(BookTheme::icon(customer ? BookTheme::Icon::Person : BookTheme::Icon::Supplier,
                                        chosen ? QColor(Qt::white) : mark, 20));
        StyleLook::set(button, "look", chosen ? QStringLiteral("formButton") : QStringLiteral("typeChoice"));
        StyleLook::set(button, "tone", StyleLook::toneOf(mark));
    }
}

bool AddPartyScreen::validate()
{
    bool valid = true;
    // Every check runs and updates its own label, so all errors show at once; valid turns false on
    // the first non-empty message and stays false.
    const auto check = [&](QWidget *field, const QString &message) {
        showFieldError(m_errors.value(field), message);
        valid = valid && message.isEmpty();
    };
    using namespace TradeFieldChecks;
    check(m_name, partyName(m_name->text()));
    check(m_phone, length(QStringLiteral("Phone number"), m_phone->text(), maxPhoneLength));
    check(m_email, email(m_email->text()));
    check(m_address, length(QStringLiteral("Address"), m_address->toPlainText(), maxAddressLength));
    check(m_image, length(QStringLiteral("Image URL"), m_image->text(), maxImageUrlLength));
    return valid;
}

void AddPartyScreen::save()
{
    // m_saved blocks a second save while one is in progress; a failed validation leaves it false.
    if (m_saved || !validate())
        return;
    m_saved = true;
    PartyFields fields;
    fields.name = m_name->text();
    fields.type = m_type;
    fields.phoneNumber = noneWhenEmpty(m_phone->text());
    fields.email = noneWhenEmpty(m_email->text());
    fields.address = noneWhenEmpty(m_address->toPlainText());
    fields.imageUrl = noneWhenEmpty(m_image->text());
    // A stored party is updated under its id; otherwise a new party is added.
    const std::optional<qint64> id = m_party ? std::optional<qint64>(m_party->id) : std::nullopt;
    // The form closes once the write is done: a refusal is told while it still holds what was typed.
    const bool saved = id ? m_controller->updateParty(*id, fields) : m_controller->addParty(fields);
    // Clearing the flag lets the user correct the form and save again.
    if (!saved) {
        m_saved = false;
        return;
    }
    // The screen is left only after the controller reports success.
    Ports::navigator().back();
}
