#pragma once

// Write validation: every insert, partial update and whole-row write is checked against the column
// rules of its table before any SQL is built. It refuses a required column missing on insert, a null in
// a column that cannot hold null, and a text longer than its column allows (counted in UTF-16 units).

#include "db/companions.h"
#include "db/records.h"

#include <QString>
#include <exception>
#include <vector>

struct VerificationFailure
{
    QString field; // field name, e.g. "createdAt"
    QString text;  // e.g. "Must at most be 100 characters long."

    friend bool operator==(const VerificationFailure &, const VerificationFailure &) = default;
};

// Failures in column order, at most one per column; empty when the write may proceed.
using VerificationResult = std::vector<VerificationFailure>;

// A refused write. what() is the text callers show: "InvalidDataException: Sorry, <values> cannot be
// used for that because: \n• name: Must at most be 100 characters long.\n".
class InvalidDataException : public std::exception
{
public:
    explicit InvalidDataException(QString message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_text.constData(); }

private:
    QString m_message;
    QByteArray m_text;
};

template <class R>
concept RowRecord = requires
{
    R::tableName;
};

// A value set: its present columns (a present null counts as present); with isInserting, also the
// required columns for absence.
template <ValueSet C> VerificationResult validateIntegrity(const C &values, bool isInserting = false);

// A row record: every field that is not null, as a whole-row write does (with isInserting true).
template <RowRecord R> VerificationResult validateIntegrity(const R &record, bool isInserting = false);

// A column map of the table of value set C (e.g. one built from a backup row): the same tests, where a
// NULL in a column that cannot hold null is refused. Columns of other tables are disregarded.
template <ValueSet C>
VerificationResult validateIntegrity(const ColumnMap &columns, bool isInserting = false);

// Throws InvalidDataException with the full message when validateIntegrity reports failures.
template <ValueSet C> void ensureValid(const C &values, bool isInserting);
template <RowRecord R> void ensureValid(const R &record, bool isInserting);
