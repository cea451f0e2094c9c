#include "db/app_database.h"
#include "db/companions.h"
#include "db/query_helpers.h"

#include <SQLiteCpp/Database.h>

// The logo and e-mail address of the default invoice settings row; a build may set its own.
#ifndef TOLVEN_DEFAULT_INVOICE_LOGO_URL
#define TOLVEN_DEFAULT_INVOICE_LOGO_URL "https://placehold.co/256x256.png?text=Tolven"
#endif
#ifndef TOLVEN_DEFAULT_INVOICE_EMAIL
#define TOLVEN_DEFAULT_INVOICE_EMAIL "info@example.com"
#endif

namespace {

// Inserts `values` stamped as created and updated now when the table has no row yet, otherwise
// writes their present columns and the updated time into the existing row. The read and the write
// share one transaction, so two writes can never both insert.
template <class C, class R>
void upsertSettingsRow(AppDatabase &database, const C &values, std::optional<R> (AppDatabase::*read)())
{
    database.transaction([&] {
        const std::optional<R> row = (database.*read)();
        const Timestamp now = Timestamp::now();
        if (!row)
            insertInto(database.connection(), values.copyWith(Value<Timestamp>(now), Value<Timestamp>(now)));
        else
            updateWhere(database.connection(), values.copyWith(std::nullopt, Value<Timestamp>(now)),
                        QStringLiteral(R"("id" = ?)"), row->id);
    });
}

} // namespace

std::optional<AppSetting> AppDatabase::getAppSettings()
{
    return selectRecord<AppSetting>(connection(), QStringLiteral(R"(SELECT * FROM "app_settings" LIMIT 1)"));
}

bool AppDatabase::getAutoOnlineBackup()
{
    const std::optional<AppSetting> row = getAppSettings();
    return row ? row->autoOnlineBackup : true;
}

bool AppDatabase::getAutoOfflineBackup()
{
    const std::optional<AppSetting> row = getAppSettings();
    return row ? row->autoOfflineBackup : false;
}

void AppDatabase::updateAppSettings(const AppSettingsCompanion &values)
{
    upsertSettingsRow(*this, values, &AppDatabase::getAppSettings);
}

void AppDatabase::setAutoOnlineBackup(bool enabled)
{
    updateAppSettings(AppSettingsCompanion{.autoOnlineBackup = enabled});
}

void AppDatabase::setAutoOfflineBackup(bool enabled)
{
    updateAppSettings(AppSettingsCompanion{.autoOfflineBackup = enabled});
}

std::optional<InvoiceSetting> AppDatabase::getInvoiceSettings()
{
    return selectRecord<InvoiceSetting>(connection(),
                                        QStringLiteral(R"(SELECT * FROM "invoice_settings" LIMIT 1)"));
}

void AppDatabase::updateInvoiceSettings(const InvoiceSettingsCompanion &values)
{
    upsertSettingsRow(*this, values, &AppDatabase::getInvoiceSettings);
}

void AppDatabase::createDefaultInvoiceSettingsIfNeeded()
{
    // A row already there needs no write lock: a book that cannot be written shows its settings.
    if (!inTransaction() && getInvoiceSettings())
        return;
    transaction([&] {
        if (getInvoiceSettings())
            return;
        const Timestamp now = Timestamp::now();
        insertInto(
            connection(),
            InvoiceSettingsCompanion{
                .companyName = QStringLiteral("Tolven App"),
                .companySubtitle = std::optional<QString>(QStringLiteral("Offline App")),
                .companyLogoUrl = std::optional<QString>(QStringLiteral(TOLVEN_DEFAULT_INVOICE_LOGO_URL)),
                .companyPhone = std::optional<QString>(QStringLiteral("01XX XXX XXXX")),
                .companyEmail = std::optional<QString>(QStringLiteral(TOLVEN_DEFAULT_INVOICE_EMAIL)),
                .companyAddress = std::optional<QString>(QStringLiteral("Dhaka, Bangladesh")),
                .authorizedPersonName = std::optional<QString>(QStringLiteral("Your Name")),
                .authorizedPersonDesignation = std::optional<QString>(QStringLiteral("Administrator")),
                .termsAndConditions = std::optional<QString>(
                    QStringLiteral("The product/service has been properly verified and accepted.\n"
                                   "No further complaints will be accepted.")),
                .currency = QStringLiteral("Tk"),
                .defaultVatRate = 0.0,
                .createdAt = now,
                .updatedAt = now,
            });
    });
}
