#pragma once

#include "db/records.h"

#include <QList>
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

    // The totals of `persons` as getLedgerSummary adds them up over the book: what the persons
    // listed owe the user, what the user owes them, and how many they are.
    static LedgerSummary of(const QList<PersonWithBalance> &persons)
    {
        LedgerSummary summary;
        for (const PersonWithBalance &p : persons) {
            const double b = p.balance();
            if (b > 0)
                summary.totalToReceive += b;
            else if (b < 0)
                summary.totalToGive += -b;
        }
        summary.totalPersons = persons.size();
        return summary;
    }

    friend bool operator==(const LedgerSummary &, const LedgerSummary &) = default;
};
