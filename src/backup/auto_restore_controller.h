#pragma once

#include "core/controller.h"

#include <QString>

// The progress of the restore that follows a sign-in, shown by the auto-restore screen. Only
// updateProgress changes it; the sign-in reports its steps through it.
class AutoRestoreController : public Controller
{
    Q_OBJECT

public:
    double restoreProgress() const { return m_restoreProgress; }
    const QString &restoreStatus() const { return m_restoreStatus; }

    void updateProgress(const QString &status, double progress)
    {
        m_restoreStatus = status;
        m_restoreProgress = progress;
        emit changed();
    }

signals:
    void changed();

private:
    double m_restoreProgress = 0.0;
    QString m_restoreStatus = QStringLiteral("শুরু হচ্ছে...");
};
