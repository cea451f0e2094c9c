#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;

// The line above every home tab that says why the book cannot be used as usual: the file could
// not be read (with its path and the reason), it is read-only, or it was moved or deleted under the
// open book. Hidden while the book can be written. It asks the database again whenever it is shown,
// when its window is activated (the user may have been at the file in another program), when a
// write was refused for a moved file, and when refresh() is called, so a lock that went away or a
// file put back clears it.
class BookFileNotice : public QFrame
{
    Q_OBJECT

public:
    explicit BookFileNotice(QWidget *parent = nullptr);

    QString text() const;
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The widget it sits in, whose activations it hears of while hidden.
    void watchParent();

    QLabel *m_label = nullptr;
    QPointer<QWidget> m_watched;
};
