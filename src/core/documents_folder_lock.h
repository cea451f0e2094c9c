#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Keeps a second Tolven away from a documents folder that one already uses: two processes writing
// the same book would each keep its own idea of balances and counters. The lock is a file in the
// folder, held while this object lives; a lock left behind by a process that no longer runs is
// taken over.
class DocumentsFolderLock
{
public:
    static inline const QString fileName = QStringLiteral("tolven.lock");

    explicit DocumentsFolderLock(const QString &folder);
    ~DocumentsFolderLock();

    // True when this process now holds the folder. False only when another running Tolven holds it;
    // a folder where no lock can be written (read-only media) is not refused here, the book's own
    // opening reports it.
    bool tryLock();

    // The message shown when tryLock() refused.
    QString refusalText() const;

private:
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
};
