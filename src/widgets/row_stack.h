#pragma once

#include <QtGlobal>
#include <cstdint>
#include <vector>

// The heights of a list's rows stacked one under another, held in blocks of a few hundred rows with
// each block's sum, so that a row's top, the row at a height and the whole height follow rows put
// in, taken out or measured again in time proportional to the rows changed (and the number of
// blocks), never to the rows of the whole list.
//
// A row comes in unmeasured, standing at a height guessed for it, until the list measures it
// (setHeight()); markUnmeasured() asks for rows to be measured again while they keep their height.
class RowStack
{
public:
    qsizetype size() const { return m_size; }
    // The height of every row together.
    qint64 height() const { return m_height; }
    qsizetype unmeasuredCount() const { return m_unmeasured; }

    // `count` unmeasured rows of `guess` height in place of every row.
    void reset(qsizetype count, int guess);
    // `count` unmeasured rows of `guess` height put in at `at`: the row at `at` and after it move down.
    void insert(qsizetype at, qsizetype count, int guess);
    // Rows [at, at + count) taken out.
    void remove(qsizetype at, qsizetype count);

    int heightOf(qsizetype row) const;
    bool isMeasured(qsizetype row) const;
    // The row's height as measured; it tells whether the height changed.
    bool setHeight(qsizetype row, int height);
    // Rows [from, to) are to be measured again; they keep their height until they are.
    void markUnmeasured(qsizetype from, qsizetype to);
    // The first unmeasured row at `from` or after it, or size().
    qsizetype firstUnmeasured(qsizetype from) const;

    // The top of `row` (the whole height for size()).
    qint64 top(qsizetype row) const;
    // The row whose span holds `y`, or -1 outside every row.
    qsizetype rowAt(qint64 y) const;

private:
    struct Block
    {
        std::vector<int> heights;
        std::vector<std::uint8_t> unmeasured;
        qint64 height = 0;
        qsizetype unmeasuredCount = 0;
        qsizetype size() const { return qsizetype(heights.size()); }
    };
    static constexpr qsizetype kBlockRows = 512;

    // The block holding `row` (the last block for size()) and the row's place in it.
    std::pair<std::size_t, qsizetype> find(qsizetype row) const;
    // The blocks' first rows (and tops) worked out again from the first block changed. A height
    // measured moves only the tops, so a run of rows measured one after another finds each row by
    // the first rows alone and works the tops out once, when they are asked for.
    void settleRows() const;
    void settleTops() const;
    // Blocks from `block` on stand at other rows (or tops) than before.
    void rowsMoved(std::size_t block);
    void topsMoved(std::size_t block);
    // Cuts an overfull block into blocks of kBlockRows.
    void split(std::size_t block);

    std::vector<Block> m_blocks;
    mutable std::vector<qsizetype> m_firstRows;
    mutable std::vector<qint64> m_tops;
    // The first block whose first row, or top, is not worked out.
    mutable std::size_t m_rowsFrom = 0;
    mutable std::size_t m_topsFrom = 0;
    qsizetype m_size = 0;
    qint64 m_height = 0;
    qsizetype m_unmeasured = 0;
};
