#include "core/controller_registry.h"
#include "support/recording_ports.h"

#include <QObject>
#include <QStringList>

namespace {

// Every controller writes its life events into one shared journal.
QStringList &journal()
{
    static QStringList entries;
    return entries;
}

class FirstController : public Controller
{
    Q_OBJECT
public:
    explicit FirstController(int tag = 0) : tag(tag) { journal() << QStringLiteral("make First"); }
    void onInit() override { journal() << QStringLiteral("init First"); }
    void onClose() override { journal() << QStringLiteral("close First"); }
    int tag;
};

class SecondController : public Controller
{
    Q_OBJECT
public:
    void onInit() override { journal() << QStringLiteral("init Second"); }
    void onClose() override { journal() << QStringLiteral("close Second"); }
};

class PermanentController : public Controller
{
    Q_OBJECT
public:
    void onClose() override { journal() << QStringLiteral("close Permanent"); }
};

// Finds itself during its own initialisation, as controllers that start loads do.
class SelfFindingController : public Controller
{
    Q_OBJECT
public:
    void onInit() override
    {
        foundItself = ControllerRegistry::instance().isRegistered<SelfFindingController>();
    }
    bool foundItself = false;
};

class ControllerRegistryTest : public PortsTest
{
protected:
    void SetUp() override
    {
        PortsTest::SetUp();
        journal().clear();
    }
};

TEST_F(ControllerRegistryTest, FirstInstanceWinsAndLaterFactoriesAreNotRun)
{
    auto *first = registry().put<FirstController>([] { return new FirstController(1); });
    auto *again = registry().put<FirstController>([] { return new FirstController(2); });
    EXPECT_EQ(first, again);
    EXPECT_EQ(registry().find<FirstController>()->tag, 1);
    EXPECT_EQ(journal(), (QStringList{"make First", "init First"}));
}

TEST_F(ControllerRegistryTest, KeepsRegistrationOrderAndInitialisesEachAtOnce)
{
    registry().put<SecondController>(true);
    registry().put<FirstController>();
    registry().put<PermanentController>(true);
    EXPECT_EQ(registry().registeredNames(),
              (QStringList{"SecondController", "FirstController", "PermanentController"}));
    EXPECT_EQ(journal(), (QStringList{"init Second", "make First", "init First"}));
}

TEST_F(ControllerRegistryTest, FindThrowsWhileAbsentAndRemoveCloses)
{
    EXPECT_THROW(registry().find<FirstController>(), ControllerNotFound);
    EXPECT_FALSE(registry().isRegistered<FirstController>());
    EXPECT_EQ(registry().tryFind<FirstController>(), nullptr);
    try {
        registry().find<FirstController>();
    } catch (const ControllerNotFound &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf("FirstController"), -1);
    }

    QPointer<FirstController> made = registry().put<FirstController>();
    EXPECT_TRUE(registry().remove<FirstController>());
    EXPECT_TRUE(made.isNull());
    EXPECT_FALSE(registry().remove<FirstController>());
    EXPECT_EQ(journal().last(), "close First");
}

TEST_F(ControllerRegistryTest, RegisteredBeforeItsInitialisationRuns)
{
    EXPECT_TRUE(registry().put<SelfFindingController>()->foundItself);
}

TEST_F(ControllerRegistryTest, PageOwnedControllersGoWithTheirPagePermanentOnesStay)
{
    auto *page = new QObject;
    {
        ControllerRegistry::PageScope scope;
        registry().put<FirstController>();
        registry().put<PermanentController>(true);
        registry().put<SecondController>();
        scope.bindTo(page);
    }
    EXPECT_TRUE(registry().isRegistered<FirstController>());
    delete page;
    EXPECT_FALSE(registry().isRegistered<FirstController>());
    EXPECT_FALSE(registry().isRegistered<SecondController>());
    EXPECT_TRUE(registry().isRegistered<PermanentController>());
    // Newest first, like pages unwinding their own registrations.
    EXPECT_EQ(journal().mid(journal().indexOf("close Second")), (QStringList{"close Second", "close First"}));
}

TEST_F(ControllerRegistryTest, AControllerRegisteredEarlierKeepsItsOwnerWhenAPageRegistersItAgain)
{
    registry().put<FirstController>();
    auto *page = new QObject;
    {
        ControllerRegistry::PageScope scope;
        registry().put<FirstController>();
        scope.bindTo(page);
    }
    delete page;
    EXPECT_TRUE(registry().isRegistered<FirstController>());
}

TEST_F(ControllerRegistryTest, ExplicitOwnerAndFailedPageBuild)
{
    auto *owner = new QObject;
    registry().put<SecondController>(false, owner);
    {
        ControllerRegistry::PageScope scope;
        registry().put<FirstController>();
        // no bindTo: the page builder failed
    }
    EXPECT_FALSE(registry().isRegistered<FirstController>());
    EXPECT_TRUE(registry().isRegistered<SecondController>());
    delete owner;
    EXPECT_FALSE(registry().isRegistered<SecondController>());
}

} // namespace

#include "controller_registry_test.moc"
