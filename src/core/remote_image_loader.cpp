/*
 * Fetches pictures over http or https with one network manager, decodes them scaled down, and
 * keeps each trimmed address in at most one of three tables: pictures, failures or running fetches
 * with their progress. request() starts a reply whose progress handler aborts anything over
 * maxBytes and whose finished handler calls complete(), which either stores the picture or calls
 * fail(). Both outcomes emit finished(), after which state() answers Loaded or Failed until
 * clear().
 */
#include "core/remote_image_loader.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Decoded pictures are shown as avatars; a larger decode is refused rather than allocated.
constexpr int decodeLimitMb = 64;
// Longest side kept, in pixels: a 1024×512 picture is decoded at 256×128.
constexpr int keptEdge = 256;

} // namespace

RemoteImageLoader &RemoteImageLoader::instance()
{
    // Never deleted, so it is not destroyed with the other statics at exit.
    static RemoteImageLoader *loader = new RemoteImageLoader;
    return *loader;
}

RemoteImageLoader::RemoteImageLoader(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    // Redirects from https to http are refused.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QUrl RemoteImageLoader::fetchableUrl(const QString &address)
{
    // StrictMode refuses malformed addresses instead of repairing them; the scheme is lowercased
    // so "HTTPS" passes.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return {};
    return url;
}

RemoteImageLoader::State RemoteImageLoader::state(const QString &address) const
{
    const QString key = address.trimmed();
    if (m_images.contains(key))
        return State::Loaded;
    if (m_failed.contains(key))
        return State::Failed;
    if (m_loading.contains(key))
        return State::Loading;
    return State::None;
}

QImage RemoteImageLoader::image(const QString &address) const
{
    return m_images.value(address.trimmed());
}

std::pair<qint64, qint64> RemoteImageLoader::progress(const QString &address) const
{
    return m_loading.value(address.trimmed(), {0, -1});
}

void RemoteImageLoader::request(const QString &address)
{
    const QString key = address.trimmed();
    // Loaded, failed or running addresses are not fetched again, so a repainting list asks the
    // network once.
    if (state(key) != State::None)
        return;
    const QUrl url = fetchableUrl(key);
    if (!url.isValid()) {
        fail(key);
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = m_network->get(request);
    m_loading.insert(key, {0, -1});
    connect(reply, &QNetworkReply::downloadProgress, this, [this, key, reply](qint64 received, qint64 total) {
        // An announced total over the cap aborts before the body arrives; the abort ends the reply
        // with an error, which complete() turns into a failure.
        if (received > maxBytes || total > maxBytes) {
            reply->abort();
            return;
        }
        m_loading[key] = {received, total};
        emit progressed(key, received, total);
    });
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] {
        // Deleted later, since the reply is still emitting finished.
        reply->deleteLater();
        complete(key, reply);
    });
}

void RemoteImageLoader::complete(const QString &address, QNetworkReply *reply)
{
    // A fetch forgotten by clear() while it ran is dropped rather than stored.
    if (!m_loading.contains(address))
        return;
    if (reply->error() != QNetworkReply::NoError) {
        fail(address);
        return;
    }
    // One byte past the cap is read, so a body of exactly maxBytes passes and a larger one is
    // detected.
    const QByteArray body = reply->read(maxBytes + 1);
    if (body.size() > maxBytes) {
        fail(address);
        return;
    }
    QBuffer buffer;
    buffer.setData(body);
    QImageReader reader(&buffer);
    // The limit is in megabytes; a decode needing more makes read() return a null image.
    reader.setAllocationLimit(decodeLimitMb);
    // Kept small: pictures are shown as avatars and previews, and the cache keeps them for the run.
    const QSize full = reader.size();
    // Only the header is read for the size; an unknown size skips scaling.
    if (full.isValid() && (full.width() > keptEdge || full.height() > keptEdge))
        reader.setScaledSize(full.scaled(keptEdge, keptEdge, Qt::KeepAspectRatio));
    const QImage decoded = reader.read();
    if (decoded.isNull()) {
        fail(address);
        return;
    }
    m_loading.remove(address);
    m_images.insert(address, decoded);
    emit finished(address);
}

void RemoteImageLoader::fail(const QString &address)
{
    m_loading.remove(address);
    m_failed.insert(address);
    emit finished(address);
}

void RemoteImageLoader::clear()
{
    m_images.clear();
    m_failed.clear();
    m_loading.clear();
}
