#pragma once

#include "core/book_icons.h"

#include <QPushButton>

namespace BookTheme {
using Icon = BookIcon;
}

// The floating action button of the books' lists ("Add", "Transfer"): one size, one shape, the
// brand green, with its icon in white. Kept at the bottom right of the page it floats over, beside
// the page's other floating buttons; lists under it leave room for it (RoomyListView).
class FloatingActionButton : public QPushButton
{
    Q_OBJECT

public:
    static constexpr int kHeight = 48;
    static constexpr int kMargin = 18;

    // The button floats over `page` and keeps its place there when the page is resized.
    FloatingActionButton(const QString &text, BookTheme::Icon icon, QWidget *page);

    // Places the page's floating buttons in a row from the bottom-right corner, first on the right.
    static void place(const QList<FloatingActionButton *> &buttons);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
