// Saves pictures of the ledger's screens in both themes when TOLVEN_LEDGER_SCREENSHOTS names a
// folder; skipped otherwise.

#include "app/app_controllers.h"
#include "book/wallet_controller.h"
#include "ledger/ledger_fixture.h"
#include "ledger/ledger_writer.h"
#include "ledger/ui/add_parson_transaction_screen.h"
#include "ledger/ui/add_person_screen.h"
#include "ledger/ui/person_detail_screen.h"
#include "ledger/ui/zedodi_home_screen.h"
#include "support/screenshot_fixture.h"
#include "widgets/app_theme.h"
#include "widgets/calculator_text_field.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace {

// Seeds a small ledger through LedgerTest and renders each ledger screen to an image in m_folder.
class LedgerScreenshots : public LedgerTest
{
protected:
    // Adds three wallets, four persons and five entries. The persons differ in which of phone and
    // address are present, so the screens show both filled and missing fields.
    void seed()
    {
        const qint64 cash = addWallet(QStringLiteral("Cash"), 5000, true);
        const qint64 bank = addWallet(QStringLiteral("bKash"), 12000);
        addWallet(QStringLiteral("City Bank"), 30000);
        const qint64 rahim = addPerson(QStringLiteral("Rahim Uddin"), QStringLiteral("01712-345678"),
                                       QStringLiteral("House 12, Road 5, Dhanmondi, Dhaka"), 1700000500);
        const qint64 karim =
            addPerson(QStringLiteral("করিম শেখ"), QStringLiteral("01819-222333"), std::nullopt, 1700000400);
        addPerson(QStringLiteral("Salma Akter"), std::nullopt, QStringLiteral("Mirpur 10"), 1700000300);
        const qint64 nasir = addPerson(QStringLiteral("Nasir Traders"), QStringLiteral("+880 1911 000111"),
                                       std::nullopt, 1700000200);
        // Builds one LedgerEntryInput and writes it through LedgerWriter. The type is either
        // "given" or "received", and the wallet may be nullopt.
        const auto entry = [&](qint64 person, double amount, const char *type, std::optional<qint64> wallet,
                               const QString &description, qint64 secs) {
            LedgerEntryInput in;
            in.personId = person;
            in.amount = amount;
            in.type = QString::fromLatin1(type);
            in.description = description;
            in.date = Timestamp::fromSecs(secs);
            in.walletId = wallet;
            LedgerWriter::addEntry(in);
        };
        entry(rahim, 2500, "given", cash, QStringLiteral("Loan for shop rent"), 1733000000);
        entry(rahim, 1000, "received", bank, QStringLiteral("Payable"), 1733500000);
        // This entry has no wallet and a fractional amount, so the list shows both cases.
        entry(rahim, 750.5, "given", std::nullopt, QStringLiteral("ধার (চাল কেনা)"), 1734000000);
        entry(karim, 1234.5, "received", cash, QStringLiteral("Payable"), 1733200000);
        entry(nasir, 18000, "given", bank, QStringLiteral("Receivable"), 1732000000);
        // Only the first person's id is kept, because the detail screen and both forms are drawn
        // for that person.
        m_rahim = rahim;
    }

    // The fixed 420×780 size makes every picture, in both themes, the same size. Showing the page
    // and processing events lets layout and painting finish before savePicture grabs it.
    void save(QWidget &page, const QString &name)
    {
        page.resize(420, 780);
        page.show();
        QApplication::processEvents();
        savePicture(page, QDir(m_folder).filePath(name));
    }

    QString m_folder;
    // Zero until seed runs, so seed must come before any lookup by this id.
    qint64 m_rahim = 0;
};

} // namespace

TEST_F(LedgerScreenshots, SavesEveryScreenInBothThemes)
{
    // An unset or empty variable skips the test, so ordinary runs write no files.
    m_folder = qEnvironmentVariable("TOLVEN_LEDGER_SCREENSHOTS");
    if (m_folder.isEmpty())
        GTEST_SKIP() << "TOLVEN_LEDGER_SCREENSHOTS is not set";
    // mkpath creates any missing parent folders and succeeds if the folder already exists.
    QDir().mkpath(m_folder);
    seed();
    // The WalletController must be registered before any screen is built, because each screen
    // takes the result of tryFind.
    registry().put<WalletController>(true);
    // AppTheme::apply takes a QApplication, so the core instance is cast down to one.
    auto &app = *qobject_cast<QApplication *>(QCoreApplication::instance());
    // Renders the light theme first and then the dark one; the suffix keeps the two sets of files
    // apart.
    for (const bool dark : {false, true}) {
        AppTheme::apply(app, dark);
        const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        {
            ZedodiHomeScreen home(registry().tryFind<WalletController>(), &AppControllers::ledger,
                                  &AppControllers::personDetail);
            // Filling the background with the palette's colour puts the theme's background into
            // the picture.
            home.setAutoFillBackground(true);
            // The tab reads its persons on a worker as it first shows: the shot is of the list.
            home.show();
            // The controller may still be null right after show, so the wait checks for it before
            // asking isLoading. If loading never ends within qWaitFor's timeout, the test stops
            // here.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return home.controller() && !home.controller()->isLoading(); }));
            save(home, QStringLiteral("ledger-tab") + suffix);
        }
        // Looks the person up again in the database so the screens get the balance the seeded
        // entries produce. If no id matches, an empty PersonWithBalance is returned.
        const auto rahim = [&] {
            for (const auto &p : db().getAllPersonsWithBalance())
                if (p.person.id == m_rahim)
                    return p;
            return PersonWithBalance{};
        }();
        {
            PersonDetailScreen detail(rahim, registry().tryFind<WalletController>(),
                                      &AppControllers::personDetail);
            save(detail, QStringLiteral("ledger-person-detail") + suffix);
        }
        {
            AddPersonScreen form(rahim);
            save(form, QStringLiteral("ledger-person-form") + suffix);
        }
        {
            // The amount field is filled with "1500" so the form is shown with a value in it.
            AddParsonTransactionScreen form(m_rahim, std::nullopt, registry().tryFind<WalletController>());
            form.amountField()->setText(QStringLiteral("1500"));
            save(form, QStringLiteral("ledger-entry-form") + suffix);
        }
        // Drops the LedgerController at the end of each theme pass, so the next pass starts
        // without it in the registry.
        ControllerRegistry::instance().remove<LedgerController>();
    }
    // Leaves the application in the light theme for any test that runs after this one.
    AppTheme::apply(app, false);
}
