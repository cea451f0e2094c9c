#pragma once

#include "core/controller.h"
#include "invoice/invoice_text_field.h"

#include <QString>
#include <optional>

class AppDatabase;

// The state behind the invoice settings screen: one text field per editable column of the
// invoice-settings row, an observable copy of each that the sample invoice and the sample numbers
// read, and the loading and saving flags. Registered by the screen and bound to its page.
class InvoiceSettingsController : public Controller
{
    Q_OBJECT

public:
    explicit InvoiceSettingsController(QObject *parent = nullptr);

    void onInit() override;

    AppDatabase &database() const { return m_database; }
    bool isLoading() const { return m_isLoading; }
    bool isSaving() const { return m_isSaving; }
    // Whether the stored settings were read; Save is offered only then, so that an empty form can
    // never overwrite the row (and set the number counters back).
    bool isLoaded() const { return m_isLoaded; }
    bool canSave() const { return m_isLoaded && !m_isLoading && !m_isSaving; }

    // Never throws: a failure is printed, the fields keep what they held and Save stays off.
    void loadSettings();
    // Never throws: writes the row, closes the screen and shows "Invoice settings saved."; a
    // failure shows "Failed to save: " with the reason and leaves the form as it was. Refused before
    // anything is written: a text longer than its field takes, a VAT rate that is not a plain decimal
    // from 0 to 100, a next number that is not a whole number from 0 up (empty fields take 0 and 1).
    void saveSettings();

    QString getPreviewPurchaseInvoice() const;
    QString getPreviewSaleInvoice() const;
    QString getPreviewReturnInvoice() const;

    // The observable copies.
    const QString &companyName() const { return m_companyName; }
    const QString &companySubtitle() const { return m_companySubtitle; }
    const QString &companyLogoUrl() const { return m_companyLogoUrl; }
    const QString &companyPhone() const { return m_companyPhone; }
    const QString &companyEmail() const { return m_companyEmail; }
    const QString &companyAddress() const { return m_companyAddress; }
    const QString &signatureUrl() const { return m_signatureUrl; }
    const QString &authorizedPersonName() const { return m_authorizedPersonName; }
    const QString &authorizedPersonDesignation() const { return m_authorizedPersonDesignation; }
    const QString &termsAndConditions() const { return m_termsAndConditions; }
    const QString &currency() const { return m_currency; }
    double defaultVatRate() const { return m_defaultVatRate; }
    const QString &purchaseInvoicePrefix() const { return m_purchaseInvoicePrefix; }
    qint64 purchaseInvoiceNextNumber() const { return m_purchaseInvoiceNextNumber; }
    const QString &saleInvoicePrefix() const { return m_saleInvoicePrefix; }
    qint64 saleInvoiceNextNumber() const { return m_saleInvoiceNextNumber; }
    const QString &returnInvoicePrefix() const { return m_returnInvoicePrefix; }
    qint64 returnInvoiceNextNumber() const { return m_returnInvoiceNextNumber; }

    // The text fields.
    InvoiceTextField *companyNameController() const { return m_fields.companyName; }
    InvoiceTextField *companySubtitleController() const { return m_fields.companySubtitle; }
    InvoiceTextField *companyLogoUrlController() const { return m_fields.companyLogoUrl; }
    InvoiceTextField *companyPhoneController() const { return m_fields.companyPhone; }
    InvoiceTextField *companyEmailController() const { return m_fields.companyEmail; }
    InvoiceTextField *companyAddressController() const { return m_fields.companyAddress; }
    InvoiceTextField *signatureUrlController() const { return m_fields.signatureUrl; }
    InvoiceTextField *authorizedPersonNameController() const { return m_fields.authorizedPersonName; }
    InvoiceTextField *authorizedPersonDesignationController() const
    {
        return m_fields.authorizedPersonDesignation;
    }
    InvoiceTextField *termsAndConditionsController() const { return m_fields.termsAndConditions; }
    InvoiceTextField *currencyController() const { return m_fields.currency; }
    InvoiceTextField *defaultVatRateController() const { return m_fields.defaultVatRate; }
    InvoiceTextField *purchaseInvoicePrefixController() const { return m_fields.purchaseInvoicePrefix; }
    InvoiceTextField *purchaseInvoiceNextNumberController() const
    {
        return m_fields.purchaseInvoiceNextNumber;
    }
    InvoiceTextField *saleInvoicePrefixController() const { return m_fields.saleInvoicePrefix; }
    InvoiceTextField *saleInvoiceNextNumberController() const { return m_fields.saleInvoiceNextNumber; }
    InvoiceTextField *returnInvoicePrefixController() const { return m_fields.returnInvoicePrefix; }
    InvoiceTextField *returnInvoiceNextNumberController() const { return m_fields.returnInvoiceNextNumber; }

    // A decimal: optional sign, digits, optional fraction, blanks around ignored; no exponent,
    // "nan", "inf" or hex. A whole number: optional sign and digits within 64 bits.
    static std::optional<double> parseDecimal(const QString &text);
    static std::optional<qint64> parseWhole(const QString &text);
    // The document-number rule: prefix, then the counter padded with "0" to two characters.
    static QString documentNumber(const QString &prefix, qint64 counter);
    // 0 -> "0.0", 7.5 -> "7.5", 15 -> "15.0".
    static QString vatText(double rate);

signals:
    void isLoadingChanged();
    void isSavingChanged();
    // A copy that the sample invoice shows changed.
    void previewChanged();
    // A prefix or counter copy changed.
    void numberSamplesChanged();

private:
    void setupListeners();
    void setLoading(bool loading);
    void setSaving(bool saving);

    AppDatabase &m_database;
    bool m_isLoading = false;
    bool m_isSaving = false;
    bool m_isLoaded = false;

    QString m_companyName;
    QString m_companySubtitle;
    QString m_companyLogoUrl;
    QString m_companyPhone;
    QString m_companyEmail;
    QString m_companyAddress;
    QString m_signatureUrl;
    QString m_authorizedPersonName;
    QString m_authorizedPersonDesignation;
    QString m_termsAndConditions;
    QString m_currency = QStringLiteral("Tk");
    double m_defaultVatRate = 0.0;
    QString m_purchaseInvoicePrefix = QStringLiteral("P-");
    qint64 m_purchaseInvoiceNextNumber = 1;
    QString m_saleInvoicePrefix = QStringLiteral("S-");
    qint64 m_saleInvoiceNextNumber = 1;
    QString m_returnInvoicePrefix = QStringLiteral("R-");
    qint64 m_returnInvoiceNextNumber = 1;

    struct Fields
    {
        InvoiceTextField *companyName = nullptr;
        InvoiceTextField *companySubtitle = nullptr;
        InvoiceTextField *companyLogoUrl = nullptr;
        InvoiceTextField *companyPhone = nullptr;
        InvoiceTextField *companyEmail = nullptr;
        InvoiceTextField *companyAddress = nullptr;
        InvoiceTextField *signatureUrl = nullptr;
        InvoiceTextField *authorizedPersonName = nullptr;
        InvoiceTextField *authorizedPersonDesignation = nullptr;
        InvoiceTextField *termsAndConditions = nullptr;
        InvoiceTextField *currency = nullptr;
        InvoiceTextField *defaultVatRate = nullptr;
        InvoiceTextField *purchaseInvoicePrefix = nullptr;
        InvoiceTextField *purchaseInvoiceNextNumber = nullptr;
        InvoiceTextField *saleInvoicePrefix = nullptr;
        InvoiceTextField *saleInvoiceNextNumber = nullptr;
        InvoiceTextField *returnInvoicePrefix = nullptr;
        InvoiceTextField *returnInvoiceNextNumber = nullptr;
    } m_fields;
};
