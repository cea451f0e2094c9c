/*
 * Tests the shared RemoteImageLoader against a local QHttpServer that serves a small red PNG, a
 * body larger than the loader's byte cap, and plain text. Each test clears the singleton before
 * and after it runs. fetch() requests an address and spins the event loop until that address's
 * state leaves Loading, so each check reads a settled Loaded or Failed state.
 */
#include "core/remote_image_loader.h"
#include "support/wait_until.h"

#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class RemoteImageLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The singleton keeps a state per address for the whole run, and the refused addresses
        // repeat between tests, so this clearing keeps one test's results out of another.
        RemoteImageLoader::instance().clear();
        // The 8×6 size is what the Loaded test checks after decoding.
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        m_server.route(QStringLiteral("/small.png"),
                       [this] { return QHttpServerResponse(QByteArrayLiteral("image/png"), m_png); });
        m_server.route(QStringLiteral("/huge.png"), [] {
            // The body is 1024 bytes over maxBytes.
            return QHttpServerResponse(QByteArrayLiteral("image/png"),
                                       QByteArray(RemoteImageLoader::maxBytes + 1024, 'x'));
        });
        m_server.route(QStringLiteral("/text"),
                       [] { return QHttpServerResponse(QStringLiteral("not a picture")); });
        // Port 0 lets the system pick a free port; listen returns 0 when it fails, hence the
        // assertion.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
        ASSERT_NE(m_port, 0);
    }
    void TearDown() override { RemoteImageLoader::instance().clear(); }

    QString address(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path));
    }

    RemoteImageLoader::State fetch(const QString &url)
    {
        auto &loader = RemoteImageLoader::instance();
        loader.request(url);
        waitUntil([&] { return loader.state(url) != RemoteImageLoader::State::Loading; });
        return loader.state(url);
    }

    QHttpServer m_server;
    QByteArray m_png;
    quint16 m_port = 0;
};

} // namespace

TEST_F(RemoteImageLoaderTest, OnlyWebAddressesAreFetched)
{
    for (const char *refused :
         {"file:///etc/passwd", "ftp://example.com/a.png", "data:image/png;base64,AAAA",
          "javascript:alert(1)", "qrc:/logo.svg", "/tmp/a.png", "http://", "not a url"}) {
        EXPECT_FALSE(RemoteImageLoader::fetchableUrl(QString::fromLatin1(refused)).isValid()) << refused;
        EXPECT_EQ(fetch(QString::fromLatin1(refused)), RemoteImageLoader::State::Failed) << refused;
    }
    // A padded https address must be accepted, so surrounding spaces are trimmed before the check.
    EXPECT_TRUE(RemoteImageLoader::fetchableUrl(QStringLiteral(" https://example.com/p.jpg ")).isValid());
}

TEST_F(RemoteImageLoaderTest, APictureIsLoadedOnceAndKept)
{
    ASSERT_EQ(fetch(address("/small.png")), RemoteImageLoader::State::Loaded);
    EXPECT_EQ(RemoteImageLoader::instance().image(address("/small.png")).size(), QSize(8, 6));
    // The spy is made after the first load, so it only sees what a repeated request of a kept
    // picture emits, and that must be nothing.
    QSignalSpy finished(&RemoteImageLoader::instance(), &RemoteImageLoader::finished);
    RemoteImageLoader::instance().request(address("/small.png"));
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(RemoteImageLoaderTest, OversizedAndUndecodableBodiesFail)
{
    EXPECT_EQ(fetch(address("/huge.png")), RemoteImageLoader::State::Failed);
    EXPECT_EQ(fetch(address("/text")), RemoteImageLoader::State::Failed);
    // No route is registered for /missing, so the server answers with an error status rather than
    // a body.
    EXPECT_EQ(fetch(address("/missing")), RemoteImageLoader::State::Failed);
}
