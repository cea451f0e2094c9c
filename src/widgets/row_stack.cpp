/*
 * Holds row heights in blocks, each with its heights, its unmeasured flags and their sums, beside
 * totals for the whole stack. Two caches, each block's first row and each block's top, are prefix
 * sums worked out lazily: edits only lower m_rowsFrom or m_topsFrom to the first block they move,
 * and lookups settle the caches from there before a binary search. A block grows by insertion
 * until it passes 1024 rows and is then cut into blocks of 512; removal drops the blocks it
 * empties. find() always settles the first rows, so code after it may read m_firstRows.
 */
#include "widgets/row_stack.h"

#include <algorithm>
#include <numeric>

void RowStack::reset(qsizetype count, int guess)
{
    m_blocks.clear();
    m_size = 0;
    m_height = 0;
    m_unmeasured = 0;
    // Clearing the blocks leaves both caches stale from block 0; insert() then starts a single
    // block and splits it.
    rowsMoved(0);
    insert(0, count, guess);
}

void RowStack::rowsMoved(std::size_t block)
{
    // A block's top sums the heights of every block before it, so rows moving also moves tops.
    m_rowsFrom = std::min(m_rowsFrom, block);
    m_topsFrom = std::min(m_topsFrom, block);
}

void RowStack::topsMoved(std::size_t block)
{
    m_topsFrom = std::min(m_topsFrom, block);
}

void RowStack::settleRows() const
{
    m_firstRows.resize(m_blocks.size());
    // Entries before m_rowsFrom stay; each later one adds the size of the block before, e.g. sizes
    // 512, 512, 3 give 0, 512, 1024.
    for (std::size_t b = m_rowsFrom; b < m_blocks.size(); ++b)
        m_firstRows[b] = b == 0 ? 0 : m_firstRows[b - 1] + m_blocks[b - 1].size();
    m_rowsFrom = m_blocks.size();
}

void RowStack::settleTops() const
{
    m_tops.resize(m_blocks.size());
    for (std::size_t b = m_topsFrom; b < m_blocks.size(); ++b)
        m_tops[b] = b == 0 ? 0 : m_tops[b - 1] + m_blocks[b - 1].height;
    m_topsFrom = m_blocks.size();
}

std::pair<std::size_t, qsizetype> RowStack::find(qsizetype row) const
{
    settleRows();
    const auto after = std::upper_bound(m_firstRows.begin(), m_firstRows.end(), row);
    // The last block starting at or before `row` holds it: with first rows 0, 512, 1024, row 700
    // gives block 1, place 188, and size() lands in the last block at its end.
    const std::size_t block = after == m_firstRows.begin() ? 0 : std::size_t(after - m_firstRows.begin()) - 1;
    return {block, row - m_firstRows[block]};
}

void RowStack::split(std::size_t block)
{
    // Only a block over 1024 rows is cut; 1100 rows become 512, 512 and 76, each piece's sums
    // counted again. Callers mark the moved rows themselves.
    if (m_blocks[block].size() <= 2 * kBlockRows)
        return;
    Block whole = std::move(m_blocks[block]);
    std::vector<Block> pieces;
    for (qsizetype from = 0; from < whole.size(); from += kBlockRows) {
        const qsizetype to = std::min(whole.size(), from + kBlockRows);
        Block piece;
        piece.heights.assign(whole.heights.begin() + from, whole.heights.begin() + to);
        piece.unmeasured.assign(whole.unmeasured.begin() + from, whole.unmeasured.begin() + to);
        piece.height = std::accumulate(piece.heights.begin(), piece.heights.end(), qint64(0));
        piece.unmeasuredCount = std::count(piece.unmeasured.begin(), piece.unmeasured.end(), std::uint8_t(1));
        pieces.push_back(std::move(piece));
    }
    m_blocks[block] = std::move(pieces.front());
    m_blocks.insert(m_blocks.begin() + qsizetype(block) + 1, std::make_move_iterator(pieces.begin() + 1),
                    std::make_move_iterator(pieces.end()));
}

void RowStack::insert(qsizetype at, qsizetype count, int guess)
{
    if (count <= 0)
        return;
    // An empty stack gets one empty block so find() has one to land in.
    if (m_blocks.empty())
        m_blocks.emplace_back();
    // An out-of-range `at` is clamped, so at == size() or beyond appends to the last block.
    const auto [block, place] = find(std::clamp<qsizetype>(at, 0, m_size));
    Block &target = m_blocks[block];
    target.heights.insert(target.heights.begin() + place, std::size_t(count), guess);
    target.unmeasured.insert(target.unmeasured.begin() + place, std::size_t(count), std::uint8_t(1));
    target.height += qint64(guess) * count;
    target.unmeasuredCount += count;
    m_size += count;
    m_height += qint64(guess) * count;
    m_unmeasured += count;
    split(block);
    // Rows of later blocks start further down, so both caches are stale from this block on.
    rowsMoved(block);
}

void RowStack::remove(qsizetype at, qsizetype count)
{
    // A count past the end is cut to the rows that are there.
    count = std::min(count, m_size - at);
    if (at < 0 || count <= 0)
        return;
    auto [block, place] = find(at);
    const std::size_t first = block;
    // Each pass takes what it can from one block, later blocks from their start: removing 600 rows
    // from row 400 with blocks of 512 takes 112 from block 0, then 488 from block 1.
    for (qsizetype left = count; left > 0; ++block, place = 0) {
        Block &target = m_blocks[block];
        const qsizetype to = std::min(target.size(), place + left);
        const qint64 height =
            std::accumulate(target.heights.begin() + place, target.heights.begin() + to, qint64(0));
        const qsizetype unmeasured =
            std::count(target.unmeasured.begin() + place, target.unmeasured.begin() + to, std::uint8_t(1));
        target.heights.erase(target.heights.begin() + place, target.heights.begin() + to);
        target.unmeasured.erase(target.unmeasured.begin() + place, target.unmeasured.begin() + to);
        target.height -= height;
        target.unmeasuredCount -= unmeasured;
        m_height -= height;
        m_unmeasured -= unmeasured;
        left -= to - place;
    }
    m_size -= count;
    // Blocks left empty go; a list never keeps one.
    m_blocks.erase(std::remove_if(m_blocks.begin() + qsizetype(first), m_blocks.begin() + qsizetype(block),
                                  [](const Block &b) { return b.heights.empty(); }),
                   m_blocks.begin() + qsizetype(block));
    rowsMoved(first);
}

int RowStack::heightOf(qsizetype row) const
{
    const auto [block, place] = find(row);
    return m_blocks[block].heights[std::size_t(place)];
}

bool RowStack::isMeasured(qsizetype row) const
{
    const auto [block, place] = find(row);
    return !m_blocks[block].unmeasured[std::size_t(place)];
}

bool RowStack::setHeight(qsizetype row, int height)
{
    const auto [block, place] = find(row);
    Block &target = m_blocks[block];
    // The flag clears even when the height is unchanged, so a row marked again counts as measured.
    if (target.unmeasured[std::size_t(place)]) {
        target.unmeasured[std::size_t(place)] = 0;
        --target.unmeasuredCount;
        --m_unmeasured;
    }
    int &held = target.heights[std::size_t(place)];
    if (held == height)
        return false;
    target.height += height - held;
    m_height += height - held;
    held = height;
    // Only later blocks' tops move; rows within this block get their tops by summing on demand.
    topsMoved(block + 1);
    return true;
}

void RowStack::markUnmeasured(qsizetype from, qsizetype to)
{
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, m_size);
    if (from >= to)
        return;
    auto [block, place] = find(from);
    for (qsizetype row = from; row < to; ++block, place = 0) {
        Block &target = m_blocks[block];
        const qsizetype end = std::min(target.size(), place + (to - row));
        for (qsizetype i = place; i < end; ++i) {
            // Only rows not yet flagged count, so marking a row twice keeps the counts right;
            // heights stay, and no cache moves.
            if (!target.unmeasured[std::size_t(i)]) {
                target.unmeasured[std::size_t(i)] = 1;
                ++target.unmeasuredCount;
                ++m_unmeasured;
            }
        }
        row += end - place;
    }
}

qsizetype RowStack::firstUnmeasured(qsizetype from) const
{
    if (m_unmeasured == 0 || from >= m_size)
        return m_size;
    auto [block, place] = find(std::max<qsizetype>(from, 0));
    for (; block < m_blocks.size(); ++block, place = 0) {
        const Block &target = m_blocks[block];
        // Blocks with no unmeasured row are skipped by their count, so the scan reads only one
        // block's flags.
        if (target.unmeasuredCount == 0)
            continue;
        const auto found =
            std::find(target.unmeasured.begin() + place, target.unmeasured.end(), std::uint8_t(1));
        if (found != target.unmeasured.end())
            return m_firstRows[block] + (found - target.unmeasured.begin());
    }
    return m_size;
}

qint64 RowStack::top(qsizetype row) const
{
    if (row >= m_size)
        return m_height;
    const auto [block, place] = find(std::max<qsizetype>(row, 0));
    settleTops();
    const auto &heights = m_blocks[block].heights;
    // The block's top plus the rows before `row` in it, at most 1023 heights.
    return m_tops[block] + std::accumulate(heights.begin(), heights.begin() + place, qint64(0));
}

qsizetype RowStack::rowAt(qint64 y) const
{
    if (y < 0 || y >= m_height)
        return -1;
    settleRows();
    settleTops();
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    // y >= 0 and the first top is 0, so upper_bound never returns the first entry and the block
    // index is valid.
    const std::size_t block = std::size_t(after - m_tops.begin()) - 1;
    qint64 bottom = m_tops[block];
    const auto &heights = m_blocks[block].heights;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        bottom += heights[i];
        if (y < bottom)
            return m_firstRows[block] + qsizetype(i);
    }
    return m_size - 1;
}
