/*
 * Sizes and places a page's floating buttons along its bottom-right corner. Each button filters
 * its page's resize and show events and then places every floating-button child of that page, so
 * the row is laid out once per button.
 */
#include "widgets/floating_action_button.h"

#include "widgets/book_theme.h"
#include "widgets/style_look.h"

#include <QEvent>

FloatingActionButton::FloatingActionButton(const QString &text, BookTheme::Icon icon, QWidget *page)
    : QPushButton(text, page)
{
    setObjectName(QStringLiteral("floatingActionButton"));
    setCursor(Qt::PointingHandCursor);
    setIcon(BookTheme::icon(icon, ThemeShades::current().onFill, 20));
    setIconSize(QSize(20, 20));
    StyleLook::set(this, "look", QStringLiteral("fab"));
    // Follows the page's size by itself, so a page need not place it on every resize.
    page->installEventFilter(this);
}

void FloatingActionButton::place(const QList<FloatingActionButton *> &buttons)
{
    // An empty list, or a first button with no page, leaves everything as it is.
    if (buttons.isEmpty() || !buttons.first()->parentWidget())
        return;
    const QWidget *page = buttons.first()->parentWidget();
    int right = page->width() - kMargin;
    for (FloatingActionButton *button : buttons) {
        // At least 100 wide: on a 600-wide page a 100-wide first button spans x 482 to 582, and
        // the next ends at 472.
        const int width = std::max(button->sizeHint().width(), 100);
        button->setGeometry(right - width, page->height() - kHeight - kMargin, width, kHeight);
        button->raise();
        right -= width + 10;
    }
}

bool FloatingActionButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        QList<FloatingActionButton *> row;
        for (QObject *child : parentWidget()->children())
            if (auto *button = qobject_cast<FloatingActionButton *>(child))
                row.append(button);
        place(row);
    }
    return QPushButton::eventFilter(watched, event);
}
