/*
 * Serializes online uploads: the first request runs the upload itself, and later requests made
 * meanwhile share one pending Round, which that first coroutine runs after its own upload and then
 * reports to every waiter through the ended signal.
 */
#include "backup/serial_uploads.h"

#include <QCoroSignal>
#include <QPointer>

// The upload that waiting requests share; it tells them its outcome once.
class SerialUploads::Round : public QObject
{
    Q_OBJECT

public:
    bool showMessage = false;
    bool done = false;
    UploadOutcome outcome;

signals:
    void ended();
};

SerialUploads::SerialUploads(Upload upload, QObject *parent) : QObject(parent), m_upload(std::move(upload)) {}

SerialUploads::~SerialUploads()
{
    // An empty outcome reads as not accepted, so requests still queued resume instead of waiting
    // on a round nobody will run.
    if (m_next)
        finish(m_next, UploadOutcome{});
}

void SerialUploads::finish(const std::shared_ptr<Round> &round, UploadOutcome outcome)
{
    round->done = true;
    round->outcome = outcome;
    emit round->ended();
}

QCoro::Task<UploadOutcome> SerialUploads::request(bool showMessage)
{
    if (m_running) {
        if (!m_next)
            m_next = std::make_shared<Round>();
        // One of the joined requests wanting the notice is enough to show it.
        m_next->showMessage = m_next->showMessage || showMessage;
        const std::shared_ptr<Round> round = m_next;
        if (!round->done)
            co_await qCoro(round.get(), &Round::ended);
        co_return round->outcome;
    }

    m_running = true;
    // Members are read after each await; if this object is destroyed meanwhile the loop stops, and
    // the destructor has ended the pending round.
    QPointer<SerialUploads> self(this);
    const UploadOutcome outcome = co_await m_upload(showMessage);
    while (self && m_next) {
        const std::shared_ptr<Round> round = std::move(m_next);
        m_next.reset();
        const UploadOutcome next = co_await m_upload(round->showMessage);
        finish(round, next);
    }
    if (self)
        m_running = false;
    co_return outcome;
}

#include "serial_uploads.moc"
