#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QTcpSocket;

// What the browser sign-in hands to the account service: the authorisation code, the redirect
// address it was issued for and the PKCE verifier that proves this application asked for it.
struct DesktopAuthResult
{
    QString authCode;
    QString redirectUri;
    QString codeVerifier;

    // {"auth_code", "redirect_uri", "code_verifier"}, in this order.
    QByteArray toJson() const;
};

// Google sign-in on the desktop: the authorisation-code flow for native applications with PKCE
// (S256) and a redirect to a listener on the loopback address.
//
// Safety of the flow:
// - the verifier is 32 bytes of the system's secure random source; a random `state` goes with the
//   request and must come back unchanged (compared in constant time);
// - the listener binds 127.0.0.1 on a port the system picks, once, and the redirect address names
//   exactly that address and port;
// - every local user can read a browser's command line and reach a loopback port: the browser is
//   opened at a private file (owner-only, in the user's runtime folder, removed when the sign-in
//   ends) that forwards to a one-time start address on the listener, which sends it on to the
//   authorisation address. The listener answers only connections of this user's own programs (on
//   Linux the socket's owner in the system's socket tables) and refuses others with 403 while the
//   wait goes on. A second visit of the start address ends the sign-in as cancelled;
// - at most `maxConnections` connections are held; one that has sent no request within
//   `idleLimitMs` is closed, and the one waiting longest makes room for a new one;
// - only a GET on the redirect path carrying this sign-in's state and a code or an error ends the
//   wait; anything else (a redirect with another state, an icon request, a probe, another path or
//   method) gets 404 and the wait goes on;
// - the pages echo nothing from the request; the whole wait is limited to 60 seconds.
class DesktopGoogleAuth
{
public:
    DesktopGoogleAuth() = delete;

    static constexpr int waitLimitMs = 60'000;
    static constexpr int idleLimitMs = 5'000;
    static constexpr int maxConnections = 16;
    static inline const QString redirectPath = QStringLiteral("/callback");
    static inline const QString openFailedText = QStringLiteral("Could not open browser");

    // 43 characters of the base64url alphabet, from 32 secure random bytes.
    static QString generateCodeVerifier();
    // base64url(SHA-256(verifier)) without padding.
    static QString generateCodeChallenge(const QString &verifier);
    static QString generateState();
    // Equal texts, compared without an early exit.
    static bool sameSecret(const QString &a, const QString &b);

    // The authorisation endpoint (a build setting; without one, the account service's own stand-in
    // page), invalid when it is not an allowed address (WebServiceAddress::isAllowed), and the
    // client id of this application (a build setting).
    static QUrl authorisationEndpoint();
    static QString clientId();
    static QUrl authorisationUrl(const QUrl &endpoint, const QString &clientId, const QString &redirectUri,
                                 const QString &challenge, const QString &state);

    // Opens the browser at the start address and waits for the redirect. None when the user or
    // Google refused, the start address was opened twice, the limit passed, or `owner` went away.
    // Throws with "Could not open browser" when the browser cannot be opened, with the refusal that
    // every call to the service gives when the authorisation address is not allowed, and with the
    // system's text when no loopback port can be had.
    static QCoro::Task<std::optional<DesktopAuthResult>> getAuthCode(QObject *owner = nullptr);

    // The user id owning the peer of a connection to the listener; none when it cannot be told.
    using PeerOwner = std::function<std::optional<uint>(const QTcpSocket &)>;
    // Replaces the system's answer (for tests that play another user); an empty one restores it.
    static void setPeerOwner(PeerOwner lookup);
};
