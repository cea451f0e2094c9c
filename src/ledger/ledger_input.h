#pragma once

#include <QString>
#include <optional>

// Checks of what the user types into the ledger's forms, done before anything is written, so that
// a refused input stays in the form.
class LedgerInput
{
public:
    // The persons table refuses longer names.
    static constexpr int maxPersonNameLength = 200;

    // A finite amount greater than 0 written as a plain decimal ("12", "12.5", ".5"); signs,
    // exponents, hex, "nan" and "inf" are refused. Surrounding spaces are ignored.
    static std::optional<double> parsePositiveAmount(const QString &text);

    // The stored amount as the entry form shows it for editing: shortest plain decimal that reads
    // back as the same number, a whole amount with one decimal place ("500.0").
    static QString amountText(double amount);

    // The phone number as the chat address wants it: only digits and "+", with the country code.
    static QString chatNumber(const QString &phone);
};
