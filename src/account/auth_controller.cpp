#include "account/auth_controller.h"

#include "account/desktop_google_auth.h"
#include "account/secure_storage.h"
#include "account/sms_code_service.h"
#include "backup/auto_restore_controller.h"
#include "backup/backup_document.h"
#include "backup/online_backup_service.h"
#include "backup/unified_import_export_controller.h"
#include "core/app_colors.h"
#include "core/app_snack_bar.h"
#include "core/clock_wait.h"
#include "core/dialog_helper.h"
#include "core/first_frame_loads.h"
#include "core/guarded_call.h"
#include "core/input_hold.h"
#include "core/ports.h"
#include "core/service_sign_in.h"
#include "db/app_database.h"

#include <QDebug>
#include <QPointer>
#include <utility>

namespace {

QVariant orNone(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

AuthController::AuthController(UnifiedImportExportController &importExport,
                               OnlineBackupService &backupService)
    : m_importExportController(&importExport), m_backupService(&backupService)
{
    m_authRepository.setOwner(this);
}

void AuthController::onInit()
{
    // From the event loop: never inside the continuation of the call that met the refusal, which
    // may be in the middle of its own work.
    connect(&ServiceSignIn::instance(), &ServiceSignIn::ended, this,
            [this] { Ports::clock().singleShot(0, this, [this] { askToSignInAgain(); }); });
    getAppSignature();
    // No first page shows the sign-in state (the splash reads it itself); each keychain read waits
    // out a D-Bus round trip, so the window comes first.
    FirstFrameLoads::run(this, [this] { checkLoginStatus(); });
}

void AuthController::onClose()
{
    clearForm();
}

void AuthController::clearForm()
{
    for (TextHolder *field : {&m_name, &m_phone, &m_email, &m_password})
        field->clear();
    if (m_isPasswordVisible) {
        m_isPasswordVisible = false;
        emit changed();
    }
}

void AuthController::getAppSignature()
{
    try {
        const auto result = SmsCodeService::instance().getAppSignature();
        if (result.kind == SmsCodeService::Result::Kind::Success && result.value) {
            m_appSignature = result.value;
            qInfo().noquote() << "App Signature: " + *result.value;
        } else {
            qInfo().noquote() << "Failed to get app signature: " + result.error;
        }
    } catch (const std::exception &e) {
        qInfo().noquote() << "Failed to get app signature: " << e.what();
    }
}

void AuthController::checkLoginStatus()
{
    // A keychain that refuses the read (a dismissed unlock prompt) counts as signed out.
    try {
        m_isLoggedIn = SecureStorage::isLoggedIn();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ Reading the sign-in state failed; treated as signed out:" << e.what();
        m_isLoggedIn = false;
    }
    emit changed();
}

void AuthController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit changed();
}

void AuthController::setPhoneMode(bool phone)
{
    if (m_isPhoneMode == phone)
        return;
    m_isPhoneMode = phone;
    emit changed();
}

void AuthController::togglePasswordVisibility()
{
    m_isPasswordVisible = !m_isPasswordVisible;
    emit changed();
}

void AuthController::storeSignIn(const AuthResponseModel &response)
{
    SecureStorage::saveToken(response.accessToken);
    const UserModel &user = response.user;
    SecureStorage::saveUserData(user.id, user.name, user.phone, user.email, user.isAdmin);
}

QCoro::Task<> AuthController::login()
{
    if (m_isLoading)
        co_return;
    const QString phone = m_phone.text().trimmed();
    const QString email = m_email.text().trimmed();
    const QString password = m_password.text();
    if (m_isPhoneMode && phone.isEmpty()) {
        AppSnackBar::error(QStringLiteral("Please enter phone number"));
        co_return;
    }
    if (!m_isPhoneMode && email.isEmpty()) {
        AppSnackBar::error(QStringLiteral("Please enter email"));
        co_return;
    }
    if (password.isEmpty()) {
        AppSnackBar::error(QStringLiteral("Please enter password"));
        co_return;
    }

    const bool phoneMode = m_isPhoneMode;
    QCoro::Task<> signingIn = GuardedCall::run(
        this, &AuthController::setLoading,
        [this, phoneMode, phone, email, password] {
            return phoneMode ? m_authRepository.loginWithPhone(phone, password)
                             : m_authRepository.loginWithEmail(email, password);
        },
        [this](const AuthResponseModel &response) -> QCoro::Task<> {
            storeSignIn(response);
            m_isLoggedIn = true;
            emit changed();
            AppSnackBar::success(QStringLiteral("Login successful!"));
            QCoro::Task<> restoring = checkAndAutoRestore();
            co_await restoring;
        },
        [this, phoneMode, phone, email](const std::exception &e) -> QCoro::Task<> {
            const QString failure = AccountCall::shownText(e);
            AppSnackBar::error(failure);
            if (!failure.contains(QLatin1String("not verified")) ||
                !failure.contains(QLatin1String("OTP sent")))
                co_return;
            if (!co_await waitOnClock(verifyRedirectDelayMs, this))
                co_return;
            Ports::navigator().toNamed(QStringLiteral("/verify-otp"),
                                       {{QStringLiteral("phone"), phoneMode ? QVariant(phone) : QVariant()},
                                        {QStringLiteral("email"), phoneMode ? QVariant() : QVariant(email)},
                                        {QStringLiteral("appSignature"), orNone(m_appSignature)}});
        });
    co_await signingIn;
}

QCoro::Task<> AuthController::registerAccount()
{
    if (m_isLoading)
        co_return;
    const QString name = m_name.text().trimmed();
    const QString phone = m_phone.text().trimmed();
    const QString email = m_email.text().trimmed();
    const QString password = m_password.text();
    if (name.isEmpty()) {
        AppSnackBar::error(QStringLiteral("Please enter your name"));
        co_return;
    }
    if (m_isPhoneMode && phone.isEmpty()) {
        AppSnackBar::error(QStringLiteral("Please enter phone number"));
        co_return;
    }
    if (!m_isPhoneMode && email.isEmpty()) {
        AppSnackBar::error(QStringLiteral("Please enter email"));
        co_return;
    }
    if (password.size() < 6) {
        AppSnackBar::error(QStringLiteral("Password must be at least 6 characters"));
        co_return;
    }

    const bool phoneMode = m_isPhoneMode;
    QCoro::Task<> registering = GuardedCall::run(
        this, &AuthController::setLoading,
        [this, phoneMode, name, phone, email, password] {
            return phoneMode ? m_authRepository.registerWithPhone(name, phone, password, m_appSignature)
                             : m_authRepository.registerWithEmail(name, email, password);
        },
        [this, phoneMode, phone, email](const QJsonObject &answer) {
            if (phoneMode) {
                AppSnackBar::success(answer.value(QStringLiteral("message"))
                                         .toString(QStringLiteral("OTP sent to your phone")));
                Ports::navigator().toNamed(QStringLiteral("/verify-otp"),
                                           {{QStringLiteral("phone"), phone},
                                            {QStringLiteral("email"), QVariant()},
                                            {QStringLiteral("appSignature"), orNone(m_appSignature)}});
            } else {
                AppSnackBar::success(answer.value(QStringLiteral("message"))
                                         .toString(QStringLiteral("OTP sent to your email")));
                Ports::navigator().toNamed(
                    QStringLiteral("/verify-otp"),
                    {{QStringLiteral("phone"), QVariant()}, {QStringLiteral("email"), email}});
            }
        },
        AccountCall::showFailure);
    co_await registering;
}

QCoro::Task<> AuthController::handleGoogleSignIn()
{
    // One sign-in at a time: a second press while the browser is out is ignored.
    if (m_isLoading)
        co_return;
    const auto failed = [](const std::exception &e) {
        // The error's text names no code, verifier or token.
        qWarning().noquote() << "Desktop Google Sign-In Error: " << e.what();
        AccountCall::showFailure(e);
    };
    QCoro::Task<> signingIn = GuardedCall::run(
        this, &AuthController::setLoading, [this] { return DesktopGoogleAuth::getAuthCode(this); },
        [this, failed](const std::optional<DesktopAuthResult> &result) -> QCoro::Task<> {
            if (!result) {
                AppSnackBar::error(QStringLiteral("Sign-in cancelled"));
                co_return;
            }
            // The flag stays on from the browser's round.
            QCoro::Task<> exchanging = GuardedCall::run(
                this, nullptr, [this, result] { return m_authRepository.googleDesktop(*result); },
                [this](const AuthResponseModel &response) -> QCoro::Task<> {
                    storeSignIn(response);
                    m_isLoggedIn = true;
                    emit changed();
                    // The account is named: a sign-in that someone else's redirect completed would
                    // otherwise pass for the user's own.
                    const UserModel &user = response.user;
                    const QString account = user.email.value_or(user.phone.value_or(user.name));
                    AppSnackBar::success(
                        account.isEmpty() ? QStringLiteral("Google Sign-In successful!")
                                          : QStringLiteral("Google Sign-In successful! (%1)").arg(account));
                    QCoro::Task<> restoring = checkAndAutoRestore();
                    co_await restoring;
                },
                failed);
            co_await exchanging;
        },
        failed);
    co_await signingIn;
}

QCoro::Task<> AuthController::checkAndAutoRestore()
{
    QCoro::Task<> checking = GuardedCall::run(
        this, nullptr, [this] { return m_backupService->checkBackupStatus(); },
        [this]() -> QCoro::Task<> {
            OnlineBackupService *service = m_backupService;
            // Only an answer for this sign-in counts: what an earlier one read says nothing about it.
            const bool hasBackup = service && service->isBackupStatusKnown() && service->hasBackup();
            if (!acceptBookOfAnotherAccount(hasBackup))
                co_return;
            // The account whose sign-in the service ended is back: this book stayed signed in to it
            // all along and holds what its backup holds and what never reached it. Merging the backup
            // in would put older rows back over newer ones; the next upload brings the backup up to
            // date instead.
            const std::optional<QString> ended = std::exchange(m_endedUserId, std::nullopt);
            if (ended && ended == SecureStorage::getUserId()) {
                Ports::navigator().offAllNamed(QStringLiteral("/"));
                if (service)
                    service->triggerAutoBackup();
                co_return;
            }
            if (hasBackup) {
                // Until the backup is merged, an automatic upload would replace it with this book.
                service->holdAutomaticUploads(true);
                Ports::navigator().offAllNamed(QStringLiteral("/auto-restore"));
                QCoro::Task<> restoring = performAutoRestore();
                co_await restoring;
            } else {
                if (service && !service->isBackupStatusKnown()) {
                    // The status call failed: a backup may be there that never reached this book, and
                    // the first automatic upload after a later status read would replace it.
                    service->holdAutomaticUploads(true);
                    releaseHoldWhenNoBackup();
                }
                Ports::navigator().offAllNamed(QStringLiteral("/"));
            }
        },
        [](const std::exception &e) {
            qWarning().noquote() << "Auto-restore check failed: " << e.what();
            Ports::navigator().offAllNamed(QStringLiteral("/"));
        });
    co_await checking;
}

QCoro::Task<> AuthController::releaseHoldWhenNoBackup()
{
    QPointer<AuthController> self(this);
    // A store that refuses the read counts as no sign-in, both here and below.
    std::optional<QString> signIn;
    try {
        signIn = SecureStorage::getToken();
    } catch (const std::exception &) {
    }
    for (;;) {
        if (!co_await waitOnClock(statusRetryMs, this))
            co_return;
        OnlineBackupService *service = m_backupService;
        std::optional<QString> now;
        try {
            now = SecureStorage::getToken();
        } catch (const std::exception &) {
        }
        // Released meanwhile (a restore or an upload the user asked for), or another sign-in.
        if (!service || !service->automaticUploadsHeld() || now != signIn)
            co_return;
        QPointer<OnlineBackupService> liveService(service);
        if (!service->isBackupStatusKnown())
            co_await service->checkBackupStatus();
        if (!self || !liveService)
            co_return;
        if (!liveService->isBackupStatusKnown())
            continue;
        // With a backup on the service the hold stays until the user restores it or replaces it
        // on purpose; without one there is nothing an upload could replace.
        if (!liveService->hasBackup())
            liveService->holdAutomaticUploads(false);
        co_return;
    }
}

bool AuthController::acceptBookOfAnotherAccount(bool hasBackup)
{
    const QString userId = SecureStorage::getUserId().value_or(QString());
    if (userId.isEmpty())
        return true;
    auto &preferences = Ports::preferences();
    const QString bookOwner = preferences.getString(lastUserIdKey).value_or(QString());
    if (!bookOwner.isEmpty() && bookOwner != userId) {
        bool holdsData = false;
        try {
            holdsData = !BackupDocument::countRows(AppDatabase::instance()).isEmptyBook();
        } catch (const std::exception &e) {
            // A book that cannot be read is treated as one that holds data: better one question
            // too many than another account's entries merged unasked.
            qWarning().noquote() << "⚠️ Reading the book's size failed:" << e.what();
            holdsData = true;
        }
        if (holdsData) {
            ConfirmRequest request;
            request.title = QStringLiteral("This book belongs to another account");
            request.message =
                hasBackup
                    ? QStringLiteral("The book on this computer holds the data of another account.\n"
                                     "Merge this account's online backup into it, or cancel the sign-in "
                                     "and keep the book as it is?")
                    : QStringLiteral("The book on this computer holds the data of another account.\n"
                                     "Use it with this account from now on (its online backup will hold "
                                     "this book), or cancel the sign-in and keep the book as it is?");
            request.confirmText = hasBackup ? QStringLiteral("Merge") : QStringLiteral("Use this book");
            request.cancelText = QStringLiteral("Cancel sign-in");
            request.confirmColor = AppColors::appBrandColor;
            request.icon = QStringLiteral("warning");
            request.iconColor = AppColors::warningOrange;
            const QPointer<AuthController> self(this);
            const auto answer = Ports::dialogs().confirm(request);
            // Gone while the question was open (its pages closed): nothing of it is touched.
            if (!self)
                return false;
            if (answer != std::optional<bool>(true)) {
                signOutLocally();
                return false;
            }
        }
    }
    preferences.setString(lastUserIdKey, userId);
    return true;
}

void AuthController::signOutLocally()
{
    try {
        SecureStorage::clearAll();
    } catch (const std::exception &e) {
        // The sign-out stands: it is marked as waiting, and the next start removes the sign-in before
        // anything else rather than signing back in with it.
        qWarning().noquote() << "⚠️ Clearing the secure store failed:" << e.what();
        AppSnackBar::error(
            QStringLiteral("Signed out, but the system keychain refused to forget the sign-in: ") +
            QString::fromUtf8(e.what()));
    }
    m_backupService->holdAutomaticUploads(false);
    m_endedUserId.reset();
    m_isLoggedIn = false;
    emit changed();
    Ports::navigator().offAllNamed(QStringLiteral("/beforeLogin"));
}

void AuthController::signInAgain()
{
    Ports::navigator().toNamed(QStringLiteral("/beforeLogin"));
}

void AuthController::askToSignInAgain()
{
    std::optional<QString> token;
    std::optional<QString> userId;
    try {
        token = SecureStorage::getToken();
        userId = SecureStorage::getUserId();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ Reading the sign-in failed:" << e.what();
        return;
    }
    // Signed out or in anew meanwhile: the refused token is no longer this book's sign-in.
    if (!token || !ServiceSignIn::instance().isRefused(*token))
        return;
    qWarning().noquote() << "⚠️ The account service has ended this sign-in; the book is kept";
    // While the account's backup is still to be restored into this book, the sign-in again restores
    // it as any sign-in does; otherwise the book is the account's own.
    m_endedUserId = m_backupService->automaticUploadsHeld() ? std::nullopt : userId;
    // A sign-out under way asks its own question, which names the ended sign-in.
    if (m_isLoggingOut)
        return;
    ConfirmRequest request;
    request.title = QStringLiteral("Session expired");
    request.message = QStringLiteral("Your sign-in has ended, perhaps because the password was changed on "
                                     "another computer.\nYour data stays on this computer, but it is not "
                                     "backed up online until you sign in again.");
    request.confirmText = QStringLiteral("Sign in again");
    request.cancelText = QStringLiteral("Later");
    request.confirmColor = AppColors::appBrandColor;
    request.icon = QStringLiteral("warning");
    request.iconColor = AppColors::warningOrange;
    if (DialogHelper::showConfirmDialog(this, request) == std::optional<bool>(true))
        signInAgain();
}

QCoro::Task<> AuthController::performAutoRestore()
{
    struct Step
    {
        const char *status;
        double fraction;
        int waitMs;
    };
    // Timed texts before the restore itself (the download, the check and the merge all happen
    // in the restore), and the closing steps after it.
    static const Step before[] = {
        {"Initializing...", 0.05, 200},       {"Connecting to server...", 0.10, 200},
        {"Downloading backup...", 0.15, 200}, {"Processing data...", 0.25, 150},
        {"Verifying data...", 0.35, 150},     {"Preparing import...", 0.45, 100}};
    static const Step after[] = {
        {"Finalizing...", 0.92, 300}, {"Updating settings...", 0.96, 300}, {"Completed!", 1.0, 500}};
    QCoro::Task<> restoring = GuardedCall::run(
        this, nullptr,
        [this]() -> QCoro::Task<bool> {
            QPointer<UnifiedImportExportController> importExport(m_importExportController);
            for (const Step &step : before) {
                m_restoreProgress.updateProgress(QString::fromUtf8(step.status), step.fraction);
                // Once this controller is gone, whatever this answers goes unread.
                if (!co_await waitOnClock(step.waitMs, this))
                    co_return false;
            }
            if (!importExport)
                throw std::runtime_error("the import controller went away");
            QCoro::Task<bool> merging = importExport->restoreFromOnlineBackup(false, false, false);
            co_return co_await merging;
        },
        [this](bool restored) -> QCoro::Task<> {
            if (!restored) {
                // The restore has shown why (its notice or the account dialog); the screen must not
                // claim a completion that did not happen.
                qWarning().noquote() << "Auto-restore failed: the restore did not merge the backup";
                m_restoreProgress.updateProgress(restoreFailedText, m_restoreProgress.restoreProgress());
                if (!co_await waitOnClock(restoreFailedShowMs, this))
                    co_return;
                Ports::navigator().offAllNamed(QStringLiteral("/"));
                co_return;
            }
            for (const Step &step : after) {
                m_restoreProgress.updateProgress(QString::fromUtf8(step.status), step.fraction);
                if (!co_await waitOnClock(step.waitMs, this))
                    co_return;
            }
            Ports::navigator().offAllNamed(QStringLiteral("/"));
        },
        [this](const std::exception &e) {
            qWarning().noquote() << "Auto-restore failed: " << e.what();
            AppSnackBar::error(restoreFailedText);
            m_restoreProgress.updateProgress(restoreFailedText, m_restoreProgress.restoreProgress());
            Ports::navigator().offAllNamed(QStringLiteral("/"));
        });
    co_await restoring;
}

QCoro::Task<bool> AuthController::confirmLogout()
{
    ConfirmRequest request;
    request.title = QStringLiteral("Logout");
    request.message = logoutQuestionText;
    request.confirmText = QStringLiteral("Logout");
    request.cancelText = QStringLiteral("Cancel");
    request.confirmColor = AppColors::appRed;
    // The book leaves this computer.
    request.cancelByDefault = true;
    if (DialogHelper::showConfirmDialog(this, request) != std::optional<bool>(true))
        co_return false;
    co_return co_await logout();
}

QCoro::Task<bool> AuthController::logout()
{
    if (m_isLoggingOut)
        co_return false;
    m_isLoggingOut = true;
    emit changed();

    // Without an upload that stored the book, the user chooses between staying signed in and
    // signing out with the book kept on this computer.
    const auto signOutKeepingBook = [this](const QString &problem) {
        ConfirmRequest request;
        request.title = QStringLiteral("Online backup failed");
        request.message = QStringLiteral("Your book could not be saved online. %1\n"
                                         "Stay signed in and try again later, or sign out and keep the book "
                                         "on this computer?")
                              .arg(problem);
        request.confirmText = QStringLiteral("Sign out, keep data");
        request.cancelText = QStringLiteral("Stay signed in");
        request.confirmColor = AppColors::appRed;
        request.icon = QStringLiteral("warning");
        request.iconColor = AppColors::warningOrange;
        request.cancelByDefault = true;
        // Anything but the explicit choice (cancel, a tap outside) stays signed in.
        QPointer<AuthController> self(this);
        const auto answer = Ports::dialogs().confirm(request);
        if (!self)
            return false;
        if (answer != std::optional<bool>(true)) {
            m_isLoggingOut = false;
            emit changed();
            return false;
        }
        m_isLoggingOut = false;
        forgetPassword();
        signOutLocally();
        return true;
    };
    if (m_backupService->automaticUploadsHeld()) {
        // The account's online backup never reached this book: uploading the book now would
        // replace that backup, and emptying the book afterwards would lose both.
        co_return signOutKeepingBook(
            QStringLiteral("This account's online backup has not been restored into this book, so "
                           "the book was not uploaded over it."));
    }
    QPointer<UnifiedImportExportController> importExport(m_importExportController);
    if (!importExport)
        co_return signOutKeepingBook(QStringLiteral("The backup is not available."));
    QCoro::Task<bool> signingOut = GuardedCall::value<bool>(
        this, nullptr, [importExport] { return importExport->uploadOnlineBackup(true); },
        [this, importExport, signOutKeepingBook](const UploadOutcome &outcome) -> QCoro::Task<bool> {
            // Only an answer that shows the stored backup lets the book go: a 200 that says
            // something else may have stored nothing.
            if (!outcome.stored)
                co_return signOutKeepingBook(importExport ? importExport->lastUploadProblem() : QString());
            const auto signOut = [this] {
                m_isLoggingOut = false;
                forgetPassword();
                signOutLocally();
                return true;
            };
            // The service holds the book now: the local copy may go. The wipe is finished before the
            // route changes, and it moves no page itself.
            // A large book takes seconds to empty: it goes in slices, the window turning, and the
            // user's input held, as a write begun meanwhile would join the emptying's transaction.
            QCoro::Task<bool> wiping = GuardedCall::value<bool>(
                this, nullptr,
                [] {
                    return withInputHeld([] { return AppDatabase::instance().deleteFullDatabaseInSlices(); });
                },
                [signOut] {
                    AppSnackBar::success(QStringLiteral("Database deleted successfully"));
                    return signOut();
                },
                [signOut](const std::exception &e) {
                    const QString failure = QString::fromUtf8(e.what());
                    qWarning().noquote() << "❌ Delete database error: " << failure;
                    AppSnackBar::error(QStringLiteral("Failed to delete database: ") + failure);
                    return signOut();
                },
                false);
            co_return co_await wiping;
        },
        // An upload that throws is not a failed upload to ask about: its error goes to the caller.
        GuardedCall::passOn<bool>, false);
    co_return co_await signingOut;
}

void AuthController::forgetPassword()
{
    // The form outlives the session; whoever sits down after a sign-out must not find the password
    // in it, one click on the eye away from being read.
    m_password.clear();
    m_isPasswordVisible = false;
}
