#pragma once

#include "widgets/overlay_dialog.h"

class QLabel;
class QPushButton;

// The home screen's exit question, in the look of the shared confirmation dialog. Its title and
// message say whether a local backup was just written and whether the backup on exit is off.
class ExitDialog : public OverlayDialog
{
    Q_OBJECT

public:
    ExitDialog(bool exported, bool backupDisabled, QWidget *parent = nullptr);

    static QString titleText(bool exported);
    static QString messageText(bool exported, bool backupDisabled);

    // Registers the dialog with the widget dialogs as HomeController::exitDialogKind.
    static void registerKind();

    bool exitChosen() const { return m_exit; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *exitButton() const { return m_exitButton; }

protected:
    // Enter answers "Exit", Escape cancels.
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_message;
    QPushButton *m_cancel;
    QPushButton *m_exitButton;
    bool m_exit = false;
};

// The community invitation of the settings: cannot be dismissed by a tap outside; answers "later"
// or "joined". "Join Now" opens the group page and leaves the dialog open.
class CommunityDialog : public OverlayDialog
{
    Q_OBJECT

public:
    explicit CommunityDialog(const QUrl &communityUrl, QWidget *parent = nullptr);

    // Registers the dialog with the widget dialogs as SettingsController::communityDialogKind.
    static void registerKind();

    QString answer() const { return m_answer; }
    QPushButton *joinNowButton() const { return m_joinNow; }
    QPushButton *laterButton() const { return m_later; }
    QPushButton *joinedButton() const { return m_joined; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

public slots:
    void reject() override;

private:
    QString m_answer;
    QPushButton *m_joinNow;
    QPushButton *m_later;
    QPushButton *m_joined;
};
