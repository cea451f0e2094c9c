#pragma once

#include <QString>
#include <optional>

// The phone platforms' SMS code service (app signature, one SMS through the user-consent prompt).
// The desktop has no such service: every request fails with a text that the callers only log.
class SmsCodeService
{
public:
    struct Result
    {
        enum class Kind
        {
            Success,
            Cancelled,
            Failure
        };
        Kind kind = Kind::Failure;
        std::optional<QString> value;
        QString error;
    };

    static SmsCodeService &instance();

    Result getAppSignature();
    Result requestSmsWithUserConsent();
    void removeUserConsentListener();
    void removeSmsRetrieverListener();

private:
    SmsCodeService() = default;
};

// The SMS code source of the six-cell code field.
class SmsRetrieverImpl
{
public:
    // The code of one SMS, or none (always none on the desktop, after a log line).
    std::optional<QString> getSmsCode();
    void dispose();
};
