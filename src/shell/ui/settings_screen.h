#pragma once

#include "backup/ui/backup_dialogs.h"
#include "core/book_icons.h"
#include "widgets/overlay_dialog.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class AuthController;
class OnlineBackupService;
class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SettingsController;
class ToggleSwitch;

// One entry of the settings list: an icon, a title, an optional subtitle and, at the end, a switch
// or nothing. A click anywhere on it (or Enter while it has focus) reports `clicked`.
class SettingsTile : public QFrame
{
    Q_OBJECT

public:
    SettingsTile(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    void setSubtitle(const QString &text);
    void setIcon(const QPixmap &pixmap);
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    // A switch at the end of the tile; a click on the tile then flips it.
    ToggleSwitch *addSwitch();
    ToggleSwitch *toggle() const { return m_switch; }
    // What a click on the tile does: flips its switch, or reports `clicked`.
    void click();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_subtitle;
    ToggleSwitch *m_switch = nullptr;
};

// The deletion question: two ticks that start unticked, "Cancel" and "Delete All", which stays
// disabled until both are ticked. A tap outside leaves it open. It opens without a nested event
// loop, because "Delete All" ends by closing the settings page under it.
class DeleteDatabaseDialog : public OverlayDialog
{
    Q_OBJECT

public:
    explicit DeleteDatabaseDialog(QWidget *parent = nullptr);

    // Shows the dialog over the page area and returns at once; it deletes itself when closed.
    void present();

    QCheckBox *understandTick() const { return m_understand; }
    QCheckBox *backedUpTick() const { return m_backedUp; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *deleteButton() const { return m_delete; }

signals:
    void deleteConfirmed();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void refresh();

    QCheckBox *m_understand;
    QCheckBox *m_backedUp;
    QPushButton *m_cancel;
    QPushButton *m_delete;
};

// The deletion's progress: the import's ring, saying what the deletion does, on a card in the middle
// of the window that follows the settings controller. Only the deletion's end closes it.
class DeleteProgressDialog : public ProgressCardDialog
{
    Q_OBJECT

public:
    explicit DeleteProgressDialog(SettingsController *settings, QWidget *parent = nullptr);

    // Registers the dialog under SettingsController::deleteProgressKind, following `settings`.
    static void registerKind(SettingsController &settings);

    static QString stepText(double progress);

protected:
    bool mayClose() const override;

private:
    void follow();

    QPointer<SettingsController> m_settings;
};

// The page of "/settings": the two automatic-backup switches, the database deletion, the profile,
// the invoice settings, the outbound links, the update check, the version and the sign-out.
class SettingsScreen : public QWidget
{
    Q_OBJECT

public:
    SettingsScreen(SettingsController &settings, AuthController &auth, OnlineBackupService &onlineBackup,
                   QWidget *parent = nullptr);

    // The entries, top to bottom (the sign-out last).
    const QList<SettingsTile *> &entries() const { return m_entries; }
    SettingsTile *entry(const QString &title) const;
    QToolButton *backButton() const { return m_back; }
    // Whether an update check started here is still running.
    bool isCheckingForUpdate() const { return m_checking; }

protected:
    void changeEvent(QEvent *event) override;

private:
    SettingsTile *addEntry(QVBoxLayout *column, const QString &title, std::optional<BookIcon> icon,
                           void (SettingsScreen::*action)());
    void refresh();
    void restyle();

    void toggleOfflineBackup(bool on);
    void toggleOnlineBackup(bool on);
    void openDeleteDialog();
    void openProfile();
    void openInvoiceSettings();
    void openCommunity();
    void openPrivacyPolicy();
    void contactSupport();
    void openAllApps();
    void openTutorial();
    void openChat();
    void shareApp();
    void rateApp();
    void checkForUpdate();
    void confirmLogout();

    SettingsController *m_settings;
    AuthController *m_auth;
    OnlineBackupService *m_onlineBackup;
    QToolButton *m_back = nullptr;
    QList<SettingsTile *> m_entries;
    SettingsTile *m_offline = nullptr;
    SettingsTile *m_online = nullptr;
    SettingsTile *m_delete = nullptr;
    SettingsTile *m_version = nullptr;
    SettingsTile *m_logout = nullptr;
    bool m_checking = false;
};
