#pragma once

#include <QDialog>
#include <QPointer>

class QFrame;
class QPushButton;
class QVBoxLayout;

// A modal dialog drawn inside the main window, over the pages (and so inside the keyboard frame):
// a dimmed backdrop over the page area with a rounded card in its middle. A click on the backdrop
// or Escape dismisses it (reject). Put the content into contentLayout().
//
// It covers the widget named "OverlayHost" in the parent's window (the main window's page area),
// else the parent's window; without any window it opens as a window of its own.
class OverlayDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OverlayDialog(QWidget *parent = nullptr);

    QFrame *card() const { return m_card; }
    QVBoxLayout *contentLayout() const { return m_contentLayout; }
    void setCardWidth(int width);
    int cardWidth() const;

    // Whether the last close came from the backdrop or Escape rather than a button.
    bool wasDismissed() const { return m_dismissed; }

    int exec() override;
    // Runs the dialog: whether it was accepted while `asker` (the page that opened it, when one did)
    // still lives. The dialog waits in an event loop of its own, where that page may close; its
    // answer then belongs to nothing.
    bool acceptedFor(QWidget *asker);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    static QWidget *hostFor(QWidget *parent);

private:
    void coverHost();
    void fitCard();

    QFrame *m_card;
    QVBoxLayout *m_contentLayout;
    // The answer Enter gives when no button has the keyboard: the default one as the dialog opened.
    QPointer<QPushButton> m_defaultAnswer;
    bool m_dismissed = false;
};
