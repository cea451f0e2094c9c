#pragma once

#include "account/auth_repository.h"
#include "account/text_holder.h"
#include "backup/auto_restore_controller.h"
#include "core/controller.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>
#include <optional>

class OnlineBackupService;
class UnifiedImportExportController;

// The one account controller: the sign-in and registration form (shared by both screens), sign-in
// by e-mail or phone and password, registration handed to the code verification, the restore check
// after a sign-in, and sign-out.
//
// Every operation that calls the service ignores a new start while one runs (isLoading), so a
// second press of a button sends nothing.
class AuthController : public Controller
{
    Q_OBJECT

public:
    static constexpr int verifyRedirectDelayMs = 2000;
    // How long the auto-restore screen shows that the restore failed before it goes home.
    static constexpr int restoreFailedShowMs = 1500;
    // The account whose book this is: the last one signed in (a preference, kept across sign-outs).
    static inline const QString lastUserIdKey = QStringLiteral("last_signed_in_user_id");
    static inline const QString restoreFailedText = QStringLiteral("Auto-restore failed");
    // How often the backup status is asked again after a sign-in that could not read it.
    static constexpr int statusRetryMs = 30'000;

    // Signs out and restores after a sign-in through `importExport`, and asks `backupService`
    // whether a backup waits. Both outlive this controller.
    AuthController(UnifiedImportExportController &importExport, OnlineBackupService &backupService);

    void onInit() override;
    void onClose() override;

    TextHolder *nameController() { return &m_name; }
    TextHolder *phoneController() { return &m_phone; }
    TextHolder *emailController() { return &m_email; }
    TextHolder *passwordController() { return &m_password; }

    bool isLoading() const { return m_isLoading; }
    bool isPasswordVisible() const { return m_isPasswordVisible; }
    bool isPhoneMode() const { return m_isPhoneMode; }
    bool isLoggedIn() const { return m_isLoggedIn; }
    const std::optional<QString> &appSignature() const { return m_appSignature; }

    void setPhoneMode(bool phone);
    void togglePasswordVisibility();
    // Empties the form (name, phone, e-mail, password) and hides the password again.
    void clearForm();

    QCoro::Task<> login();
    // The registration (the contract's "register", a reserved word in C++).
    QCoro::Task<> registerAccount();
    QCoro::Task<> handleGoogleSignIn();
    // Signs out: uploads the online backup and, only when the service took it, empties the book;
    // then clears the secure store and shows the sign-in choice. When the upload fails the user is
    // told why and chooses between staying signed in (the default) and signing out with the book
    // kept on this computer. Answers whether the user is signed out.
    QCoro::Task<bool> logout();
    // The settings screen's sign-out entry: asks "Logout" first and signs out on confirmation.
    QCoro::Task<bool> confirmLogout();
    static inline const QString logoutQuestionText =
        QStringLiteral("Are you sure you want to logout?\nYour book will be saved to your online backup and "
                       "then removed from this computer. You will need to sign in again to access your "
                       "account.");
    bool isLoggingOut() const { return m_isLoggingOut; }
    // After the service ended the sign-in: opens the sign-in choice over the current page. The book
    // and what is stored stay as they are until a sign-in succeeds.
    void signInAgain();

    // After a sign-in of another account than the book's last one over a book that holds data:
    // asks whether this account may take the book over; then binds the book to the signed-in
    // account. False: the sign-in is undone. Every way in that stores a sign-in runs it (a
    // verified code too), or the book's automatic uploads would go to an account it never asked.
    bool acceptBookOfAnotherAccount(bool hasBackup);

    // The client; tests shorten its time limit.
    AuthRepository &authRepository() { return m_authRepository; }
    // The progress of the restore after a sign-in, which the auto-restore screen shows.
    AutoRestoreController *restoreProgress() { return &m_restoreProgress; }

signals:
    // Any observable value changed: the screens repaint.
    void changed();

protected:
    // Run after a password or Google sign-in stored the token: restores the online backup when the
    // service holds one, else goes home.
    QCoro::Task<> checkAndAutoRestore();
    QCoro::Task<> performAutoRestore();

private:
    void getAppSignature();
    void checkLoginStatus();
    void setLoading(bool loading);
    // Stores the answer of a sign-in: token, then the account.
    static void storeSignIn(const AuthResponseModel &response);
    // After a sign-in whose backup status could not be read (automatic uploads held): asks again
    // until the status is known, and ends the hold when the service holds no backup.
    QCoro::Task<> releaseHoldWhenNoBackup();
    // Clears the secure store and shows the sign-in choice; the book stays as it is.
    void forgetPassword();
    void signOutLocally();
    // The service refused the stored token: tells the user once and offers to sign in again. The
    // book stays as it is, and automatic uploads wait for the new sign-in (OnlineBackupService).
    void askToSignInAgain();

    AuthRepository m_authRepository;
    TextHolder m_name;
    TextHolder m_phone;
    TextHolder m_email;
    TextHolder m_password;
    bool m_isLoading = false;
    bool m_isPasswordVisible = false;
    bool m_isPhoneMode = true;
    bool m_isLoggedIn = false;
    bool m_isLoggingOut = false;
    std::optional<QString> m_appSignature;
    // The account whose sign-in the service ended over this book, while its sign-in again is to come.
    std::optional<QString> m_endedUserId;
    UnifiedImportExportController *m_importExportController;
    OnlineBackupService *m_backupService;
    AutoRestoreController m_restoreProgress;
};
