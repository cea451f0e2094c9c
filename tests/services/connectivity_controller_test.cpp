/*
 * Tests ConnectivityController as it is driven through the recording `connectivity` port from
 * PortsTest. Its `kinds` is the answer to a query, and `report` pushes a change as if the platform
 * sent it. Console output is captured by swapping in a message handler that appends to a static
 * list, and the old handler is put back in TearDown. The cases cover the first query, a logged
 * reconnection, a manual check that does not change state, and silence after the controller is
 * removed.
 */
#include "services/connectivity_controller.h"
#include "support/recording_ports.h"

#include <QSignalSpy>

namespace {

// The list is a function-local static because the handler is a plain function with no test object
// to write into; SetUp clears it for each test.
QStringList &consoleLines()
{
    static QStringList lines;
    return lines;
}

// The type and context are ignored, so debug, warning and info messages all land in the list as
// bare text.
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    consoleLines() << message;
}

class ConnectivityControllerTest : public PortsTest
{
protected:
    void SetUp() override
    {
        PortsTest::SetUp();
        consoleLines().clear();
        // The previous handler is kept so TearDown can restore it and later tests log normally.
        m_previous = qInstallMessageHandler(captureMessages);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previous);
        PortsTest::TearDown();
    }

private:
    QtMessageHandler m_previous = nullptr;
};

// Registering sends exactly one query, and a wifi link alongside a vpn counts as connected.
TEST_F(ConnectivityControllerTest, FirstAnswerDecidesAndWifiWithVpnIsConnected)
{
    connectivity.kinds = {"wifi", "vpn"};
    auto *controller = registry().put<ConnectivityController>(true);
    EXPECT_TRUE(controller->isConnected());
    EXPECT_EQ(connectivity.queries, 1);
}

// The spy counts two changes, going offline on "none" and back online on "ethernet". The later
// switch to "wifi" stays connected, so it neither logs again nor signals.
TEST_F(ConnectivityControllerTest, NoneThenEthernetReconnectsAndSaysSoOnce)
{
    auto *controller = registry().put<ConnectivityController>(true);
    QSignalSpy spy(controller, &ConnectivityController::isOfflineChanged);
    connectivity.report({"none"});
    EXPECT_FALSE(controller->isConnected());
    EXPECT_TRUE(controller->isOffline());
    connectivity.report({"ethernet"});
    EXPECT_TRUE(controller->isConnected());
    EXPECT_EQ(consoleLines(), QStringList{"Internet connected"});
    connectivity.report({"wifi"});
    EXPECT_EQ(consoleLines(), QStringList{"Internet connected"});
    EXPECT_EQ(spy.size(), 2);
}

// checkConnectivity returns true for the new "mobile" answer, but the controller stays offline and
// logs nothing; here only a reported change moves the state.
TEST_F(ConnectivityControllerTest, OfflineAtStartAndCheckingLeavesTheStateAlone)
{
    connectivity.kinds = {"none"};
    auto *controller = registry().put<ConnectivityController>(true);
    EXPECT_TRUE(controller->isOffline());
    connectivity.kinds = {"mobile"};
    EXPECT_TRUE(controller->checkConnectivity());
    EXPECT_TRUE(controller->isOffline());
    EXPECT_TRUE(consoleLines().isEmpty());
}

// The QPointer turns null once removal deletes the controller, and the reports that follow produce
// no console lines.
TEST_F(ConnectivityControllerTest, StopsListeningWhenClosed)
{
    QPointer<ConnectivityController> controller = registry().put<ConnectivityController>();
    registry().remove<ConnectivityController>();
    EXPECT_TRUE(controller.isNull());
    connectivity.report({"none"});
    connectivity.report({"wifi"});
    EXPECT_TRUE(consoleLines().isEmpty());
}

} // namespace
