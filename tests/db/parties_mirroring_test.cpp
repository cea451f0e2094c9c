/*
 * Tests how adding or editing a party through the WithSync calls keeps a mirror row in persons
 * linked by partyId. It also covers which mirror is picked when several exist, and that a failed
 * mirror write undoes the party change. Each test captures every Qt log message into g_messages,
 * so tests can assert on the printed sync errors. Plain party lists, lookups and soft deletes are
 * checked at the end.
 */
#include "db/trade_fixture.h"

#include <QRegularExpression>
#include <QtGlobal>

namespace {

// Shared with the free handler, which cannot reach the test object. It is cleared in each
// constructor so that messages never carry over between tests.
QStringList g_messages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

class PartyMirroringTest : public TradeTest
{
protected:
    PartyMirroringTest()
    {
        g_messages.clear();
        // The previous handler is kept so that the destructor can put it back; without that,
        // logging would stay redirected after the test.
        m_previousHandler = qInstallMessageHandler(recordMessage);
    }
    ~PartyMirroringTest() override { qInstallMessageHandler(m_previousHandler); }

    // Writes a person directly with partyId set, bypassing the party sync, to build duplicate or
    // trashed mirrors. Returns the new person's id.
    qint64 insertMirror(qint64 partyId, const char *name, const char *status)
    {
        return db.addPerson(PersonsCompanion{.name = QString::fromLatin1(name),
                                             .createdAt = day(1),
                                             .status = QString::fromLatin1(status),
                                             .partyId = std::optional<qint64>(partyId)});
    }

private:
    QtMessageHandler m_previousHandler = nullptr;
};

} // namespace

TEST_F(PartyMirroringTest, AddingAPartyWritesItsMirrorPersonWithoutTheEmail)
{
    const qint64 party = db.addPartyWithSync(PartiesCompanion{.name = QStringLiteral("Rahim Store"),
                                                              .type = QStringLiteral("customer"),
                                                              .phoneNumber = QStringLiteral("01700"),
                                                              .email = QStringLiteral("r@example.com"),
                                                              .address = QStringLiteral("Dhaka"),
                                                              .imageUrl = QStringLiteral("https://img/1.png"),
                                                              .createdAt = day(2)});
    const Person person = db.getPersonByPartyId(party).value();
    EXPECT_EQ(person.name, "Rahim Store");
    EXPECT_EQ(person.phoneNumber, "01700");
    EXPECT_EQ(person.address, "Dhaka");
    EXPECT_EQ(person.imageUrl, "https://img/1.png");
    EXPECT_EQ(person.status, "active");
    EXPECT_EQ(person.partyId, party);
    // The mirror's createdAt is the clock's current time, not the party's day(2).
    EXPECT_EQ(person.createdAt, Timestamp::fromDateTime(clock.now()));
    EXPECT_EQ(countRows("persons"), 1);

    // Absent optional fields leave the person's columns empty.
    const Person bare = db.getPersonByPartyId(addParty("Bare")).value();
    EXPECT_EQ(bare.phoneNumber, std::nullopt);
    EXPECT_EQ(bare.address, std::nullopt);
}

TEST_F(PartyMirroringTest, EditingAPartyChangesOnlyTheMirroredFieldsOfItsPerson)
{
    const qint64 party = db.addPartyWithSync(PartiesCompanion{.name = QStringLiteral("Rahim"),
                                                              .type = QStringLiteral("customer"),
                                                              .phoneNumber = QStringLiteral("01700"),
                                                              .address = QStringLiteral("Dhaka"),
                                                              .createdAt = day(2)});
    const Person before = db.getPersonByPartyId(party).value();
    // Trashing the mirror first lets the test check that the edit leaves its status alone.
    db.softDeletePerson(before.id);

    // Clears the phone and sets an email while leaving the address, so the mirror must drop the
    // phone but keep Dhaka.
    const Party edited = db.getPartyById(party)->copyWith({.name = QStringLiteral("Rahim & Sons"),
                                                           .phoneNumber = std::nullopt,
                                                           .email = QStringLiteral("x@y.z")});
    db.updatePartyWithSync(edited);

    EXPECT_EQ(db.getPartyById(party).value(), edited);
    const Person after = db.getPersonByPartyId(party).value();
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.name, "Rahim & Sons");
    EXPECT_EQ(after.phoneNumber, std::nullopt);
    EXPECT_EQ(after.address, "Dhaka");
    EXPECT_EQ(after.createdAt, before.createdAt);
    // A mirror in the trash stays there.
    EXPECT_EQ(after.status, "deleted");
    EXPECT_EQ(countRows("persons"), 1);
}

TEST_F(PartyMirroringTest, EditingAPartyWhosePersonWasRemovedWritesANewOne)
{
    const qint64 party = addParty("Rahim");
    const qint64 old = db.getPersonByPartyId(party)->id;
    // With no mirror left, the edit must insert a fresh person rather than fail.
    db.permanentlyDeletePerson(old);

    db.updatePartyWithSync(db.getPartyById(party)->copyWith({.name = QStringLiteral("Rahim 2")}));
    const Person person = db.getPersonByPartyId(party).value();
    EXPECT_NE(person.id, old);
    EXPECT_EQ(person.name, "Rahim 2");
}

TEST_F(PartyMirroringTest, EditingAMissingPartyWritesNothing)
{
    Party ghost = db.getPartyById(addParty("Rahim")).value();
    // An id with no row: the edit must neither insert a party nor touch persons.
    ghost.id = 999;
    db.updatePartyWithSync(ghost);
    EXPECT_EQ(countRows("parties"), 1);
    EXPECT_EQ(countRows("persons"), 1);
}

TEST_F(PartyMirroringTest, DeletingAPartyLeavesItsPersonAlone)
{
    const qint64 party = addParty("Rahim");
    const Person before = db.getPersonByPartyId(party).value();
    // softDeleteParty returns the number of rows changed: 1 here, and 0 for an id that does not
    // exist.
    EXPECT_EQ(db.softDeleteParty(party), 1);
    EXPECT_EQ(db.getPersonByPartyId(party).value(), before);
    EXPECT_EQ(db.softDeleteParty(999), 0);
}

// Duplicate mirrors (an older file, an import) are resolved the same way every time.
TEST_F(PartyMirroringTest, ThePersonOfAPartyIsTheActiveOneFirstThenTheLowestId)
{
    // Statuses are inserted in order, so lower indexes have lower ids, and expectedIndex names the
    // person getPersonByPartyId must return. For example, deleted then active picks index 1, while
    // two deleted fall back to the lowest id, index 0.
    struct Case
    {
        std::vector<const char *> statuses;
        int expectedIndex;
    };
    const Case cases[] = {
        {{"active", "active"}, 0},
        {{"deleted", "active"}, 1},
        {{"deleted", "deleted", "active", "active"}, 2},
        {{"deleted", "deleted"}, 0},
    };
    for (const Case &c : cases) {
        const qint64 party = db.getPartyById(addParty("Rahim"))->id;
        // Replace the mirror that the add wrote by the case's persons.
        db.permanentlyDeletePerson(db.getPersonByPartyId(party)->id);
        std::vector<qint64> ids;
        for (const char *status : c.statuses)
            ids.push_back(insertMirror(party, "Mirror", status));
        EXPECT_EQ(db.getPersonByPartyId(party)->id, ids[c.expectedIndex]);
    }
    EXPECT_EQ(db.getPersonByPartyId(999), std::nullopt);
}

TEST_F(PartyMirroringTest, WithTwoMirrorsAnEditUpdatesTheChosenOne)
{
    const qint64 party = addParty("Rahim");
    const qint64 first = db.getPersonByPartyId(party)->id;
    const qint64 second = insertMirror(party, "Copy", "active");

    // With two active mirrors the lower-id one is chosen, so only it is renamed, and no sync error
    // is logged.
    db.updatePartyWithSync(db.getPartyById(party)->copyWith({.name = QStringLiteral("Rahim 2")}));
    EXPECT_EQ(db.getPersonById(first)->name, "Rahim 2");
    EXPECT_EQ(db.getPersonById(second)->name, "Copy");
    EXPECT_TRUE(g_messages.filter("Error syncing").isEmpty());
}

// A party without its ledger person would be missing from the ledger selectors; the party is not
// kept when its mirror cannot be written.
TEST_F(PartyMirroringTest, AFailedMirrorUndoesThePartyAndIsPrinted)
{
    // A temporary trigger makes every insert into persons abort with 'no persons', so the mirror
    // write fails.
    exec("CREATE TEMP TRIGGER refuse_person BEFORE INSERT ON persons BEGIN SELECT RAISE(ABORT, 'no "
         "persons'); END");

    EXPECT_THROW(addParty("Rahim"), std::exception);
    // Both tables being empty shows that the party insert was undone together with the failed
    // mirror.
    EXPECT_EQ(countRows("parties"), 0);
    EXPECT_EQ(countRows("persons"), 0);
    // Exactly one sync error line is logged, and it carries the trigger's message.
    const QStringList printed = g_messages.filter(QRegularExpression("^Error syncing party to person: "));
    ASSERT_EQ(printed.size(), 1) << g_messages.join('\n').toStdString();
    EXPECT_TRUE(printed[0].contains("no persons"));
}

TEST_F(PartyMirroringTest, AFailedMirrorUndoesThePartyEdit)
{
    const qint64 party = addParty("Rahim");
    exec("CREATE TEMP TRIGGER refuse_person BEFORE UPDATE ON persons BEGIN SELECT RAISE(ABORT, 'no "
         "persons'); END");

    EXPECT_THROW(
        db.updatePartyWithSync(db.getPartyById(party)->copyWith({.name = QStringLiteral("Rahim 2")})),
        std::exception);
    EXPECT_EQ(db.getPartyById(party)->name, "Rahim");
    // The failed edit must also leave no transaction open on the connection.
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(PartyMirroringTest, AnOverlongNameIsRefusedBeforeAnythingIsWritten)
{
    // 201 characters are refused with neither table written, while 200 are accepted, which puts
    // the bound at 200.
    EXPECT_THROW(addParty(QString(201, QLatin1Char('x'))), std::exception);
    EXPECT_EQ(countRows("parties"), 0);
    EXPECT_EQ(countRows("persons"), 0);
    addParty(QString(200, QLatin1Char('x')));
    EXPECT_EQ(countRows("persons"), 1);
}

TEST_F(PartyMirroringTest, PartyListsHoldActivePartiesOfOneTypeNewestFirst)
{
    // The third argument sets the order: newest first puts C2 (3) before C1 (1).
    const qint64 c1 = addParty("C1", "customer", 1);
    const qint64 c2 = addParty("C2", "customer", 3);
    const qint64 s1 = addParty("S1", "supplier", 2);
    const qint64 s2 = addParty("S2", "supplier", 4);
    db.softDeleteParty(s2);

    const auto ids = [](const QList<Party> &parties) {
        QList<qint64> out;
        for (const Party &p : parties)
            out << p.id;
        return out;
    };
    EXPECT_EQ(ids(db.getCustomers()), (QList<qint64>{c2, c1}));
    EXPECT_EQ(ids(db.getSuppliers()), (QList<qint64>{s1}));
    // getAllParties with a type gives the same list as getCustomers.
    EXPECT_EQ(ids(db.getAllParties("customer")), (QList<qint64>{c2, c1}));
    // A soft-deleted party leaves the lists but is still found by id, with status deleted.
    EXPECT_EQ(db.getPartyById(s2)->status, "deleted");
    EXPECT_EQ(db.getPartyById(999), std::nullopt);
}
