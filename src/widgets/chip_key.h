#pragma once

#include <QList>
#include <QString>
#include <optional>

// What one chip of a strip shows: its text, the row it stands for, whether it is chosen and the
// tone it is filled with. A strip follows every write of the books, and chips made again each time
// cost the window a style polish per chip: a strip compares the keys of what it would show with
// those of what it shows, and keeps its chips when they are the same.
struct ChipKey
{
    QString text;
    std::optional<qint64> id;
    bool chosen = false;
    QString tone;

    friend bool operator==(const ChipKey &, const ChipKey &) = default;
};

using ChipKeys = QList<ChipKey>;
