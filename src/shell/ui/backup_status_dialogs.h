#pragma once

#include "core/book_icons.h"
#include "widgets/overlay_dialog.h"

class OnlineBackupService;
class QLabel;
class QPushButton;

// The two dialogs of the backup indicator. Their texts are taken once, when they are made.
// choice() tells what the user asked for after the dialog closed.
class BackupStatusDialog : public OverlayDialog
{
    Q_OBJECT

public:
    enum class Choice
    {
        None,
        Backup,
        Restore,
        SignIn
    };

    // "Online Backup" when the service reports a backup on the server, else "No Online Backup";
    // "Session expired" instead of either once the service has ended the sign-in.
    BackupStatusDialog(const OnlineBackupService &service, QWidget *parent = nullptr);

    Choice choice() const { return m_choice; }
    bool hasBackupLook() const { return m_hasBackup; }
    QLabel *titleLabel() const { return m_title; }
    // Texts of every label of the card, top to bottom (for tests and screenshots).
    QStringList texts() const;
    QPushButton *firstButton() const { return m_first; }
    QPushButton *secondButton() const { return m_second; }

private:
    void buildOnlineBackup(const OnlineBackupService &service);
    void buildNoBackup();
    void buildSignInEnded();
    // The round badge of the dialog's icon, washed with its colour (a little stronger for a warning).
    QWidget *badge(const QColor &iconColor, bool strongWash);
    QWidget *infoRow(BookIcon icon, const QString &label, const QString &value);
    // An orange tag with a warning sign, and a centred message that wraps within the card.
    QWidget *warningTag(const QString &text);
    QLabel *wrappedMessage(const QString &text);
    // A click on the button records the choice and closes the dialog.
    void acceptOnClick(QPushButton *button, Choice choice);

    bool m_hasBackup;
    Choice m_choice = Choice::None;
    QLabel *m_title = nullptr;
    QPushButton *m_first = nullptr;
    QPushButton *m_second = nullptr;
};
