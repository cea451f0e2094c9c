/*
 * A desktop SMS code service: each request returns a Failure result with the same unavailable
 * text, and removing either listener only writes a log line. getSmsCode asks the single shared
 * service for the app signature and then for one SMS. From a successful message it takes the first
 * run of four to eight digits. On the desktop both requests fail, so it logs and returns none.
 * dispose removes both listeners through the same instance.
 */
#include "account/sms_code_service.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

const QString unavailable = QStringLiteral("SMS code retrieval is not available on this platform");

} // namespace

SmsCodeService &SmsCodeService::instance()
{
    // A function-local static, built on the first call and returned to every later caller.
    static SmsCodeService service;
    return service;
}

SmsCodeService::Result SmsCodeService::getAppSignature()
{
    // Failure with no value, and the shared text as its error.
    return {Result::Kind::Failure, std::nullopt, unavailable};
}

SmsCodeService::Result SmsCodeService::requestSmsWithUserConsent()
{
    return {Result::Kind::Failure, std::nullopt, unavailable};
}

void SmsCodeService::removeUserConsentListener()
{
    qInfo().noquote() << "SMS user-consent listener: nothing to remove (" + unavailable + ")";
}

void SmsCodeService::removeSmsRetrieverListener()
{
    qInfo().noquote() << "SMS retriever listener: nothing to remove (" + unavailable + ")";
}

std::optional<QString> SmsRetrieverImpl::getSmsCode()
{
    auto &service = SmsCodeService::instance();
    try {
        const auto signature = service.getAppSignature();
        // The signature is only logged, so a failed signature never stops the SMS request below.
        if (signature.kind == SmsCodeService::Result::Kind::Success && signature.value)
            qInfo().noquote() << "App Signature: " + *signature.value;
        else
            qInfo().noquote() << "Failed to get app signature: " + signature.error;
        const auto sms = service.requestSmsWithUserConsent();
        switch (sms.kind) {
        case SmsCodeService::Result::Kind::Success: {
            // The first run of four to eight digits in the message.
            static const QRegularExpression digits(QStringLiteral("\\d{4,8}"));
            // Greedy and unanchored: "Your code is 482913." gives "482913", "1234567890" gives
            // "12345678", and "code 123" gives none.
            const auto match = digits.match(sms.value.value_or(QString()));
            return match.hasMatch() ? std::optional<QString>(match.captured()) : std::nullopt;
        }
        case SmsCodeService::Result::Kind::Cancelled:
            qInfo().noquote() << "User canceled SMS consent dialog";
            return std::nullopt;
        case SmsCodeService::Result::Kind::Failure:
            qInfo().noquote() << "Error getting SMS: " + sms.error;
            return std::nullopt;
        }
    } catch (const std::exception &e) {
        qInfo().noquote() << "Error in getSmsCode: " << e.what();
    }
    return std::nullopt;
}

void SmsRetrieverImpl::dispose()
{
    SmsCodeService::instance().removeUserConsentListener();
    SmsCodeService::instance().removeSmsRetrieverListener();
}
