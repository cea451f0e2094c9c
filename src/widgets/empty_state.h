#pragma once

#include "core/book_icons.h"

#include <QPixmap>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
namespace BookTheme {
using Icon = BookIcon;
}

// The page shown in place of an empty list, the same in every book: a large grey icon, a title
// and, when given, a muted hint under it, a little above the middle.
class EmptyState : public QWidget
{
    Q_OBJECT

public:
    EmptyState(BookTheme::Icon icon, const QString &title, const QString &hint = QString(),
               QWidget *parent = nullptr);
    // For a shape that a book draws itself: `icon` answers it in the colour and size asked for.
    using IconPainter = std::function<QPixmap(const QColor &color, int size)>;
    EmptyState(IconPainter icon, const QString &title, const QString &hint = QString(),
               QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *hintLabel() const { return m_hint; }
    void setTitle(const QString &title);
    // A button under the texts ("Add Product"); the empty state takes it.
    void addButton(QPushButton *button);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    IconPainter m_iconPainter;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_hint;
};
