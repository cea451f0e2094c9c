#pragma once

#include <QFrame>

class QLabel;

// The line above every home tab that says why the book cannot be used as usual: the file could
// not be read (with its path and the reason) or it is read-only. Hidden while the book opened for
// writing. It asks the database again whenever it is shown and when refresh() is called, so a
// lock that went away clears it.
class BookFileNotice : public QFrame
{
    Q_OBJECT

public:
    explicit BookFileNotice(QWidget *parent = nullptr);

    QString text() const;
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_label = nullptr;
};
