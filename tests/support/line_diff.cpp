/*
 * Turns two differing texts into a GoogleTest failure that reads as a unified diff. editsBetween
 * drops the equal leading and trailing lines, matches the middle with a longest-common-subsequence
 * table (or marks it replaced whole when that table would be too large) and returns one edit per
 * line. sameLines groups the changes into hunks with context lines. The QString overload splits
 * into lines first, and the QByteArray one diffs as text only when both sides are UTF-8, otherwise
 * it shows the first differing byte in hex.
 */
#include "support/line_diff.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Lines shown around each change, and changed lines shown at most: past that the count says the rest.
constexpr qsizetype contextLines = 3;
// Checked before each changed line is printed, so sixty are shown and the sixty-first ends the
// message with the count of the rest.
constexpr qsizetype shownChanges = 60;
// Past this many cells the middle part is not matched line by line but shown as replaced whole.
constexpr qsizetype largestTable = 4'000'000;

// One line of the diff; for a line on one side only, the other position is where it would fall on
// that side.
struct Edit
{
    // ' ' in both, '-' only in the expected text, '+' only in the actual one.
    char kind;
    qsizetype actual;
    qsizetype expected;
};

// The edits that turn `expected` into `actual`, with as many kept lines as can be.
std::vector<Edit> editsBetween(const QStringList &actual, const QStringList &expected)
{
    qsizetype head = 0;
    while (head < actual.size() && head < expected.size() && actual.at(head) == expected.at(head))
        ++head;
    // The tail is bounded by what head left, so the two never count the same line: actual {x, x}
    // against expected {x} gives head 1 and tail 0.
    qsizetype tail = 0;
    while (tail < actual.size() - head && tail < expected.size() - head &&
           actual.at(actual.size() - 1 - tail) == expected.at(expected.size() - 1 - tail))
        ++tail;
    const qsizetype a = actual.size() - head - tail;
    const qsizetype e = expected.size() - head - tail;

    std::vector<Edit> edits;
    for (qsizetype i = 0; i < head; ++i)
        edits.push_back({' ', i, i});
    if (a * e <= largestTable) {
        // kept[i][j]: the most lines kept between the middles' ends from line i and line j on.
        std::vector<int> kept(size_t((a + 1) * (e + 1)), 0);
        const auto at = [&](qsizetype i, qsizetype j) -> int & { return kept[size_t(i * (e + 1) + j)]; };
        for (qsizetype i = a - 1; i >= 0; --i)
            for (qsizetype j = e - 1; j >= 0; --j)
                at(i, j) = actual.at(head + i) == expected.at(head + j)
                               ? at(i + 1, j + 1) + 1
                               : std::max(at(i + 1, j), at(i, j + 1));
        qsizetype i = 0;
        qsizetype j = 0;
        // Walks forward along the table: equal lines are kept, otherwise the expected line is
        // dropped when that keeps at least as many lines, so on a tie '-' comes before '+'. With
        // actual {b} and expected {a} both choices keep 0, giving '- a' then '+ b'.
        while (i < a || j < e) {
            if (i < a && j < e && actual.at(head + i) == expected.at(head + j)) {
                edits.push_back({' ', head + i++, head + j++});
            } else if (j < e && (i == a || at(i, j + 1) >= at(i + 1, j))) {
                edits.push_back({'-', head + i, head + j++});
            } else {
                edits.push_back({'+', head + i++, head + j});
            }
        }
    } else {
        for (qsizetype j = 0; j < e; ++j)
            edits.push_back({'-', head, head + j});
        for (qsizetype i = 0; i < a; ++i)
            edits.push_back({'+', head + i, head + e});
    }
    for (qsizetype k = 0; k < tail; ++k)
        edits.push_back({' ', head + a + k, head + e + k});
    return edits;
}

// A line as it reads, with what would break the diff's own lines escaped.
std::string shown(const QString &line)
{
    QString text;
    for (const QChar c : line) {
        if (c == QLatin1Char('\r'))
            text += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            text += QLatin1String("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return text.toStdString();
}

// Text when it has no NUL byte and survives a UTF-8 round trip unchanged; malformed sequences are
// replaced on decoding and so fail the comparison.
bool isText(const QByteArray &bytes)
{
    return !bytes.contains('\0') && QString::fromUtf8(bytes).toUtf8() == bytes;
}

std::string hexAround(const QByteArray &bytes, qsizetype from)
{
    return bytes.mid(from, 16).toHex(' ').toStdString();
}

} // namespace

::testing::AssertionResult sameLines(const char *actualExpression, const char *expectedExpression,
                                     const QStringList &actual, const QStringList &expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    const std::vector<Edit> edits = editsBetween(actual, expected);
    // Counts '-' and '+' edits, so one replaced line counts as two: a single changed line reports
    // "in 2 lines".
    const auto changed =
        std::count_if(edits.begin(), edits.end(), [](const Edit &e) { return e.kind != ' '; });

    std::ostringstream failure;
    failure << actualExpression << " (" << actual.size() << " lines) differs from " << expectedExpression
            << " (" << expected.size() << " lines) in " << changed << " lines:\n--- " << expectedExpression
            << "\n+++ " << actualExpression;
    const auto size = qsizetype(edits.size());
    qsizetype shownSoFar = 0;
    qsizetype k = 0;
    while (k < size) {
        if (edits[size_t(k)].kind == ' ') {
            ++k;
            continue;
        }
        // A hunk: the changes from here on whose kept lines between them are few, with the lines
        // around them.
        qsizetype end = k;
        // A change joins the hunk when at most 2*contextLines edits separate it from the last one
        // taken, so that their context would meet: changes at edits 10 and 16 share a hunk,
        // changes at 10 and 17 do not.
        for (qsizetype next = k; next < size; ++next) {
            if (edits[size_t(next)].kind == ' ')
                continue;
            if (next - end > 2 * contextLines)
                break;
            end = next;
        }
        // Because the next change lies more than six edits past end, the next hunk's start never
        // falls before this hunk's end.
        const qsizetype from = std::max<qsizetype>(0, k - contextLines);
        const qsizetype to = std::min(size, end + contextLines + 1);
        qsizetype expectedLines = 0;
        qsizetype actualLines = 0;
        for (qsizetype i = from; i < to; ++i) {
            expectedLines += edits[size_t(i)].kind != '+';
            actualLines += edits[size_t(i)].kind != '-';
        }
        failure << "\n@@ -" << edits[size_t(from)].expected + 1 << ',' << expectedLines << " +"
                << edits[size_t(from)].actual + 1 << ',' << actualLines << " @@";
        for (qsizetype i = from; i < to; ++i) {
            const Edit &edit = edits[size_t(i)];
            if (edit.kind != ' ' && shownSoFar++ == shownChanges) {
                failure << "\n... and " << changed - shownChanges << " more changed lines";
                return ::testing::AssertionFailure() << failure.str();
            }
            const QString &line = edit.kind == '+' ? actual.at(edit.actual) : expected.at(edit.expected);
            failure << '\n' << edit.kind << ' ' << shown(line);
        }
        k = to;
    }
    return ::testing::AssertionFailure() << failure.str();
}

::testing::AssertionResult sameLines(const char *actualExpression, const char *expectedExpression,
                                     const QString &actual, const QString &expected)
{
    // split keeps a trailing empty part, so a text ending in a newline has one more, empty, line
    // than the same text without it, and the diff shows that line.
    return sameLines(actualExpression, expectedExpression, actual.split(QLatin1Char('\n')),
                     expected.split(QLatin1Char('\n')));
}

::testing::AssertionResult sameLines(const char *actualExpression, const char *expectedExpression,
                                     const QByteArray &actual, const QByteArray &expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    if (isText(actual) && isText(expected))
        return sameLines(actualExpression, expectedExpression, QString::fromUtf8(actual),
                         QString::fromUtf8(expected));
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual.at(at) == expected.at(at))
        ++at;
    // Both dumps start 8 bytes before the difference (or at 0), at the same offset, so their bytes
    // line up column by column.
    const qsizetype from = std::max<qsizetype>(0, at - 8);
    return ::testing::AssertionFailure()
           << actualExpression << " (" << actual.size() << " bytes) differs from " << expectedExpression
           << " (" << expected.size() << " bytes) first at byte " << at << "; from byte " << from << ":\n  "
           << expectedExpression << ": " << hexAround(expected, from) << "\n  " << actualExpression << ": "
           << hexAround(actual, from);
}
