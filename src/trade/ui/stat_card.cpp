#include "trade/ui/stat_card.h"

#include "widgets/book_theme.h"
#include "widgets/theme_palette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

StatCard::StatCard(const QString &title, const QString &value, BookIcon icon, const QColor &color,
                   QWidget *parent)
    : QFrame(parent), m_color(color)
{
    setObjectName(QStringLiteral("StatCard"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(8);
    auto *picture = new QLabel;
    picture->setPixmap(BookTheme::pixmap(icon, color, kIconSize));
    layout->addWidget(picture, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(title);
    m_title->setObjectName(QStringLiteral("statTitle"));
    m_value = new QLabel(value);
    m_value->setObjectName(QStringLiteral("statValue"));
    for (QLabel *label : {m_title, m_value}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        texts->addWidget(label);
    }
    layout->addLayout(texts, 1);
    restyle();
}

QString StatCard::title() const
{
    return m_title->text();
}

QString StatCard::value() const
{
    return m_value->text();
}

void StatCard::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_restyling)
        restyle();
}

void StatCard::restyle()
{
    m_restyling = true;
    const bool dark = ThemePalette::isDark(this);
    setStyleSheet(QStringLiteral("QFrame#StatCard{background:%1;border:1px solid %2;border-radius:10px;}")
                      .arg(ThemePalette::rgba(palette().color(QPalette::Base)),
                           ThemePalette::rgba(ThemePalette::tint(ThemePalette::grey(), dark ? 90 : 80))));
    m_title->setStyleSheet(QStringLiteral("color:%1;font-size:%2pt;")
                               .arg(ThemePalette::rgba(ThemePalette::grey()))
                               .arg(kTitleSize));
    m_value->setStyleSheet(QStringLiteral("font-size:%1pt;font-weight:bold;").arg(kValueSize));
    m_restyling = false;
}
