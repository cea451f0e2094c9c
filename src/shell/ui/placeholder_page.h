#pragma once

#include <QWidget>

// A page for a screen that is not built yet: its title in an app bar and a short note. Each route
// of a later subsystem uses one until that subsystem's screen replaces it.
class PlaceholderPage : public QWidget
{
    Q_OBJECT

public:
    PlaceholderPage(const QString &title, const QString &note, QWidget *parent = nullptr);

    QString title() const { return m_title; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_title;
    QWidget *m_back;
};
