#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Pictures of persons, fetched from the web addresses that users type. Only http and https are
// fetched, a picture may not exceed maxBytes, and a fetch that takes longer than timeoutMs is
// abandoned. Results (pictures and failures) are kept for the run, so that a list that repaints
// asks the network once per address.
class RemoteImageLoader : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        None,
        Loading,
        Loaded,
        Failed
    };

    static constexpr qint64 maxBytes = 5 * 1024 * 1024;
    static constexpr int timeoutMs = 15000;

    static RemoteImageLoader &instance();

    // The address as a fetchable URL: trimmed, http or https with a host; an invalid URL otherwise.
    static QUrl fetchableUrl(const QString &address);

    State state(const QString &address) const;
    QImage image(const QString &address) const;
    // Received and total bytes of a running fetch (total -1 while unknown).
    std::pair<qint64, qint64> progress(const QString &address) const;

    // Starts a fetch unless the address is loaded, failed or being fetched; a refused address
    // fails at once.
    void request(const QString &address);

    // Forgets pictures and failures; for tests.
    void clear();

signals:
    void progressed(const QString &address, qint64 received, qint64 total);
    // The address was loaded or failed.
    void finished(const QString &address);

private:
    explicit RemoteImageLoader(QObject *parent = nullptr);
    void fail(const QString &address);
    void complete(const QString &address, QNetworkReply *reply);

    QNetworkAccessManager *m_network;
    QHash<QString, QImage> m_images;
    QSet<QString> m_failed;
    QHash<QString, std::pair<qint64, qint64>> m_loading;
};
