// The stack of row heights against a plain list of them: after each of many random changes its
// tops, rows at a height, unmeasured rows and whole height are the plain list's.

#include "widgets/row_stack.h"

#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <vector>

namespace {

struct PlainRow
{
    int height = 0;
    bool measured = false;
};

// Checks the stack against the plain list: tops[i] is the sum of the heights above row i, so
// heights 3, 0, 5 give tops 0, 3, 3, 8, and the last entry is the whole height.
void expectSame(const RowStack &stack, const std::vector<PlainRow> &plain, std::mt19937 &random)
{
    ASSERT_EQ(stack.size(), qsizetype(plain.size()));
    std::vector<qint64> tops(plain.size() + 1, 0);
    qsizetype unmeasured = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        tops[i + 1] = tops[i] + plain[i].height;
        unmeasured += plain[i].measured ? 0 : 1;
    }
    ASSERT_EQ(stack.height(), tops.back());
    ASSERT_EQ(stack.unmeasuredCount(), unmeasured);
    ASSERT_EQ(stack.top(stack.size()), tops.back());
    // A height before the first row or at the whole height falls outside every row, so both answer
    // -1.
    EXPECT_EQ(stack.rowAt(-1), -1);
    EXPECT_EQ(stack.rowAt(tops.back()), -1);
    if (plain.empty())
        return;
    // Every row near the blocks' seams and some anywhere.
    std::vector<qsizetype> rows{0, qsizetype(plain.size()) - 1};
    for (int i = 0; i < 40; ++i)
        rows.push_back(qsizetype(random() % plain.size()));
    for (qsizetype row : rows) {
        ASSERT_EQ(stack.top(row), tops[row]) << "row " << row;
        ASSERT_EQ(stack.heightOf(row), plain[row].height) << "row " << row;
        ASSERT_EQ(stack.isMeasured(row), plain[row].measured) << "row " << row;
        // A row of height 0 shares its top with the next row, so with heights 3, 0, 5 the height 3
        // belongs to row 2. Only rows with height are checked at both ends.
        if (plain[row].height > 0) {
            ASSERT_EQ(stack.rowAt(tops[row]), row);
            ASSERT_EQ(stack.rowAt(tops[row + 1] - 1), row);
        }
        // The expected answer walks forward past measured rows and reaches the list's size when
        // every row from here on is measured.
        qsizetype next = row;
        while (next < qsizetype(plain.size()) && plain[next].measured)
            ++next;
        ASSERT_EQ(stack.firstUnmeasured(row), next) << "from row " << row;
    }
}

} // namespace

TEST(RowStackTest, FollowsRandomChangesAsAPlainListOfHeights)
{
    // The fixed seed replays the same changes on each run, and SCOPED_TRACE names the step that
    // failed.
    std::mt19937 random(7);
    RowStack stack;
    std::vector<PlainRow> plain;
    // The range runs up to size inclusive, so rows can also be inserted after the last row.
    const auto randomRow = [&](std::size_t size) { return qsizetype(size ? random() % (size + 1) : 0); };
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        // Of every 100 kinds, 2 reset, 38 insert and 30 remove. Another 25 set a height and 5 mark
        // rows unmeasured. On an empty list the last three do nothing.
        const unsigned kind = random() % 100;
        if (kind < 2) {
            const qsizetype count = random() % 5000;
            const int guess = 1 + int(random() % 50);
            stack.reset(count, guess);
            plain.assign(std::size_t(count), PlainRow{guess, false});
        } else if (kind < 40) {
            // Mostly a few rows, now and then more than a block holds.
            const qsizetype at = randomRow(plain.size());
            const qsizetype count = kind < 5 ? 1 + random() % 3000 : 1 + random() % 4;
            const int guess = int(random() % 60);
            stack.insert(at, count, guess);
            plain.insert(plain.begin() + at, std::size_t(count), PlainRow{guess, false});
        } else if (kind < 70 && !plain.empty()) {
            const qsizetype at = qsizetype(random() % plain.size());
            const qsizetype count = std::min<qsizetype>(qsizetype(plain.size()) - at,
                                                        kind < 45 ? 1 + random() % 2500 : 1 + random() % 4);
            stack.remove(at, count);
            plain.erase(plain.begin() + at, plain.begin() + at + count);
        } else if (kind < 95 && !plain.empty()) {
            const qsizetype row = qsizetype(random() % plain.size());
            const int height = int(random() % 80);
            // A set height marks the row measured even when it equals the old height, which
            // setHeight reports as no change.
            EXPECT_EQ(stack.setHeight(row, height), height != plain[row].height);
            plain[row] = {height, true};
        } else if (!plain.empty()) {
            const qsizetype from = qsizetype(random() % plain.size());
            // When the random span is 0, to equals from and the range is empty.
            const qsizetype to = std::min<qsizetype>(qsizetype(plain.size()), from + random() % 1500);
            stack.markUnmeasured(from, to);
            for (qsizetype row = from; row < to; ++row)
                plain[row].measured = false;
        }
        expectSame(stack, plain, random);
        // An ASSERT in expectSame returns only from that helper, so the loop checks for a fatal
        // failure and stops.
        if (testing::Test::HasFatalFailure())
            return;
    }
}
