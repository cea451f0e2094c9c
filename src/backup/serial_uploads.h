#pragma once

#include "backup/online_backup_service.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>

// Runs the online uploads one at a time, so that an older snapshot of the book never lands on the
// service after a newer one.
//
// A request while an upload runs does not start a second one beside it: it joins the one upload
// that follows, which starts when the running one ends and reads the book afresh then. However many
// requests arrive meanwhile, at most one upload is in flight and at most one more is waiting. Every
// request answers the outcome of the upload that served it.
class SerialUploads : public QObject
{
    Q_OBJECT

public:
    // Makes one upload; `showMessage` says whether it shows its outcome notice.
    using Upload = std::function<QCoro::Task<UploadOutcome>(bool showMessage)>;

    explicit SerialUploads(Upload upload, QObject *parent = nullptr);
    // Requests still waiting for their turn end as failed.
    ~SerialUploads() override;

    QCoro::Task<UploadOutcome> request(bool showMessage);

    bool isRunning() const { return m_running; }
    bool hasWaiting() const { return m_next != nullptr; }

private:
    class Round;
    static void finish(const std::shared_ptr<Round> &round, UploadOutcome outcome);

    Upload m_upload;
    bool m_running = false;
    std::shared_ptr<Round> m_next;
};
