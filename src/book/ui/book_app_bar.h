#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

// The title bar of the book's pushed pages: a back button (closes the page through the
// navigator), the title, and room for actions on the right.
class BookAppBar : public QFrame
{
    Q_OBJECT

public:
    explicit BookAppBar(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void addAction(QWidget *action);
    QToolButton *backButton() const { return m_back; }

private:
    QToolButton *m_back;
    QLabel *m_title;
};
