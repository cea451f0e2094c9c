#pragma once

#include "core/book_icons.h"

#include <QColor>
#include <QFrame>

class QLabel;

// One figure card of the dashboard: the icon in the card's colour at the left, the small grey title
// above the bold value at the right. The value comes formatted. It has no action of its own.
class StatCard : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kIconSize = 22;
    static constexpr int kTitleSize = 10;
    static constexpr int kValueSize = 12;

    StatCard(const QString &title, const QString &value, BookIcon icon, const QColor &color,
             QWidget *parent = nullptr);

    QString title() const;
    QString value() const;
    void setValue(const QString &value);
    QColor color() const { return m_color; }

private:
    QColor m_color;
    QLabel *m_title;
    QLabel *m_value;
};
