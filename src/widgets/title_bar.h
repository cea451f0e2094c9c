#pragma once

#include "core/book_icons.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;
namespace BookTheme {
using Icon = BookIcon;
}

// The title row of every pushed page of the books: the back arrow (closes the page through the
// navigator), the title, and room for actions on the right (a text "Save", an icon button).
class TitleBar : public QFrame
{
    Q_OBJECT

public:
    explicit TitleBar(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void addAction(QWidget *action);
    // The page's save button on the right ("saveButton"), which Enter presses; the page styles it
    // and connects it.
    QPushButton *addSaveAction(const QString &text);
    // A round icon button on the right, painted in the bar's icon colour.
    QToolButton *addIconAction(BookTheme::Icon icon, const QString &toolTip);
    QToolButton *backButton() const { return m_back; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    QToolButton *m_back;
    QLabel *m_title;
    bool m_restyling = false;
};
