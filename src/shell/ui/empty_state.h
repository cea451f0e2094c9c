#pragma once

#include <QWidget>

class QLabel;
namespace BookTheme {
enum class Icon;
}

// The page shown in place of an empty list, the same in every book: a large grey icon, a title
// and, when given, a muted hint under it, a little above the middle.
class EmptyState : public QWidget
{
    Q_OBJECT

public:
    EmptyState(BookTheme::Icon icon, const QString &title, const QString &hint = QString(),
               QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *hintLabel() const { return m_hint; }
    void setTitle(const QString &title);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    BookTheme::Icon m_iconShape;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_hint;
};
