/*
 * Backs the invoice settings form with eighteen text fields, one per editable column, each sized
 * from the schema or from a fixed limit. onInit first connects each field's textChanged to a
 * lenient copy, where empty or unreadable input falls back to a default, and these copies feed the
 * sample invoice and the sample numbers. It then loads the stored row into the fields, which fills
 * the copies through those same listeners. saveSettings reads the fields again, this time
 * strictly: it trims them, checks lengths, web addresses, the VAT rate and the counters, writes
 * the row only if every check passes, and then navigates back.
 */
#include "invoice/invoice_settings_controller.h"

#include "core/app_snack_bar.h"
#include "core/ports.h"
#include "db/app_database.h"
#include "db/schema.h"

#include <QDebug>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>

namespace {

int limitOf(const char *column)
{
    // Reads the column's maxLength from the invoice_settings schema; the constructor uses it for
    // the columns that declare a length.
    return schemaTable(QStringLiteral("invoice_settings")).column(QString::fromLatin1(column)).maxLength;
}

// Longest texts of the columns whose table sets no length: room for any real value, and a bound on
// what a paste can put on every invoice. A prefix leaves room in a document number (50 characters)
// for the longest counter.
constexpr int kUrlLimit = 2048;
constexpr int kAddressLimit = 500;
constexpr int kTermsLimit = 2000;
constexpr int kCurrencyLimit = 10;
// 30 prefix characters plus the 15 digits of kMaxCounter make 45, which fits within the 50 of a
// document number.
constexpr int kPrefixLimit = 30;
constexpr double kMaxVatRate = 100.0;
constexpr qint64 kMaxCounter = 999'999'999'999'999;

// The VAT rate of the form: empty is 0; otherwise a plain decimal from 0 to 100.
double vatRateOf(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    const std::optional<double> rate = InvoiceSettingsController::parseDecimal(text);
    // parseDecimal already rejects exponents and non-numbers; this check adds the range, so "-1"
    // and "100.5" throw while " 7.5 " gives 7.5.
    if (!rate || *rate < 0.0 || *rate > kMaxVatRate)
        throw std::runtime_error("Default VAT (%) must be a number from 0 to 100.");
    return *rate;
}

// A next number of the form: empty is 1; otherwise a whole number from 0 up.
qint64 counterOf(const char *row, const QString &text)
{
    if (text.trimmed().isEmpty())
        return 1;
    const std::optional<qint64> counter = InvoiceSettingsController::parseWhole(text);
    // parseWhole accepts a sign, so "-3" gets this far and is refused here; a value above
    // kMaxCounter is refused with the limit printed in the message.
    if (!counter || *counter < 0 || *counter > kMaxCounter)
        throw std::runtime_error(QStringLiteral("%1 Next No. must be a whole number from 0 to %2.")
                                     .arg(QLatin1String(row))
                                     .arg(kMaxCounter)
                                     .toStdString());
    return *counter;
}

// A picture's address for the invoice: empty, or a web address (http or https, with a host). The
// invoice loads pictures only from the web, so a file path or a word would show a broken image.
std::optional<QString> pictureAddressOf(const char *label, const QString &text)
{
    // Blank text gives no address, so an emptied field is saved with no picture.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        throw std::runtime_error(
            QStringLiteral("%1 must be a web address starting with http:// or https://, such as "
                           "https://example.com/logo.png.")
                .arg(QLatin1String(label))
                .toStdString());
    // The trimmed text is stored, not the QUrl's normalised form.
    return trimmed;
}

// NULL for a text that is empty once trimmed.
std::optional<QString> optionalText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString orDefault(const QString &text, const QString &fallback)
{
    // Only a completely empty text falls back; saving passes trimmed text, but the live copies
    // pass the text as typed.
    return text.isEmpty() ? fallback : text;
}

} // namespace

InvoiceSettingsController::InvoiceSettingsController(QObject *parent)
    : Controller(parent), m_database(AppDatabase::instance())
{
    // Each field is created with this controller as its parent; the numeric fields get a limit of
    // 0, which saveSettings skips in its length check.
    const auto make = [this](int limit) { return new InvoiceTextField(limit, this); };
    m_fields.companyName = make(limitOf("company_name"));
    m_fields.companySubtitle = make(limitOf("company_subtitle"));
    m_fields.companyLogoUrl = make(kUrlLimit);
    m_fields.companyPhone = make(limitOf("company_phone"));
    m_fields.companyEmail = make(limitOf("company_email"));
    m_fields.companyAddress = make(kAddressLimit);
    m_fields.signatureUrl = make(kUrlLimit);
    m_fields.authorizedPersonName = make(limitOf("authorized_person_name"));
    m_fields.authorizedPersonDesignation = make(limitOf("authorized_person_designation"));
    m_fields.termsAndConditions = make(kTermsLimit);
    m_fields.currency = make(kCurrencyLimit);
    m_fields.defaultVatRate = make(0);
    m_fields.purchaseInvoicePrefix = make(kPrefixLimit);
    m_fields.purchaseInvoiceNextNumber = make(0);
    m_fields.saleInvoicePrefix = make(kPrefixLimit);
    m_fields.saleInvoiceNextNumber = make(0);
    m_fields.returnInvoicePrefix = make(kPrefixLimit);
    m_fields.returnInvoiceNextNumber = make(0);
}

void InvoiceSettingsController::onInit()
{
    // The listeners go first, so that the filling by the load updates the copies too.
    setupListeners();
    loadSettings();
}

void InvoiceSettingsController::setupListeners()
{
    // The listener captures a pointer to the member copy, and with this as the connection context
    // it goes away with the controller.
    const auto copy = [this](InvoiceTextField *field, QString *target) {
        connect(field, &InvoiceTextField::textChanged, this, [this, target](const QString &text) {
            *target = text;
            emit previewChanged();
        });
    };
    copy(m_fields.companyName, &m_companyName);
    copy(m_fields.companySubtitle, &m_companySubtitle);
    copy(m_fields.companyLogoUrl, &m_companyLogoUrl);
    copy(m_fields.companyPhone, &m_companyPhone);
    copy(m_fields.companyEmail, &m_companyEmail);
    copy(m_fields.companyAddress, &m_companyAddress);
    copy(m_fields.signatureUrl, &m_signatureUrl);
    copy(m_fields.authorizedPersonName, &m_authorizedPersonName);
    copy(m_fields.authorizedPersonDesignation, &m_authorizedPersonDesignation);
    copy(m_fields.termsAndConditions, &m_termsAndConditions);
    connect(m_fields.currency, &InvoiceTextField::textChanged, this, [this](const QString &text) {
        // An emptied currency field shows "Tk" in the preview, the same default that saving
        // stores.
        m_currency = orDefault(text, QStringLiteral("Tk"));
        emit previewChanged();
    });
    // A rate that does not parse shows as 0 in the preview instead of blocking it; only saving
    // rejects it.
    connect(m_fields.defaultVatRate, &InvoiceTextField::textChanged, this, [this](const QString &text) {
        m_defaultVatRate = parseDecimal(text).value_or(0.0);
        emit previewChanged();
    });
    const auto prefix = [this](InvoiceTextField *field, QString *target, const QString &fallback) {
        connect(field, &InvoiceTextField::textChanged, this, [this, target, fallback](const QString &text) {
            *target = orDefault(text, fallback);
            // Prefix and counter edits emit numberSamplesChanged, not previewChanged.
            emit numberSamplesChanged();
        });
    };
    // A counter that does not parse shows as 1, the same value an empty field saves.
    const auto counter = [this](InvoiceTextField *field, qint64 *target) {
        connect(field, &InvoiceTextField::textChanged, this, [this, target](const QString &text) {
            *target = parseWhole(text).value_or(1);
            emit numberSamplesChanged();
        });
    };
    prefix(m_fields.purchaseInvoicePrefix, &m_purchaseInvoicePrefix, QStringLiteral("P-"));
    counter(m_fields.purchaseInvoiceNextNumber, &m_purchaseInvoiceNextNumber);
    prefix(m_fields.saleInvoicePrefix, &m_saleInvoicePrefix, QStringLiteral("S-"));
    counter(m_fields.saleInvoiceNextNumber, &m_saleInvoiceNextNumber);
    prefix(m_fields.returnInvoicePrefix, &m_returnInvoicePrefix, QStringLiteral("R-"));
    counter(m_fields.returnInvoiceNextNumber, &m_returnInvoiceNextNumber);
}

void InvoiceSettingsController::setLoading(bool loading)
{
    // Emits only on a real change, so bindings are not woken by repeated calls.
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void InvoiceSettingsController::setSaving(bool saving)
{
    if (m_isSaving == saving)
        return;
    m_isSaving = saving;
    emit isSavingChanged();
}

void InvoiceSettingsController::loadSettings()
{
    setLoading(true);
    try {
        m_database.createDefaultInvoiceSettingsIfNeeded();
        const std::optional<InvoiceSetting> row = m_database.getInvoiceSettings();
        // Without a row the fields keep their text and m_isLoaded stays false, which keeps canSave
        // false.
        if (row) {
            m_fields.companyName->setText(row->companyName);
            m_fields.companySubtitle->setText(row->companySubtitle.value_or(QString()));
            m_fields.companyLogoUrl->setText(row->companyLogoUrl.value_or(QString()));
            m_fields.companyPhone->setText(row->companyPhone.value_or(QString()));
            m_fields.companyEmail->setText(row->companyEmail.value_or(QString()));
            m_fields.companyAddress->setText(row->companyAddress.value_or(QString()));
            m_fields.signatureUrl->setText(row->signatureUrl.value_or(QString()));
            m_fields.authorizedPersonName->setText(row->authorizedPersonName.value_or(QString()));
            m_fields.authorizedPersonDesignation->setText(
                row->authorizedPersonDesignation.value_or(QString()));
            m_fields.termsAndConditions->setText(row->termsAndConditions.value_or(QString()));
            m_fields.currency->setText(row->currency);
            m_fields.defaultVatRate->setText(vatText(row->defaultVatRate));
            m_fields.purchaseInvoicePrefix->setText(row->purchaseInvoicePrefix);
            m_fields.purchaseInvoiceNextNumber->setText(QString::number(row->purchaseInvoiceNextNumber));
            m_fields.saleInvoicePrefix->setText(row->saleInvoicePrefix);
            m_fields.saleInvoiceNextNumber->setText(QString::number(row->saleInvoiceNextNumber));
            m_fields.returnInvoicePrefix->setText(row->returnInvoicePrefix);
            m_fields.returnInvoiceNextNumber->setText(QString::number(row->returnInvoiceNextNumber));
            // Set only after every field is filled, so an exception above leaves it false.
            m_isLoaded = true;
        }
    } catch (const std::exception &e) {
        // A load failure is only logged; no snack bar is shown.
        qWarning().noquote() << QStringLiteral("Error loading settings: ") + QString::fromUtf8(e.what());
    }
    // Reached on success and on failure alike, since the catch swallows the exception.
    setLoading(false);
}

void InvoiceSettingsController::saveSettings()
{
    // canSave refuses a second save while one is running, and any save before the row has been
    // loaded.
    if (!canSave())
        return;
    setSaving(true);
    try {
        struct Limited
        {
            const char *label;
            InvoiceTextField *field;
        };
        const Limited limited[] = {
            {"Company Logo URL", m_fields.companyLogoUrl},
            {"Company Name", m_fields.companyName},
            {"Subtitle", m_fields.companySubtitle},
            {"Phone Number", m_fields.companyPhone},
            {"Email", m_fields.companyEmail},
            {"Address", m_fields.companyAddress},
            {"Signature URL", m_fields.signatureUrl},
            {"Name", m_fields.authorizedPersonName},
            {"Designation", m_fields.authorizedPersonDesignation},
            {"Terms and Conditions", m_fields.termsAndConditions},
            {"Currency Symbol", m_fields.currency},
            {"Prefix", m_fields.purchaseInvoicePrefix},
            {"Prefix", m_fields.saleInvoicePrefix},
            {"Prefix", m_fields.returnInvoicePrefix},
        };
        for (const Limited &l : limited) {
            const int limit = l.field->maxLength();
            // Lengths are checked on trimmed text, as it will be stored; the first field over its
            // limit, in this order, names the error, and a limit of 0 means no check.
            if (limit > 0 && l.field->text().trimmed().size() > limit)
                throw std::runtime_error(QStringLiteral("%1 must be at most %2 characters.")
                                             .arg(QString::fromLatin1(l.label))
                                             .arg(limit)
                                             .toStdString());
        }
        const auto text = [](InvoiceTextField *field) { return field->text().trimmed(); };
        // Designated initialisers run in order, so the first address, VAT rate or counter that
        // fails throws before updateInvoiceSettings, and nothing is written.
        const InvoiceSettingsCompanion values{
            .companyName = text(m_fields.companyName),
            .companySubtitle = optionalText(m_fields.companySubtitle->text()),
            .companyLogoUrl = pictureAddressOf("Company Logo URL", m_fields.companyLogoUrl->text()),
            .companyPhone = optionalText(m_fields.companyPhone->text()),
            .companyEmail = optionalText(m_fields.companyEmail->text()),
            .companyAddress = optionalText(m_fields.companyAddress->text()),
            .signatureUrl = pictureAddressOf("Signature URL", m_fields.signatureUrl->text()),
            .authorizedPersonName = optionalText(m_fields.authorizedPersonName->text()),
            .authorizedPersonDesignation = optionalText(m_fields.authorizedPersonDesignation->text()),
            .termsAndConditions = optionalText(m_fields.termsAndConditions->text()),
            .currency = orDefault(text(m_fields.currency), QStringLiteral("Tk")),
            .defaultVatRate = vatRateOf(m_fields.defaultVatRate->text()),
            .purchaseInvoicePrefix = orDefault(text(m_fields.purchaseInvoicePrefix), QStringLiteral("P-")),
            .purchaseInvoiceNextNumber =
                counterOf("Purchase Invoice", m_fields.purchaseInvoiceNextNumber->text()),
            .saleInvoicePrefix = orDefault(text(m_fields.saleInvoicePrefix), QStringLiteral("S-")),
            .saleInvoiceNextNumber = counterOf("Sale Invoice", m_fields.saleInvoiceNextNumber->text()),
            .returnInvoicePrefix = orDefault(text(m_fields.returnInvoicePrefix), QStringLiteral("R-")),
            .returnInvoiceNextNumber = counterOf("Return Invoice", m_fields.returnInvoiceNextNumber->text()),
        };
        // Reached only when every value above has parsed; a failure of the update itself is caught
        // below like the failed checks.
        m_database.updateInvoiceSettings(values);
        // Closing the page releases this controller, so nothing of it is touched afterwards unless
        // it is still there.
        QPointer<InvoiceSettingsController> self(this);
        Ports::navigator().back();
        AppSnackBar::success(QStringLiteral("Invoice settings saved."));
        if (self)
            self->setSaving(false);
        // Returning here skips the setSaving below, which could otherwise touch a deleted
        // controller.
        return;
    } catch (const std::exception &e) {
        // Check messages and database messages alike are shown to the user and logged.
        const QString error = QString::fromUtf8(e.what());
        AppSnackBar::error(QStringLiteral("Failed to save: ") + error);
        qWarning().noquote() << QStringLiteral("Error saving settings: ") + error;
    }
    // Only the failure path reaches this, and the form stays filled so the user can correct it.
    setSaving(false);
}

QString InvoiceSettingsController::documentNumber(const QString &prefix, qint64 counter)
{
    // rightJustified pads but never cuts: ("S-", 7) gives "S-07", ("S-", 0) gives "S-00" and
    // ("S-", 123) gives "S-123".
    return prefix + QString::number(counter).rightJustified(2, QLatin1Char('0'));
}

QString InvoiceSettingsController::getPreviewPurchaseInvoice() const
{
    return documentNumber(m_purchaseInvoicePrefix, m_purchaseInvoiceNextNumber);
}

QString InvoiceSettingsController::getPreviewSaleInvoice() const
{
    return documentNumber(m_saleInvoicePrefix, m_saleInvoiceNextNumber);
}

QString InvoiceSettingsController::getPreviewReturnInvoice() const
{
    return documentNumber(m_returnInvoicePrefix, m_returnInvoiceNextNumber);
}

std::optional<double> InvoiceSettingsController::parseDecimal(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
    const QString trimmed = text.trimmed();
    if (!plain.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // The finiteness check is a second guard, so no non-finite value leaves this function.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> InvoiceSettingsController::parseWhole(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral(R"(^[+-]?\d+$)"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    // toLongLong reports failure past the 64-bit range, so "99999999999999999999" gives no value
    // rather than a wrapped one.
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString InvoiceSettingsController::vatText(double rate)
{
    // Fifteen significant digits drop binary noise, so 0.1 prints as "0.1"; whole numbers then get
    // ".0", but text already in exponent form does not.
    QString text = QString::number(rate, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
