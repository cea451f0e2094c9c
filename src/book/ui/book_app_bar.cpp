/*
 * Builds the fixed-height title bar of a pushed page: a back button carrying the shared arrow icon
 * drawn mirrored, a plain-text title that takes the spare width, and any actions appended after
 * it. Pressing back only asks the navigator to go back.
 */
#include "book/ui/book_app_bar.h"

#include "book/ui/book_icons.h"
#include "book/ui/book_style.h"
#include "core/ports.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

QIcon backIcon(const QColor &color)
{
    QPixmap pm = BookIcons::pixmap(BookIcons::Shape::Arrow, color, 22);
    QPixmap flipped(pm.size());
    flipped.setDevicePixelRatio(pm.devicePixelRatio());
    flipped.fill(Qt::transparent);
    // The arrow shape points right. Shifting by the logical width and then flipping horizontally
    // makes it point left. The shift divides by the pixel ratio because the painter works in
    // logical units: a 44-pixel-wide image at ratio 2 moves by 22.
    QPainter p(&flipped);
    p.translate(pm.width() / pm.devicePixelRatio(), 0);
    p.scale(-1, 1);
    p.drawPixmap(0, 0, pm);
    return QIcon(flipped);
}

} // namespace

BookAppBar::BookAppBar(const QString &title, QWidget *parent) : QFrame(parent)
{
    setProperty("role", QStringLiteral("appBar"));
    setFixedHeight(56);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 12, 0);
    layout->setSpacing(6);
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setIcon(backIcon(BookStyle::textColor(parent)));
    m_back->setIconSize(QSize(22, 22));
    m_back->setToolTip(QStringLiteral("Back"));
    m_back->setCursor(Qt::PointingHandCursor);
    connect(m_back, &QToolButton::clicked, this, [] { Ports::navigator().back(); });
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setProperty("role", QStringLiteral("title"));
    layout->addWidget(m_back);
    layout->addWidget(m_title, 1);
}

void BookAppBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString BookAppBar::title() const
{
    return m_title->text();
}

void BookAppBar::addAction(QWidget *action)
{
    // layout() is the QHBoxLayout made in the constructor, so actions land after the title, whose
    // stretch of 1 pushes them to the right edge.
    static_cast<QHBoxLayout *>(layout())->addWidget(action);
}
