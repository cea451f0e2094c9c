/*
 * Builds the dashboard figure card as a horizontal row: an icon label tinted in the card's colour,
 * then a right-aligned column of title over value that takes all the remaining width through its
 * stretch of 1. The accessors read the label texts back, and setValue replaces only the value
 * text.
 */
#include "trade/ui/stat_card.h"

#include "widgets/book_theme.h"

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
    // Plain text, so a title or value that contains markup-like characters shows literally instead
    // of being read as rich text.
    for (QLabel *label : {m_title, m_value}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        texts->addWidget(label);
    }
    layout->addLayout(texts, 1);
    // Dynamic properties that a style sheet can select on.
    setProperty("look", QStringLiteral("statCard"));
    m_title->setProperty("ink", QStringLiteral("grey"));
    // A default-constructed QFont is the application's default font, so only the point size (and,
    // below, the weight) differ from it.
    QFont titleFont;
    titleFont.setPointSize(kTitleSize);
    m_title->setFont(titleFont);
    QFont valueFont;
    valueFont.setPointSize(kValueSize);
    valueFont.setWeight(QFont::Bold);
    m_value->setFont(valueFont);
}

QString StatCard::title() const
{
    return m_title->text();
}

QString StatCard::value() const
{
    return m_value->text();
}

void StatCard::setValue(const QString &value)
{
    m_value->setText(value);
}
