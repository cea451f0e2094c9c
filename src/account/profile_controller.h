#pragma once

#include "account/auth_repository.h"
#include "account/text_holder.h"
#include "account/user_model.h"
#include "core/controller.h"

#include <QCoroTask>
#include <QPointer>
#include <optional>

class AuthController;
class ConnectivityController;

// The signed-in account's profile: loaded from the service (or, offline and after a failed load,
// from the cache in the secure store), the name and image address updated, a contact changed through
// a code, unverified contacts verified, and the account deleted.
class ProfileController : public Controller
{
    Q_OBJECT

public:
    // Online per `connectivity`; without one (a book opened without the shell) it is offline and
    // has no signed-in session to leave. A deleted account's sign-in form is emptied in `signIn`.
    ProfileController(ConnectivityController *connectivity, AuthController *signIn);

    void onInit() override;
    void onClose() override;

    TextHolder *nameController() { return &m_name; }
    TextHolder *emailController() { return &m_email; }
    TextHolder *phoneController() { return &m_phone; }
    TextHolder *imageUrlController() { return &m_imageUrl; }

    bool isLoading() const { return m_isLoading; }
    const std::optional<UserModel> &profile() const { return m_profile; }
    bool isEmailChanged() const { return m_isEmailChanged; }
    bool isPhoneChanged() const { return m_isPhoneChanged; }
    // Connected per the connectivity controller; without one, offline.
    bool isConnected() const;
    // The last fetch of the record failed: what is shown was saved on this computer.
    bool isServiceUnreachable() const { return m_unreachable; }
    static inline const QString unreachableText = QStringLiteral(
        "The account service cannot be reached. These are the details saved on this computer.");

    // Run by the profile screen each time it opens.
    QCoro::Task<> loadProfile();
    QCoro::Task<> updateProfile();
    QCoro::Task<> sendVerificationOtp();
    QCoro::Task<> deleteAccount();
    void clearProfileCache();

    // The lock rules of the two contact fields.
    bool isEmailLocked() const;
    bool isPhoneLocked() const;

    AuthRepository &authRepository() { return m_authRepository; }

signals:
    void changed();
    // The name and image address were stored and the record read back into the fields.
    void saved();

private:
    bool loadFromCache();
    void cacheProfile(const UserModel &user);
    void updateControllers(const UserModel &user);
    void onEmailChanged();
    void onPhoneChanged();
    QCoro::Task<> sendUpdateVerificationOtp();
    void setLoading(bool loading);
    static std::optional<QString> storedToken();
    // The stored token; throws "Not logged in" without one.
    static QString requireToken();

    QPointer<ConnectivityController> m_connectivity;
    QPointer<AuthController> m_signIn;
    AuthRepository m_authRepository;
    TextHolder m_name;
    TextHolder m_email;
    TextHolder m_phone;
    TextHolder m_imageUrl;
    bool m_isLoading = false;
    bool m_unreachable = false;
    std::optional<UserModel> m_profile;
    std::optional<QString> m_originalEmail;
    std::optional<QString> m_originalPhone;
    bool m_isEmailChanged = false;
    bool m_isPhoneChanged = false;
    bool m_listening = false;
};
