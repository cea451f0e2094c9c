/*
 * Stacks an icon, a title and an optional hint in a centred column, with stretches of 1 above and
 * 2 below so the group sits above the middle. Both constructors end in the one taking an
 * IconPainter, which repaints the icon in the theme grey at 64 pixels on each palette change.
 */
#include "widgets/empty_state.h"

#include "widgets/book_theme.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EmptyState::EmptyState(BookTheme::Icon icon, const QString &title, const QString &hint, QWidget *parent)
    : EmptyState([icon](const QColor &color, int size) { return BookTheme::pixmap(icon, color, size); },
                 title, hint, parent)
{
}

EmptyState::EmptyState(IconPainter icon, const QString &title, const QString &hint, QWidget *parent)
    : QWidget(parent), m_iconPainter(std::move(icon)), m_icon(new QLabel(this)),
      m_title(new QLabel(title, this)), m_hint(new QLabel(hint, this))
{
    setObjectName(QStringLiteral("emptyState"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    m_icon->setAlignment(Qt::AlignCenter);
    for (QLabel *label : {m_title, m_hint}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    m_title->setObjectName(QStringLiteral("emptyTitle"));
    m_hint->setObjectName(QStringLiteral("emptyHint"));
    // An empty hint is hidden so it adds no spacing to the column.
    m_hint->setVisible(!hint.isEmpty());
    layout->addStretch(1);
    layout->addWidget(m_icon);
    layout->addWidget(m_title);
    layout->addWidget(m_hint);
    layout->addStretch(2);
    restyle();
}

void EmptyState::setTitle(const QString &title)
{
    m_title->setText(title);
}

void EmptyState::addButton(QPushButton *button)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    // The last item is the bottom stretch, so with five items a button goes in at 4, under the
    // hint, and a second one at 5, under the first.
    column->insertWidget(column->count() - 1, button, 0, Qt::AlignHCenter);
}

void EmptyState::restyle()
{
    m_icon->setPixmap(m_iconPainter(BookTheme::grey(), 64));
}

void EmptyState::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}
