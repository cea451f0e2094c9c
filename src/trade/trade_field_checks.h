#pragma once

#include <QString>
#include <optional>

struct PartyFields;
struct ProductFields;

// The checks of the party and product forms, one rule for the form (under each field, before it
// closes) and for the controller operation that stores what the form hands over, so that neither
// accepts what the other refuses. Each answers the message shown, empty when the value is accepted.
namespace TradeFieldChecks {

// Longest texts of columns whose table sets no length: room for any real value, and a bound on what
// a paste can put into the book.
inline constexpr int maxSkuLength = 100;
inline constexpr int maxUnitLength = 50;
inline constexpr int maxPhoneLength = 50;
inline constexpr int maxEmailLength = 100;
inline constexpr int maxAddressLength = 500;
inline constexpr int maxImageUrlLength = 2048;

// "Product name is required", "Product name can be at most 200 characters".
QString productName(const QString &name);
// "Name is required", "Name can be at most 200 characters".
QString partyName(const QString &name);
// "<label> can be at most <limit> characters".
QString length(const QString &label, const QString &text, int limit);
// "Invalid email" for a text without "@"; an empty one is accepted (no e-mail).
QString email(const QString &text);
// A price or a stock level: "Invalid" when not finite, the magnitude text beyond the books' bound,
// "Cannot be negative" below 0.
QString amount(double value);

// The first refusal over everything the form hands over, as the controller's notice says it:
// the field's message, after its label where the message does not name the field.
std::optional<QString> productProblem(const ProductFields &fields);
std::optional<QString> partyProblem(const PartyFields &fields);

} // namespace TradeFieldChecks
