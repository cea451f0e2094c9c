/*
 * Backs the profile screen. It fetches the signed-in user's record and mirrors it into four text
 * fields. When offline, or when the fetch fails, it falls back to a cached copy or to the user
 * stored at sign-in. It also tracks whether the typed e-mail or phone differs from the record. A
 * save with a changed contact requests a code and routes to "/verify-otp" with the new values; a
 * save without one updates the name and image directly. updateControllers resets the original
 * contacts and both changed flags together, and the text listeners exist only between onInit and
 * onClose.
 */
#include "account/profile_controller.h"

#include "account/auth_controller.h"
#include "account/secure_storage.h"
#include "core/app_colors.h"
#include "core/app_snack_bar.h"
#include "core/clock_wait.h"
#include "core/dialog_helper.h"
#include "core/guarded_call.h"
#include "core/ports.h"
#include "services/connectivity_controller.h"

#include <QDebug>
#include <QJsonDocument>

namespace {

// Empty text gives none, so an empty image field passes no image at all.
std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A missing value and whitespace-only text both count as blank.
bool blank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace

ProfileController::ProfileController(ConnectivityController *connectivity, AuthController *signIn)
    : m_connectivity(connectivity), m_signIn(signIn)
{
    m_authRepository.setOwner(this);
}

void ProfileController::onInit()
{
    // The record is fetched when the profile screen opens, not when the home screen registers this
    // controller: a home screen shown while the service is away would otherwise greet the user with
    // a "Using cached data" notice about a screen they did not open.
    connect(&m_email, &TextHolder::textChanged, this, &ProfileController::onEmailChanged);
    connect(&m_phone, &TextHolder::textChanged, this, &ProfileController::onPhoneChanged);
    m_listening = true;
}

// The listeners are detached before the fields are cleared, so the clearing does not run the
// change handlers.
void ProfileController::onClose()
{
    disconnect(&m_email, nullptr, this, nullptr);
    disconnect(&m_phone, nullptr, this, nullptr);
    m_listening = false;
    for (TextHolder *field : {&m_name, &m_email, &m_phone, &m_imageUrl})
        field->clear();
}

bool ProfileController::isConnected() const
{
    return m_connectivity && m_connectivity->isConnected();
}

// A failed read is logged and treated like a missing token, as is an empty stored token.
std::optional<QString> ProfileController::storedToken()
{
    try {
        const auto token = SecureStorage::getToken();
        if (token && !token->isEmpty())
            return token;
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ Reading the sign-in token failed:" << e.what();
    }
    return std::nullopt;
}

QString ProfileController::requireToken()
{
    const std::optional<QString> token = storedToken();
    if (!token)
        throw AccountServiceError(QStringLiteral("Not logged in"));
    return *token;
}

void ProfileController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit changed();
}

// The flag is raised before the token check, and both early exits below lower it again.
QCoro::Task<> ProfileController::loadProfile()
{
    setLoading(true);
    const auto token = storedToken();
    if (!token) {
        setLoading(false);
        // Without the connectivity controller (a book opened without the shell) there is no
        // signed-in session to leave.
        if (m_connectivity)
            Ports::navigator().offAllNamed(QStringLiteral("/beforeLogin"));
        co_return;
    }
    // A load ends with the flag off and a change notice for the record in place.
    const auto loading = [](ProfileController *self, bool on) {
        self->setLoading(on);
        if (!on)
            emit self->changed();
    };
    // Offline, the cache is used without trying the service, and no notice is shown.
    if (!isConnected()) {
        loadFromCache();
        loading(this, false);
        co_return;
    }
    QCoro::Task<> fetching = GuardedCall::run(
        this, loading, [this, token] { return m_authRepository.getProfile(*token); },
        [this](const UserModel &user) {
            // A fresh record clears the unreachable mark, replaces the cache and stamps the sync
            // time as ISO text with milliseconds.
            m_profile = user;
            m_unreachable = false;
            cacheProfile(user);
            Ports::secureStore().write(SecureStorage::lastProfileSyncKey,
                                       Ports::clock().now().toString(Qt::ISODateWithMs));
            updateControllers(user);
        },
        [this](const std::exception &e) {
            qWarning().noquote() << "Error fetching profile from server: " << AccountCall::shownText(e);
            // The fetch failed: the cached or stored user fills the screen, and the notice names
            // the failure.
            m_unreachable = true;
            loadFromCache();
            AppSnackBar::error(QStringLiteral("Using cached data. ") + AccountCall::shownText(e));
        });
    co_await fetching;
}

// Returns true when a cached record or the stored sign-in name filled the fields.
bool ProfileController::loadFromCache()
{
    try {
        const auto text = Ports::secureStore().read(SecureStorage::cachedProfileKey);
        if (text && !text->isEmpty()) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
            // Unparsable or non-object text throws into the catch below. The catch drops
            // m_profile, and the stored sign-in fields are then not tried.
            if (error.error != QJsonParseError::NoError || !document.isObject())
                throw std::runtime_error("the cached profile is not a JSON object");
            const UserModel user = UserModel::fromJson(document.object());
            m_profile = user;
            updateControllers(user);
            emit changed();
            return true;
        }
        // No record fetched yet: the user as the sign-in stored it, rather than empty fields.
        auto &store = Ports::secureStore();
        // This fallback needs a non-empty stored name. A missing or non-numeric id gives 0 through
        // toLongLong.
        if (const auto name = store.read(SecureStorage::userNameKey); name && !name->isEmpty()) {
            UserModel user;
            user.id = store.read(SecureStorage::userIdKey).value_or(QString()).toLongLong();
            user.name = *name;
            user.email = store.read(SecureStorage::userEmailKey);
            user.phone = store.read(SecureStorage::userPhoneKey);
            m_profile = user;
            updateControllers(user);
            emit changed();
            return true;
        }
        // Neither source had a user, so the profile is dropped; the text fields keep what they
        // held.
        m_profile.reset();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Error loading profile from cache: " << e.what();
        m_profile.reset();
    }
    emit changed();
    return false;
}

void ProfileController::cacheProfile(const UserModel &user)
{
    try {
        Ports::secureStore().write(
            SecureStorage::cachedProfileKey,
            QString::fromUtf8(QJsonDocument(user.toJson()).toJson(QJsonDocument::Compact)));
    } catch (const std::exception &e) {
        qWarning().noquote() << "Error caching profile: " << e.what();
    }
}

// The originals are set before the texts, and the flags are reset directly. Filling the fields
// from the record therefore never marks a contact as changed.
void ProfileController::updateControllers(const UserModel &user)
{
    m_originalEmail = user.email;
    m_originalPhone = user.phone;
    m_isEmailChanged = false;
    m_isPhoneChanged = false;
    // The listeners are reattached only if onInit attached them, so this never adds listeners
    // before onInit or after onClose.
    const bool listening = m_listening;
    if (listening) {
        disconnect(&m_email, nullptr, this, nullptr);
        disconnect(&m_phone, nullptr, this, nullptr);
    }
    m_name.setText(user.name);
    m_email.setText(user.email.value_or(QString()));
    m_phone.setText(user.phone.value_or(QString()));
    m_imageUrl.setText(user.profileImageUrl.value_or(QString()));
    if (listening) {
        connect(&m_email, &TextHolder::textChanged, this, &ProfileController::onEmailChanged);
        connect(&m_phone, &TextHolder::textChanged, this, &ProfileController::onPhoneChanged);
    }
    emit changed();
}

void ProfileController::onEmailChanged()
{
    const QString text = m_email.text().trimmed();
    // The comparison trims the text first. With "x@y" on record, " x@y " is unchanged, and so is
    // an emptied field, so removing a contact never counts as a change.
    const bool changedNow = !text.isEmpty() && text != m_originalEmail.value_or(QString());
    if (changedNow != m_isEmailChanged) {
        m_isEmailChanged = changedNow;
        emit changed();
    }
}

void ProfileController::onPhoneChanged()
{
    const QString text = m_phone.text().trimmed();
    const bool changedNow = !text.isEmpty() && text != m_originalPhone.value_or(QString());
    if (changedNow != m_isPhoneChanged) {
        m_isPhoneChanged = changedNow;
        emit changed();
    }
}

// The e-mail is locked while a phone edit is pending, so only one contact changes at a time. It is
// also locked when it is verified and there is no verified phone. Example: e-mail verified and
// phone blank gives locked; both present and verified gives unlocked.
bool ProfileController::isEmailLocked() const
{
    if (m_isPhoneChanged)
        return true;
    return m_profile && m_profile->emailVerified && (blank(m_profile->phone) || !m_profile->phoneVerified);
}

// The mirror of isEmailLocked, with phone and e-mail swapped.
bool ProfileController::isPhoneLocked() const
{
    if (m_isEmailChanged)
        return true;
    return m_profile && m_profile->phoneVerified && (blank(m_profile->email) || !m_profile->emailVerified);
}

QCoro::Task<> ProfileController::updateProfile()
{
    if (m_isLoading)
        co_return;
    if (m_name.text().trimmed().isEmpty()) {
        AppSnackBar::error(QStringLiteral("Name cannot be empty"));
        co_return;
    }
    if (!isConnected()) {
        AppSnackBar::error(QStringLiteral("Internet connection required to update profile"));
        co_return;
    }
    // A changed contact turns the save into a code request; the name and image then travel as
    // route arguments.
    if (m_isEmailChanged || m_isPhoneChanged) {
        co_await sendUpdateVerificationOtp();
        co_return;
    }
    QCoro::Task<> updating = GuardedCall::run(
        this, &ProfileController::setLoading,
        [this] {
            // The contacts are passed as none, so this update carries only the name and image.
            return m_authRepository.updateProfile(m_name.text().trimmed(), std::nullopt, std::nullopt,
                                                  nonEmpty(m_imageUrl.text().trimmed()), requireToken());
        },
        [this](const UserModel &user) -> QCoro::Task<> {
            m_profile = user;
            cacheProfile(user);
            Ports::secureStore().write(SecureStorage::lastProfileSyncKey,
                                       Ports::clock().now().toString(Qt::ISODateWithMs));
            SecureStorage::saveUserData(user.id, user.name, user.phone, user.email, user.isAdmin);
            AppSnackBar::success(QStringLiteral("Profile updated successfully"));
            // The flag is lowered first so that the reload can raise it again. saved is emitted
            // only after the reload has ended.
            setLoading(false);
            QCoro::Task<> reloading = loadProfile();
            co_await reloading;
            emit saved();
        },
        AccountCall::showFailure);
    co_await updating;
}

// There is no busy check here: updateProfile checked it before calling. Only the changed contacts
// are sent.
QCoro::Task<> ProfileController::sendUpdateVerificationOtp()
{
    const std::optional<QString> email =
        m_isEmailChanged ? std::optional<QString>(m_email.text().trimmed()) : std::nullopt;
    const std::optional<QString> phone =
        m_isPhoneChanged ? std::optional<QString>(m_phone.text().trimmed()) : std::nullopt;
    QCoro::Task<> sending = GuardedCall::run(
        this, &ProfileController::setLoading,
        [this, email, phone] { return m_authRepository.sendUpdateOtp(email, phone, requireToken()); },
        [this, email, phone](const QJsonObject &answer) -> QCoro::Task<> {
            AppSnackBar::success(answer.value(QStringLiteral("message"))
                                     .toString(QStringLiteral("OTP sent for verification")));
            // The name and image are read when the answer arrives, before the one-second wait. A
            // false result from waitOnClock ends the step without navigating.
            const QString name = m_name.text().trimmed();
            const std::optional<QString> image = nonEmpty(m_imageUrl.text().trimmed());
            if (!co_await waitOnClock(1000, this))
                co_return;
            // The absent values go as null QVariants, which OtpController's textArgument reads as
            // none.
            Ports::navigator().toNamed(
                QStringLiteral("/verify-otp"),
                {{QStringLiteral("phone"), phone ? QVariant(*phone) : QVariant()},
                 {QStringLiteral("email"), email ? QVariant(*email) : QVariant()},
                 {QStringLiteral("isFromProfileUpdate"), true},
                 {QStringLiteral("newName"), name},
                 {QStringLiteral("newProfileImageUrl"), image ? QVariant(*image) : QVariant()}});
        },
        AccountCall::showFailure);
    co_await sending;
}

QCoro::Task<> ProfileController::sendVerificationOtp()
{
    if (m_isLoading)
        co_return;
    if (!isConnected()) {
        AppSnackBar::error(QStringLiteral("Internet connection required for verification"));
        co_return;
    }
    QCoro::Task<> sending = GuardedCall::run(
        this, &ProfileController::setLoading,
        [this] { return m_authRepository.sendVerificationOtp(requireToken()); },
        [this](const QJsonObject &answer) -> QCoro::Task<> {
            AppSnackBar::success(
                answer.value(QStringLiteral("message")).toString(QStringLiteral("OTP sent successfully")));
            if (!co_await waitOnClock(1000, this))
                co_return;
            // Without a loaded record nothing navigates. Each contact is passed only when it is
            // present and not yet verified.
            if (m_profile) {
                const UserModel &user = *m_profile;
                const bool phone = !blank(user.phone) && !user.phoneVerified;
                const bool email = !blank(user.email) && !user.emailVerified;
                Ports::navigator().toNamed(
                    QStringLiteral("/verify-otp"),
                    {{QStringLiteral("phone"), phone ? QVariant(*user.phone) : QVariant()},
                     {QStringLiteral("email"), email ? QVariant(*user.email) : QVariant()},
                     {QStringLiteral("isFromProfile"), true}});
            }
        },
        AccountCall::showFailure);
    co_await sending;
}

QCoro::Task<> ProfileController::deleteAccount()
{
    if (!isConnected()) {
        AppSnackBar::error(QStringLiteral("Internet connection required to delete account"));
        co_return;
    }
    ConfirmRequest request;
    request.title = QStringLiteral("Delete Account");
    request.message =
        QStringLiteral("Are you sure you want to delete your account? This action cannot be undone.");
    request.confirmText = QStringLiteral("Delete");
    request.cancelText = QStringLiteral("Cancel");
    request.confirmColor = AppColors::appRed;
    request.icon = QStringLiteral("delete");
    request.iconColor = AppColors::appRed;
    request.cancelByDefault = true;
    // Only an explicit true goes on; a dismissed dialog (none) and false both cancel.
    if (DialogHelper::showConfirmDialog(this, request) != std::optional<bool>(true))
        co_return;
    QCoro::Task<> deleting = GuardedCall::run(
        this, &ProfileController::setLoading,
        [this] { return m_authRepository.deleteOwnAccount(requireToken()); },
        [this](const QJsonObject &) {
            // The cache is cleared and the profile dropped before storage is wiped, so the screen
            // shows no leftover record.
            clearProfileCache();
            SecureStorage::clearAll();
            // The sign-in choice comes next: its form must not offer the deleted account's phone,
            // e-mail and password.
            if (m_signIn)
                m_signIn->clearForm();
            AppSnackBar::success(QStringLiteral("Account deleted successfully"));
            setLoading(false);
            // The books stay: deleting the account uploads nothing and wipes nothing.
            Ports::navigator().offAllNamed(QStringLiteral("/beforeLogin"));
        },
        AccountCall::showFailure);
    co_await deleting;
}

void ProfileController::clearProfileCache()
{
    // Removal failures are only logged; the in-memory profile is dropped either way.
    try {
        Ports::secureStore().remove(SecureStorage::cachedProfileKey);
        Ports::secureStore().remove(SecureStorage::lastProfileSyncKey);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Error clearing the profile cache: " << e.what();
    }
    m_profile.reset();
    emit changed();
}
