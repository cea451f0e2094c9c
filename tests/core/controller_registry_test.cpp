/*
 * Tests a registry that holds at most one controller per type, built by an optional factory and
 * initialised as soon as it is put. Each controller logs its construction, initialisation and
 * closing to a shared journal, so the tests can check both the order of events and which factory
 * ran. The tests use the fixture's registry() to put, find and remove controllers. PageScope,
 * bindTo, an explicit owner and closePage tie a controller's life to pages. A controller put with
 * true stays registered when its page goes.
 */
#include "core/controller_registry.h"
#include "support/recording_ports.h"

#include <QObject>
#include <QStringList>

namespace {

// Every controller writes its life events into one shared journal.
QStringList &journal()
{
    // A function-local static, so every test and every controller shares one list; SetUp clears it
    // before each test.
    static QStringList entries;
    return entries;
}

// The constructor logs "make First", so a factory that never ran leaves no entry. The tag shows
// which factory built the instance that was kept.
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

// It has no onInit, so putting it adds nothing to the journal; only its closing would show.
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
        // Cleared after the base SetUp, so the journal holds only this test's events.
        journal().clear();
    }
};

TEST_F(ControllerRegistryTest, FirstInstanceWinsAndLaterFactoriesAreNotRun)
{
    // The second put returns the existing instance and never calls its factory: the journal has
    // one "make First", and the tag stays 1.
    auto *first = registry().put<FirstController>([] { return new FirstController(1); });
    auto *again = registry().put<FirstController>([] { return new FirstController(2); });
    EXPECT_EQ(first, again);
    EXPECT_EQ(registry().find<FirstController>()->tag, 1);
    EXPECT_EQ(journal(), (QStringList{"make First", "init First"}));
}

TEST_F(ControllerRegistryTest, KeepsRegistrationOrderAndInitialisesEachAtOnce)
{
    // Registered names follow the order of the put calls. Each put initialises its controller
    // before returning, so "init Second" comes before "make First".
    registry().put<SecondController>(true);
    registry().put<FirstController>();
    registry().put<PermanentController>(true);
    EXPECT_EQ(registry().registeredNames(),
              (QStringList{"SecondController", "FirstController", "PermanentController"}));
    EXPECT_EQ(journal(), (QStringList{"init Second", "make First", "init First"}));
}

TEST_F(ControllerRegistryTest, FindThrowsWhileAbsentAndRemoveCloses)
{
    // While no FirstController is registered, find throws, isRegistered is false and tryFind
    // returns null. The exception text names the missing type.
    EXPECT_THROW(registry().find<FirstController>(), ControllerNotFound);
    EXPECT_FALSE(registry().isRegistered<FirstController>());
    EXPECT_EQ(registry().tryFind<FirstController>(), nullptr);
    try {
        registry().find<FirstController>();
    } catch (const ControllerNotFound &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf("FirstController"), -1);
    }

    // The QPointer clears when the controller is deleted. This shows that a successful remove both
    // calls onClose and deletes the controller.
    QPointer<FirstController> made = registry().put<FirstController>();
    EXPECT_TRUE(registry().remove<FirstController>());
    EXPECT_TRUE(made.isNull());
    // A second remove finds nothing and returns false.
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
        // Controllers put without true while the scope lives are bound to the page by bindTo, so
        // deleting the page unregisters and closes them. The permanent one stays.
        ControllerRegistry::PageScope scope;
        registry().put<FirstController>();
        registry().put<PermanentController>(true);
        registry().put<SecondController>();
        scope.bindTo(page);
    }
    // Ending the scope after bindTo leaves the controllers registered until the page itself goes.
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
        // This put returns the controller registered before the scope, so the page does not become
        // its owner and deleting the page leaves it.
        registry().put<FirstController>();
        scope.bindTo(page);
    }
    delete page;
    EXPECT_TRUE(registry().isRegistered<FirstController>());
}

TEST_F(ControllerRegistryTest, ExplicitOwnerAndFailedPageBuild)
{
    auto *owner = new QObject;
    // false with an explicit owner: the controller goes when owner is deleted, independent of any
    // page scope.
    registry().put<SecondController>(false, owner);
    {
        ControllerRegistry::PageScope scope;
        registry().put<FirstController>();
        // no bindTo: the page builder failed
    }
    // The scope ended without bindTo, so the controllers it collected are removed when it ends.
    EXPECT_FALSE(registry().isRegistered<FirstController>());
    EXPECT_TRUE(registry().isRegistered<SecondController>());
    delete owner;
    EXPECT_FALSE(registry().isRegistered<SecondController>());
}

// A navigator closes a page and deletes it a turn later; in between the page may still be laid out
// and painted, and a page of the same kind may open.
TEST_F(ControllerRegistryTest, AClosedPageKeepsItsControllersAliveButOutOfTheRegistry)
{
    auto *page = new QObject;
    // A child of the page: closePage also takes out controllers owned by the page's children.
    auto *field = new QObject(page); // a widget of the page that holds a controller of its own
    {
        ControllerRegistry::PageScope scope;
        registry().put<FirstController>();
        scope.bindTo(page);
    }
    QPointer<FirstController> first = registry().find<FirstController>();
    QPointer<SecondController> second = registry().put<SecondController>(false, field);

    // closePage unregisters the page's controllers without deleting or closing them, so the page
    // can still be used until it is deleted.
    registry().closePage(page);
    EXPECT_FALSE(registry().isRegistered<FirstController>());
    EXPECT_FALSE(registry().isRegistered<SecondController>());
    EXPECT_TRUE(first && second);
    EXPECT_FALSE(journal().contains("close First"));

    auto *next = new QObject;
    {
        ControllerRegistry::PageScope scope;
        // The closed page's instance is no longer registered, so this put builds a new one, owned
        // by next.
        EXPECT_NE(registry().put<FirstController>(), first.data());
        scope.bindTo(next);
    }
    // Deleting the closed page deletes and closes its old controllers. The newer instance belongs
    // to next and stays registered.
    delete page;
    EXPECT_FALSE(first || second);
    EXPECT_TRUE(journal().contains("close First") && journal().contains("close Second"));
    EXPECT_TRUE(registry().isRegistered<FirstController>());
    delete next;
    EXPECT_FALSE(registry().isRegistered<FirstController>());
}

TEST_F(ControllerRegistryTest, AControllerTwoPagesUseLivesUntilBothAreGone)
{
    auto *lower = new QObject;
    auto *upper = new QObject;
    for (QObject *page : {lower, upper}) {
        ControllerRegistry::PageScope scope;
        // On the second pass, put returns the same instance and adds upper as a second holder.
        registry().put<FirstController>();
        scope.bindTo(page);
    }
    QPointer<FirstController> shared = registry().find<FirstController>();
    // The lower page goes first (replaced by the upper one), the upper one stays.
    registry().closePage(lower);
    EXPECT_EQ(registry().tryFind<FirstController>(), shared.data());
    delete lower;
    EXPECT_TRUE(shared);

    // Taken out while held: gone from the registry now, deleted with its last holder.
    EXPECT_TRUE(registry().remove<FirstController>());
    EXPECT_FALSE(registry().isRegistered<FirstController>());
    EXPECT_TRUE(shared);
    delete upper;
    EXPECT_FALSE(shared);
}

} // namespace

#include "controller_registry_test.moc"
