#pragma once

#include "db/records.h"

#include <QtGlobal>

// One active person of the lending ledger with the sums of its active entries.
struct PersonWithBalance
{
    Person person;
    double totalReceived = 0.0;
    double totalGiven = 0.0;

    // Positive: the person owes the user; negative: the user owes the person.
    double balance() const { return totalGiven - totalReceived; }

    friend bool operator==(const PersonWithBalance &, const PersonWithBalance &) = default;
};

// The ledger's totals over all active persons.
struct LedgerSummary
{
    double totalToReceive = 0.0;
    double totalToGive = 0.0;
    qint64 totalPersons = 0;

    friend bool operator==(const LedgerSummary &, const LedgerSummary &) = default;
};
