// The window driven by the keyboard alone, as a shopkeeper at the counter drives it: every page of
// the route table and every page the screens push takes the keyboard when it opens and Escape goes
// back; Enter saves the forms and answers the dialogs; every dialog over the pages takes the
// keyboard and gives it back; the pickers take the highlighted match; Tab walks in reading order.

#include "app/app_controllers.h"
#include "app/app_routes.h"
#include "app/application.h"
#include "app/page_navigator.h"
#include "backup/online_backup_service.h"
#include "backup/ui/backup_dialogs.h"
#include "backup/ui/unified_trash_screen.h"
#include "backup/unified_import_export_controller.h"
#include "book/transaction_controller.h"
#include "book/ui/add_transaction_screen.h"
#include "book/ui/category_screen.h"
#include "book/ui/month_picker_dialog.h"
#include "book/ui/wallet_screen.h"
#include "book/wallet_controller.h"
#include "core/app_colors.h"
#include "db/app_database.h"
#include "db/companions.h"
#include "ledger/ledger_controller.h"
#include "ledger/ui/add_parson_transaction_screen.h"
#include "ledger/ui/add_person_screen.h"
#include "ledger/ui/person_detail_screen.h"
#include "services/settings_controller.h"
#include "services/theme_controller.h"
#include "shell/home_controller.h"
#include "shell/ui/backup_status_dialogs.h"
#include "shell/ui/home_screen.h"
#include "shell/ui/main_window.h"
#include "shell/ui/settings_screen.h"
#include "shell/ui/update_dialog.h"
#include "shell/ui/windows_shown.h"
#include "shell/update_service.h"
#include "support/recording_ports.h"
#include "support/temp_documents.h"
#include "support/theme_scope.h"
#include "support/wait_until.h"
#include "trade/purchase_sales_controller.h"
#include "trade/ui/entry_form_screen.h"
#include "trade/ui/products_list_screen.h"
#include "trade/ui/return_entry_screen.h"
#include "trade/ui/searchable_selection_dialog.h"
#include "widgets/book_theme.h"
#include "widgets/busy_spinner.h"
#include "widgets/calculator_text_field.h"
#include "widgets/date_time_picker_dialogs.h"
#include "widgets/focus_ring.h"
#include "widgets/page_keys.h"
#include "widgets/title_bar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// The whole application in its window, on the home page, with a product, a customer, a supplier, a
// sale and a purchase in the book.
class KeyboardWalkTest : public PortsTest
{
protected:
    void SetUp() override
    {
        AppDatabase::resetForTesting();
        PortsTest::SetUp();
        app = std::make_unique<Application>(false);
        app->start(QStringLiteral("/"));
        window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
        settle();
        seed();
    }
    void TearDown() override
    {
        app.reset();
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
        PortsTest::TearDown();
        AppDatabase::resetForTesting();
    }

    // The book's controllers, which the book's tab hands to the pages it pushes.
    static TransactionController &book()
    {
        return *ControllerRegistry::instance().find<TransactionController>();
    }
    static WalletController &walletList() { return *ControllerRegistry::instance().find<WalletController>(); }

    void seed()
    {
        auto &db = AppDatabase::instance();
        shop = registry().find<PurchaseSalesController>();
        rice = db.addProduct(ProductsCompanion{.name = QStringLiteral("Rice Bag"),
                                               .sellingPrice = 80,
                                               .purchasePrice = 60,
                                               .currentStock = 10,
                                               .minimumStock = 0,
                                               .unit = QStringLiteral("kg"),
                                               .createdAt = Timestamp::now()});
        customer = db.addPartyWithSync(PartiesCompanion{.name = QStringLiteral("Karim"),
                                                        .type = QStringLiteral("customer"),
                                                        .createdAt = Timestamp::now()});
        db.addPartyWithSync(PartiesCompanion{.name = QStringLiteral("Mills"),
                                             .type = QStringLiteral("supplier"),
                                             .createdAt = Timestamp::now()});
        sale = *shop->createSale({.invoiceNumber = QStringLiteral("S-01"),
                                  .items = {{rice, 2, 80}},
                                  .paymentMethod = QStringLiteral("Cash"),
                                  .date = QDateTime::currentDateTime()});
        purchase = *shop->createPurchase({.invoiceNumber = QStringLiteral("P-01"),
                                          .items = {{rice, 5, 60}},
                                          .paymentMethod = QStringLiteral("Cash"),
                                          .date = QDateTime::currentDateTime()});
        shop->loadAllData();
        // A posted sale opens its invoice.
        pages()->offAllNamed(QStringLiteral("/"));
        settle();
    }

    // The default wallet "Cash" and the category "Food" that the book's entries take.
    static std::pair<qint64, qint64> addCashAndFood()
    {
        auto &db = AppDatabase::instance();
        const qint64 cash = db.addWallet(WalletsCompanion{.name = QStringLiteral("Cash"),
                                                          .balance = 0,
                                                          .isDefault = true,
                                                          .order = 0,
                                                          .createdAt = Timestamp::now()});
        const qint64 food = db.addCategory(
            CategoriesCompanion{.name = QStringLiteral("Food"), .order = 0, .createdAt = Timestamp::now()});
        return {cash, food};
    }
    // 300 given to the person, as the ledger's own form writes it.
    static void lend(qint64 personId, const QString &description, Timestamp date)
    {
        LedgerTransactionsCompanion lent;
        lent.personId = personId;
        lent.amount = 300;
        lent.type = QStringLiteral("given");
        lent.description = description;
        lent.date = date;
        lent.createdAt = date;
        AppDatabase::instance().addLedgerTransaction(lent);
    }

    MainWindow *window() const { return app->window(); }
    PageNavigator *pages() const { return app->navigator(); }
    QWidget *page() const { return pages()->currentPage(); }
    static QWidget *focus() { return QApplication::focusWidget(); }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            processEvents();
    }
    void chooseHomeTab(int index)
    {
        qobject_cast<HomeScreen *>(page())->controller()->setCurrentIndex(index);
    }
    // Home alone on the stack, on its tab `index`.
    void openHomeOnTab(int index)
    {
        pages()->offAllNamed(QStringLiteral("/"));
        settle();
        chooseHomeTab(index);
    }
    // Home alone on the stack, on its first tab, as a fresh start shows it.
    void openHomeOnItsFirstTab()
    {
        openHomeOnTab(0);
        settle();
    }
    // A key as the user presses it: to an open menu, which holds the keyboard while it is open, else
    // to the widget with the keyboard (the window when none has it).
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *to = QApplication::activePopupWidget();
        if (!to)
            to = focus() ? focus() : static_cast<QWidget *>(window());
        QTest::keyClick(to, key, modifiers);
        settle();
    }
    void type(const QString &text)
    {
        ASSERT_NE(focus(), nullptr);
        QTest::keyClicks(focus(), text);
        settle();
    }

    // The dialog on top of the page area, if any.
    QDialog *openDialog() const
    {
        const auto dialogs = window()->pageArea()->findChildren<QDialog *>(Qt::FindDirectChildrenOnly);
        for (auto it = dialogs.crbegin(); it != dialogs.crend(); ++it)
            if ((*it)->isVisible())
                return *it;
        return nullptr;
    }

    std::unique_ptr<Application> app;
    TempDocumentsFolder documents;
    PurchaseSalesController *shop = nullptr;
    qint64 rice = 0;
    qint64 customer = 0;
    qint64 sale = 0;
    qint64 purchase = 0;
};

bool isButton(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) != nullptr;
}

std::string describe(const QWidget *widget)
{
    if (!widget)
        return "nothing";
    return (QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') + widget->objectName())
        .toStdString();
}

// ---- every page --------------------------------------------------------------------------------

// What a page of the route table takes the keyboard with: the named field, or (empty) anything on
// the page that is no button. Routes not listed are walked all the same.
const QHash<QString, QString> &firstFields()
{
    static const QHash<QString, QString> fields{
        {QStringLiteral("/register"), QStringLiteral("nameField")},
        {QStringLiteral("/forgot-password"), QStringLiteral("contactField")},
        {QStringLiteral("/verify-otp"), QStringLiteral("otpCodeField")},
        {QStringLiteral("/add-product"), QStringLiteral("nameField")},
        {QStringLiteral("/add-party"), QStringLiteral("nameField")},
        {QStringLiteral("/add-sale"), QStringLiteral("invoiceField")},
        {QStringLiteral("/add-purchase"), QStringLiteral("invoiceField")},
        {QStringLiteral("/all-sales"), QStringLiteral("invoiceSearchField")},
        {QStringLiteral("/all-purchases"), QStringLiteral("invoiceSearchField")},
    };
    return fields;
}

TEST_F(KeyboardWalkTest, EveryRouteTakesTheKeyboardWhenItOpensAndEscapeGoesBack)
{
    const QHash<QString, QVariantMap> arguments{
        {QStringLiteral("/sale-return"), {{QStringLiteral("saleId"), sale}}},
        {QStringLiteral("/purchase-return"), {{QStringLiteral("purchaseId"), purchase}}},
    };
    int walked = 0;
    for (const Route &route : AppRoutes::pages()) {
        if (route.name == QLatin1String("/"))
            continue;
        SCOPED_TRACE(route.name.toStdString());
        // With the ledger's persons in (its tab read them), a form's person strip shows as the form
        // is made.
        openHomeOnTab(1);
        ASSERT_TRUE(waitUntil([] {
            const auto *ledger = ControllerRegistry::instance().tryFind<LedgerController>();
            return ledger && !ledger->isLoading() && !ledger->persons().isEmpty();
        }));
        {
            // No part of the page shows before it is inside the page, as a window of its own.
            const WindowsShown shown(window());
            pages()->toNamed(route.name, arguments.value(route.name));
            settle();
            EXPECT_TRUE(shown.names.isEmpty()) << shown.names.join(QStringLiteral(", ")).toStdString();
        }
        ASSERT_EQ(pages()->currentRoute(), route.name);
        QWidget *opened = page();
        // No part of the page opened as a window of its own and took the keyboard away.
        EXPECT_EQ(QApplication::activeWindow(), window());
        ASSERT_NE(focus(), nullptr);
        EXPECT_TRUE(focus() == opened || opened->isAncestorOf(focus())) << describe(focus());
        EXPECT_FALSE(isButton(focus())) << describe(focus());
        if (const QString field = firstFields().value(route.name); !field.isEmpty()) {
            EXPECT_EQ(focus()->objectName(), field);
        }

        // Signed out, the profile sends the user to the sign-in choice beneath it.
        QStringList beneath = pages()->stack();
        beneath.removeLast();
        press(Qt::Key_Escape);
        EXPECT_EQ(pages()->stack().join(' ').toStdString(), beneath.join(' ').toStdString());
        ++walked;
    }
    EXPECT_EQ(walked, AppRoutes::pages().size() - 1);
}

// The pages the screens push by themselves, outside the route table.
TEST_F(KeyboardWalkTest, EveryPushedPageTakesTheKeyboardAndEscapeGoesBack)
{
    const auto person = AppDatabase::instance().getPersonByPartyId(customer);
    ASSERT_TRUE(person);
    const qint64 personId = person->id;
    struct Pushed
    {
        QString name;
        std::function<void()> open;
        QString firstField;
    };
    const auto push = [this](const QString &name, std::function<QWidget *()> build) {
        return [this, name, build] { pages()->push(name, [build]() -> QObject * { return build(); }); };
    };
    const QList<Pushed> pushed{
        {QStringLiteral("trash"),
         push(QStringLiteral("UnifiedTrashScreen"),
              [] { return new UnifiedTrashScreen(*AppControllers::trash()); }),
         {}},
        {QStringLiteral("wallets"),
         push(QStringLiteral("/wallets"), [] { return new WalletScreen(walletList()); }),
         {}},
        {QStringLiteral("categories"),
         push(QStringLiteral("/categories"), [] { return new CategoryScreen(book()); }),
         {}},
        {QStringLiteral("income and expense entry"),
         push(QStringLiteral("/add-transaction"),
              [] { return new AddTransactionScreen(book(), walletList(), std::nullopt); }),
         QStringLiteral("CalculatorTextField")},
        {QStringLiteral("person"),
         push(QStringLiteral("/person-detail"),
              [person] {
                  return new PersonDetailScreen(PersonWithBalance{*person}, &walletList(),
                                                &AppControllers::personDetail);
              }),
         {}},
        {QStringLiteral("person form"),
         push(QStringLiteral("/add-person"), [] { return new AddPersonScreen(std::nullopt); }),
         QStringLiteral("QLineEdit")},
        {QStringLiteral("ledger entry"),
         push(QStringLiteral("/add-person-transaction"),
              [personId] { return new AddParsonTransactionScreen(personId, std::nullopt, &walletList()); }),
         QStringLiteral("CalculatorTextField")},
        {QStringLiteral("invoice view"), [this] { shop->generateSaleInvoice(sale); }, {}},
        {QStringLiteral("product picker"),
         [this] { SearchableSelectionDialog::pickProduct(shop, true, Qt::blue, [](const Product &) {}); },
         QStringLiteral("QLineEdit")},
        {QStringLiteral("supplier picker"),
         [this] {
             SearchableSelectionDialog::pickParty(shop, QStringLiteral("supplier"), Qt::blue,
                                                  [](const Party &) {});
         },
         QStringLiteral("QLineEdit")},
    };
    for (const Pushed &p : pushed) {
        SCOPED_TRACE(p.name.toStdString());
        pages()->offAllNamed(QStringLiteral("/"));
        settle();
        p.open();
        settle();
        ASSERT_EQ(pages()->stack().size(), 2);
        QWidget *opened = page();
        EXPECT_EQ(QApplication::activeWindow(), window());
        ASSERT_NE(focus(), nullptr);
        EXPECT_TRUE(focus() == opened || opened->isAncestorOf(focus())) << describe(focus());
        EXPECT_FALSE(isButton(focus())) << describe(focus());
        if (!p.firstField.isEmpty()) {
            EXPECT_TRUE(focus()->inherits(p.firstField.toLatin1())) << describe(focus());
        }
        press(Qt::Key_Escape);
        EXPECT_EQ(pages()->stack(), QStringList{QStringLiteral("/")});
    }
}

// A page that only shows something long is read by keys: the keys its controls do not take scroll
// it (the invoice's one control, its PDF button, stands outside the pages it shows).
TEST_F(KeyboardWalkTest, KeysNoControlTakesScrollAPageThatOnlyShowsSomethingLong)
{
    window()->resize(420, 520);
    shop->generateSaleInvoice(sale);
    settle();
    QScrollArea *shown = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QScrollArea *area : page()->findChildren<QScrollArea *>())
            if (area->isVisible() && area->verticalScrollBar()->maximum() > 0)
                shown = area;
        return shown != nullptr;
    })) << "the invoice never showed longer than the window";
    ASSERT_NE(focus(), nullptr);
    EXPECT_FALSE(shown->isAncestorOf(focus())) << describe(focus());
    QScrollBar *bar = shown->verticalScrollBar();
    const int start = bar->value();
    press(Qt::Key_PageDown);
    EXPECT_GT(bar->value(), start);
    press(Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    press(Qt::Key_Up);
    EXPECT_LT(bar->value(), bar->maximum());
    press(Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    press(Qt::Key_Escape);
    EXPECT_EQ(pages()->stack(), QStringList{QStringLiteral("/")});
}

// With wallets and categories listed, the entry form's strips come before the amount and their
// search fields were taken as the first field: an amount typed at once went into the wallet search
// and hid every wallet.
TEST_F(KeyboardWalkTest, TheEntryFormOpensOnItsAmountBesideTheWalletAndCategoryStrips)
{
    auto &db = AppDatabase::instance();
    db.addWallet(WalletsCompanion{.name = QStringLiteral("Cash"),
                                  .balance = 0,
                                  .isDefault = true,
                                  .order = 0,
                                  .createdAt = Timestamp::now()});
    db.addCategory(
        CategoriesCompanion{.name = QStringLiteral("Food"), .order = 0, .createdAt = Timestamp::now()});
    registry().find<WalletController>()->loadWallets();
    registry().find<TransactionController>()->loadCategories();
    settle();
    pages()->push(QStringLiteral("/add-transaction"),
                  []() -> QObject * { return new AddTransactionScreen(book(), walletList(), std::nullopt); });
    settle();
    auto *form = page();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->findChildren<QLineEdit *>().size(), 3) << "the two strips' searches and the amount";
    ASSERT_NE(focus(), nullptr);
    EXPECT_EQ(focus()->objectName(), QStringLiteral("amountField")) << describe(focus());
    type(QStringLiteral("250"));
    EXPECT_EQ(qobject_cast<QLineEdit *>(form->findChild<QWidget *>(QStringLiteral("amountField")))->text(),
              QStringLiteral("250"));
}

TEST_F(KeyboardWalkTest, EscapeOnTheHomePageAsksToExitAndEscapeAgainStays)
{
    settle();
    ASSERT_EQ(pages()->currentRoute(), QStringLiteral("/"));
    QString asked;
    bool focusInDialog = false;
    QTimer::singleShot(0, [&] {
        QDialog *dialog = openDialog();
        if (!dialog)
            return;
        asked = QString::fromLatin1(dialog->metaObject()->className());
        focusInDialog = dialog->isAncestorOf(focus());
        press(Qt::Key_Escape);
    });
    press(Qt::Key_Escape);
    EXPECT_EQ(asked.toStdString(), "ExitDialog");
    EXPECT_TRUE(focusInDialog);
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(pages()->stack(), QStringList{QStringLiteral("/")});
}

// A page that comes back gives the keyboard to the control that opened the page left, however the
// user pressed it (a bar button, which a click never keeps, included), so that Enter opens it again;
// the ring shows only when the keyboard was used last.
TEST_F(KeyboardWalkTest, APageThatComesBackGivesTheKeyboardToWhatOpenedTheLeftPage)
{
    const auto newSale = [this]() -> QAbstractButton * {
        for (QPushButton *button : page()->findChildren<QPushButton *>())
            if (button->text() == QLatin1String("New Sale") && button->isVisible())
                return button;
        return nullptr;
    };
    const auto settingsAction = [this]() -> QAbstractButton * {
        for (QToolButton *button : page()->findChildren<QToolButton *>())
            if (button->accessibleName() == QLatin1String("Settings") && button->isVisible())
                return button;
        return nullptr;
    };
    const struct
    {
        const char *name;
        std::function<QAbstractButton *()> opener;
        QString route;
        bool openByMouse;
        bool backByMouse;
    } cases[] = {
        {"New Sale clicked, Escape", newSale, QStringLiteral("/add-sale"), true, false},
        {"New Sale by Enter, the back arrow clicked", newSale, QStringLiteral("/add-sale"), false, true},
        {"Settings clicked, Escape", settingsAction, QStringLiteral("/settings"), true, false},
        {"Settings by Enter, Escape", settingsAction, QStringLiteral("/settings"), false, false},
        {"Settings clicked, the back arrow clicked", settingsAction, QStringLiteral("/settings"), true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openHomeOnItsFirstTab();
        QWidget *home = page();
        QAbstractButton *opener = c.opener();
        ASSERT_NE(opener, nullptr);
        if (c.openByMouse) {
            QTest::mouseClick(opener, Qt::LeftButton, {}, opener->rect().center());
        } else {
            opener->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Return);
        }
        settle();
        ASSERT_EQ(pages()->currentRoute(), c.route);
        if (c.backByMouse) {
            auto *back = page()->findChild<QToolButton *>(QStringLiteral("backButton"));
            ASSERT_NE(back, nullptr);
            QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
        } else {
            press(Qt::Key_Escape);
        }
        settle();
        ASSERT_EQ(page(), home);
        EXPECT_EQ(focus(), opener) << describe(focus());
        if (c.backByMouse) {
            EXPECT_EQ(FocusRing::current(), nullptr) << "the mouse was used last";
        } else {
            ASSERT_NE(FocusRing::current(), nullptr);
            EXPECT_EQ(FocusRing::current()->target(), opener);
        }
        // Enter presses what has the keyboard, as the user sees it.
        press(Qt::Key_Return);
        EXPECT_EQ(openDialog(), nullptr);
        EXPECT_EQ(pages()->currentRoute(), c.route);
    }
}

// ---- Escape never drops a changed form -----------------------------------------------------------

// The product opened for editing fills its fields by itself: only what the user changes counts. A
// changed unit makes Escape ask, Enter keeps editing, Escape on the question keeps editing too, and
// only "Discard" leaves without saving; a change typed and taken back leaves at once.
TEST_F(KeyboardWalkTest, EscapeOnAChangedFormAsksBeforeItDiscards)
{
    pages()->toNamed(QStringLiteral("/add-product"), {{QStringLiteral("productId"), rice}});
    settle();
    auto *unit = page()->findChild<QComboBox *>(QStringLiteral("unitBox"));
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(unit->currentText(), QStringLiteral("kg"));
    auto *name = page()->findChild<QLineEdit *>(QStringLiteral("nameField"));
    ASSERT_NE(name, nullptr);
    name->setFocus(Qt::TabFocusReason);
    press(Qt::Key_End);
    type(QStringLiteral("x"));
    press(Qt::Key_Backspace);
    ASSERT_EQ(name->text(), QStringLiteral("Rice Bag"));
    press(Qt::Key_Escape);
    EXPECT_EQ(pages()->currentRoute(), QStringLiteral("/")) << "nothing changed: back at once";

    pages()->toNamed(QStringLiteral("/add-product"), {{QStringLiteral("productId"), rice}});
    settle();
    unit = page()->findChild<QComboBox *>(QStringLiteral("unitBox"));
    unit->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    ASSERT_NE(unit->currentText(), QStringLiteral("kg"));
    const QString changed = unit->currentText();
    for (const Qt::Key answer : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(answer == Qt::Key_Escape ? "Escape on the question" : "Enter on the question");
        QString title;
        QString focused;
        QTimer::singleShot(0, [&] {
            QDialog *dialog = openDialog();
            if (!dialog)
                return;
            for (QLabel *label : dialog->findChildren<QLabel *>())
                title += label->text() + QLatin1Char('|');
            if (auto *button = qobject_cast<QPushButton *>(focus()))
                focused = button->text();
            press(answer);
        });
        press(Qt::Key_Escape);
        EXPECT_TRUE(title.startsWith(QStringLiteral("Discard changes?|"))) << title.toStdString();
        EXPECT_EQ(focused, QStringLiteral("Keep editing"));
        EXPECT_EQ(pages()->currentRoute(), QStringLiteral("/add-product"));
        EXPECT_EQ(unit->currentText(), changed);
        EXPECT_EQ(focus(), unit) << describe(focus());
    }
    QTimer::singleShot(0, [&] {
        if (QDialog *dialog = openDialog()) {
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->text() == QLatin1String("Discard"))
                    button->click();
        }
    });
    press(Qt::Key_Escape);
    EXPECT_EQ(pages()->currentRoute(), QStringLiteral("/"));
    EXPECT_EQ(AppDatabase::instance().getProductById(rice)->unit, QStringLiteral("kg"));
}

// A sale with a line chosen in the picker asks too, from Escape and from the title bar's arrow.
TEST_F(KeyboardWalkTest, ASaleWithALineAsksBeforeItIsDropped)
{
    for (const bool arrow : {false, true}) {
        SCOPED_TRACE(arrow ? "the arrow" : "Escape");
        pages()->offAllNamed(QStringLiteral("/"));
        settle();
        pages()->toNamed(QStringLiteral("/add-sale"));
        settle();
        auto *form = qobject_cast<EntryFormScreen *>(page());
        ASSERT_NE(form, nullptr);
        form->itemRows().first()->productButton()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        type(QStringLiteral("rice"));
        press(Qt::Key_Return);
        ASSERT_EQ(pages()->currentRoute(), QStringLiteral("/add-sale"));
        bool asked = false;
        QTimer::singleShot(0, [&] {
            if (QDialog *dialog = openDialog()) {
                asked = true;
                dialog->reject();
            }
        });
        if (arrow)
            form->titleBar()->findChild<QToolButton *>(QStringLiteral("backButton"))->click();
        else
            press(Qt::Key_Escape);
        settle();
        EXPECT_TRUE(asked);
        EXPECT_EQ(pages()->currentRoute(), QStringLiteral("/add-sale"));
    }
}

// Enter and Escape on "New Sale" typed faster than the window follows: every key waits in the
// window's queue and goes to whatever has the keyboard when its turn comes. The form opens and
// closes inside the window each time; no part of it ever shows as a window of its own.
TEST_F(KeyboardWalkTest, QuickEnterAndEscapeOnNewSaleKeepTheFormInsideTheWindow)
{
    const struct
    {
        const char *name;
        QList<Qt::Key> keys;
    } cases[] = {
        {"Enter, Escape", QList<Qt::Key>{Qt::Key_Return, Qt::Key_Escape}},
        {"Enter ten times, Escape ten times",
         QList<Qt::Key>(10, Qt::Key_Return) + QList<Qt::Key>(10, Qt::Key_Escape)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openHomeOnItsFirstTab();
        QPushButton *newSale = nullptr;
        for (QPushButton *button : page()->findChildren<QPushButton *>())
            if (button->text() == QLatin1String("New Sale") && button->isVisible())
                newSale = button;
        ASSERT_NE(newSale, nullptr);
        newSale->setFocus(Qt::TabFocusReason);
        const WindowsShown shown(window());
        QWindow *handle = window()->windowHandle();
        for (int round = 0; round < 10; ++round) {
            for (const Qt::Key key : c.keys) {
                QCoreApplication::postEvent(handle, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
                QCoreApplication::postEvent(handle, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
            }
        }
        // Queued behind the keys: every key has had its turn once it has run.
        bool typed = false;
        QMetaObject::invokeMethod(
            qApp, [&typed] { typed = true; }, Qt::QueuedConnection);
        QList<QPointer<QWidget>> opened;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            if (pages()->currentRoute() != QLatin1String("/"))
                opened << page();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return typed && std::all_of(opened.cbegin(), opened.cend(), [](const auto &p) { return !p; });
        }));
        EXPECT_TRUE(shown.names.isEmpty()) << shown.names.join(QStringLiteral(", ")).toStdString();
    }
}

// ---- Enter saves the forms ---------------------------------------------------------------------

TEST_F(KeyboardWalkTest, ANewProductIsNamedWithASpaceAndSavedWithEnter)
{
    pages()->toNamed(QStringLiteral("/add-product"));
    settle();
    type(QStringLiteral("Green Tea"));
    ASSERT_EQ(pages()->currentRoute(), QStringLiteral("/add-product")) << "a Space left the form";
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Tab);
    EXPECT_EQ(focus()->objectName(), QStringLiteral("sellingField"));
    type(QStringLiteral("120"));
    press(Qt::Key_Tab);
    type(QStringLiteral("90"));
    press(Qt::Key_Return);
    EXPECT_EQ(pages()->currentRoute(), QStringLiteral("/"));
    const auto products = shop->products();
    const auto saved = std::find_if(products.cbegin(), products.cend(),
                                    [](const Product &p) { return p.name == QLatin1String("Green Tea"); });
    ASSERT_NE(saved, products.cend());
    EXPECT_DOUBLE_EQ(saved->sellingPrice, 120);
    EXPECT_DOUBLE_EQ(saved->purchasePrice, 90);
}

TEST_F(KeyboardWalkTest, EnterSavesTheOtherForms)
{
    struct Form
    {
        QString route;
        QString typed;
        std::function<bool()> saved;
    };
    const QList<Form> forms{
        {QStringLiteral("/add-party"), QStringLiteral("Rahim Store"),
         [this] {
             const auto parties = shop->customers();
             return std::any_of(parties.cbegin(), parties.cend(),
                                [](const Party &p) { return p.name == QLatin1String("Rahim Store"); });
         }},
        {QStringLiteral("/add-transaction"), QStringLiteral("500"),
         [] { return AppDatabase::instance().getAllTransactions().size() == 1; }},
        {QStringLiteral("/add-person"), QStringLiteral("Jamal Uddin"),
         [] {
             const auto persons = AppDatabase::instance().getAllPersons();
             return std::any_of(persons.cbegin(), persons.cend(),
                                [](const Person &p) { return p.name == QLatin1String("Jamal Uddin"); });
         }},
    };
    for (const Form &form : forms) {
        SCOPED_TRACE(form.route.toStdString());
        pages()->offAllNamed(QStringLiteral("/"));
        settle();
        if (form.route == QLatin1String("/add-transaction"))
            pages()->push(form.route,
                          [] { return new AddTransactionScreen(book(), walletList(), std::nullopt); });
        else if (form.route == QLatin1String("/add-person"))
            pages()->push(form.route, [] { return new AddPersonScreen(std::nullopt); });
        else
            pages()->toNamed(form.route);
        settle();
        type(form.typed);
        press(Qt::Key_Return);
        settle();
        EXPECT_TRUE(form.saved());
        EXPECT_EQ(pages()->stack(), QStringList{QStringLiteral("/")});
    }
}

// New Sale from the keyboard alone: Tab reaches the item's product button, Enter opens the picker
// with its search focused, Enter takes the one match, the keyboard goes on at the quantity, Tab
// leaves the notes, and Enter saves.
TEST_F(KeyboardWalkTest, ASaleIsWrittenWithTheKeyboardAlone)
{
    pages()->toNamed(QStringLiteral("/add-sale"));
    settle();
    auto *form = qobject_cast<EntryFormScreen *>(page());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(focus(), form->invoiceField());
    for (int i = 0; i < 8 && focus() != form->itemRows().first()->productButton(); ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(focus(), form->itemRows().first()->productButton()) << describe(focus());

    press(Qt::Key_Return);
    ASSERT_EQ(pages()->currentRoute(), QStringLiteral("/select-item"));
    auto *picker = qobject_cast<SearchableSelectionDialog *>(page());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(focus(), picker->searchField());
    type(QStringLiteral("rice"));
    press(Qt::Key_Return);
    ASSERT_EQ(pages()->currentRoute(), QStringLiteral("/add-sale"));
    ASSERT_TRUE(form->form()->items().first().product);
    EXPECT_EQ(form->form()->items().first().product->name, QStringLiteral("Rice Bag"));
    ASSERT_NE(form->itemRows().first()->quantityField(), nullptr);
    EXPECT_EQ(focus(), form->itemRows().first()->quantityField());
    type(QStringLiteral("3"));

    form->notesField()->setFocus(Qt::TabFocusReason);
    type(QStringLiteral("paid"));
    press(Qt::Key_Tab);
    EXPECT_NE(focus(), form->notesField());
    EXPECT_EQ(form->notesField()->toPlainText(), QStringLiteral("paid"));

    press(Qt::Key_Return);
    settle();
    // Posted, the sale opens its invoice in place of the form.
    EXPECT_EQ(pages()->stack().join(' ').toStdString(), "/ /invoice-view");
    const auto sales = AppDatabase::instance().getAllSales();
    ASSERT_EQ(sales.size(), 2);
    EXPECT_EQ(AppDatabase::instance().getSaleItems(sales.last().id).first().quantity, 3);
}

// A purchase of several lines entered quickly: Enter in a line goes on to the next field and, after
// the last line, to a new line's product; nothing is posted until Ctrl+Enter.
TEST_F(KeyboardWalkTest, EnterInALineMovesOnAndCtrlEnterPosts)
{
    AppDatabase::instance().addProduct(ProductsCompanion{.name = QStringLiteral("Sugar"),
                                                         .sellingPrice = 120,
                                                         .purchasePrice = 100,
                                                         .currentStock = 0,
                                                         .minimumStock = 0,
                                                         .unit = QStringLiteral("kg"),
                                                         .createdAt = Timestamp::now()});
    shop->loadProducts();
    pages()->toNamed(QStringLiteral("/add-purchase"));
    settle();
    auto *form = qobject_cast<EntryFormScreen *>(page());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->keysHint()->text().contains(QStringLiteral("Ctrl+Enter")));
    form->itemRows().first()->productButton()->setFocus(Qt::TabFocusReason);
    for (const QString &product : {QStringLiteral("rice"), QStringLiteral("sugar")}) {
        SCOPED_TRACE(product.toStdString());
        const int row = int(form->itemRows().size()) - 1;
        ASSERT_EQ(focus(), form->itemRows().at(row)->productButton()) << describe(focus());
        press(Qt::Key_Return);
        type(product);
        press(Qt::Key_Return);
        ASSERT_EQ(focus(), form->itemRows().at(row)->quantityField()) << describe(focus());
        type(QStringLiteral("4"));
        press(Qt::Key_Return);
        EXPECT_EQ(focus(), form->itemRows().at(row)->priceField()) << describe(focus());
        type(QStringLiteral("50"));
        press(Qt::Key_Enter, Qt::KeypadModifier);
        ASSERT_EQ(form->itemRows().size(), row + 2) << "a new line after the last";
        EXPECT_EQ(AppDatabase::instance().getAllPurchases().size(), 1) << "an Enter in a line posted";
    }
    press(Qt::Key_Return, Qt::ControlModifier);
    settle();
    const auto purchases = AppDatabase::instance().getAllPurchases();
    ASSERT_EQ(purchases.size(), 2);
    const qint64 posted = purchases.first().id == purchase ? purchases.last().id : purchases.first().id;
    EXPECT_EQ(AppDatabase::instance().getPurchaseItems(posted).size(), 2);
}

// Ctrl+Enter posts every form from wherever its keyboard is, a sale's and a purchase's return too.
TEST_F(KeyboardWalkTest, CtrlEnterPostsTheReturns)
{
    struct Return
    {
        QString route;
        QString argument;
        qint64 document;
        QString kind;
    };
    for (const Return &r : {Return{QStringLiteral("/sale-return"), QStringLiteral("saleId"), sale,
                                   QStringLiteral("sale_return")},
                            Return{QStringLiteral("/purchase-return"), QStringLiteral("purchaseId"), purchase,
                                   QStringLiteral("purchase_return")}}) {
        SCOPED_TRACE(r.route.toStdString());
        pages()->offAllNamed(QStringLiteral("/"));
        settle();
        pages()->toNamed(r.route, {{r.argument, r.document}});
        settle();
        auto *form = qobject_cast<ReturnEntryScreen *>(page());
        ASSERT_NE(form, nullptr);
        QWidget *tick = form->rowCheck(0);
        ASSERT_NE(tick, nullptr);
        tick->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        form->quantityField(0)->setFocus(Qt::TabFocusReason);
        type(QStringLiteral("1"));
        ASSERT_TRUE(form->processButton()->isEnabled());
        press(Qt::Key_Return, Qt::ControlModifier);
        settle();
        EXPECT_EQ(AppDatabase::instance().getAllProductReturns(r.kind).size(), 1);
        EXPECT_NE(pages()->currentRoute(), r.route) << "the form closed";
    }
}

// The sales list by keyboard: Tab reaches its cards, the menu key opens the current card's menu,
// whose Return opens the sale's return; Enter on a card opens its invoice.
TEST_F(KeyboardWalkTest, ASaleIsReturnedWithTheKeyboardAlone)
{
    pages()->toNamed(QStringLiteral("/all-sales"));
    settle();
    auto *list = page()->findChild<QAbstractItemView *>(QStringLiteral("transactionList"));
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 4 && focus() != list; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(focus(), list) << describe(focus());
    ASSERT_TRUE(list->currentIndex().isValid());
    // The menu key as the window system delivers it to the widget with the keyboard.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), focus()->mapToGlobal(QPoint()));
    QApplication::sendEvent(focus(), &menuKey);
    settle();
    QWidget *menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    // Opened by a key, its first item is the one Enter takes.
    QTest::keyClick(menu, Qt::Key_Return);
    settle();
    EXPECT_EQ(pages()->currentRoute(), QStringLiteral("/sale-return"));

    press(Qt::Key_Escape);
    ASSERT_EQ(pages()->currentRoute(), QStringLiteral("/all-sales"));
    ASSERT_EQ(focus(), list) << describe(focus());
    press(Qt::Key_Return);
    EXPECT_EQ(pages()->currentRoute(), QStringLiteral("/invoice-view"));
}

// A focused button that goes with its row leaves the keyboard with the page, so that Escape still
// goes back.
TEST_F(KeyboardWalkTest, AFormKeepsTheKeyboardWhenTheFocusedRowGoes)
{
    pages()->toNamed(QStringLiteral("/add-purchase"));
    settle();
    auto *form = qobject_cast<EntryFormScreen *>(page());
    ASSERT_NE(form, nullptr);
    form->addItemButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_EQ(form->itemRows().size(), 2);
    form->itemRows().at(1)->removeButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_EQ(form->itemRows().size(), 1);
    EXPECT_TRUE(focus() == form || form->isAncestorOf(focus())) << describe(focus());
    // An amount field that took the keyboard on may take the first Escape to empty itself.
    for (int i = 0; i < 2 && pages()->stack().size() > 1; ++i)
        press(Qt::Key_Escape);
    EXPECT_EQ(pages()->stack(), QStringList{QStringLiteral("/")}) << describe(focus());
}

TEST_F(KeyboardWalkTest, TheArrowKeysMoveThePickersHighlightAndEnterTakesIt)
{
    AppDatabase::instance().addProduct(ProductsCompanion{.name = QStringLiteral("Rice Flour"),
                                                         .sellingPrice = 50,
                                                         .purchasePrice = 40,
                                                         .currentStock = 4,
                                                         .minimumStock = 0,
                                                         .unit = QStringLiteral("kg"),
                                                         .createdAt = Timestamp::now()});
    shop->loadProducts();
    QStringList picked;
    QStringList listed;
    const auto open = [&] {
        SearchableSelectionDialog::pickProduct(shop, true, Qt::blue,
                                               [&](const Product &p) { picked << p.name; });
        settle();
        type(QStringLiteral("rice"));
        auto *picker = qobject_cast<SearchableSelectionDialog *>(page());
        ASSERT_NE(picker, nullptr);
        listed.clear();
        for (int row = 0; row < picker->rows()->rowCount(); ++row)
            listed << picker->rows()->index(row).data().toString();
    };
    open();
    ASSERT_EQ(listed.size(), 2);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    open();
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(picked, (QStringList{listed.at(1), listed.at(0)}));

    // Nothing listed: Enter takes nothing and the picker stays.
    SearchableSelectionDialog::pickProduct(shop, true, Qt::blue, [&](const Product &p) { picked << p.name; });
    settle();
    type(QStringLiteral("zzz"));
    press(Qt::Key_Return);
    EXPECT_EQ(pages()->currentRoute(), QStringLiteral("/select-item"));
    EXPECT_EQ(picked.size(), 2);
}

// ---- every list --------------------------------------------------------------------------------

// The texts a screen reader has for each row of a list, from its model.
QStringList rowTexts(const QAbstractItemView *view)
{
    QStringList texts;
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data(Qt::AccessibleTextRole).toString();
    return texts;
}

// What a screen reader is told of the list with the keyboard: its focused row.
QString spokenCurrent(QAbstractItemView *view)
{
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface *row = list ? list->focusChild() : nullptr;
    return row && row->state().focused ? row->text(QAccessible::Name) : QString();
}

QStringList menuItems(const QMenu *menu)
{
    QStringList items;
    for (const QAction *action : menu->actions())
        if (action->isEnabled() || !action->icon().isNull())
            items << action->text();
    return items;
}

// Every list by keys alone, each the same way: Tab reaches it and its current row is read out; the
// menu key opens the row's menu at the row with the items a right click shows; Enter does what a
// click does; the menu's Edit opens the row's form, which saves a change by keys; Delete asks and
// the row goes. The trash restores one item and removes another for good.
TEST_F(KeyboardWalkTest, EveryListOpensEditsAndDeletesARowByKeys)
{
    auto &db = AppDatabase::instance();
    const std::pair<qint64, qint64> wallet = addCashAndFood();
    const qint64 cash = wallet.first;
    const qint64 food = wallet.second;
    walletList().loadWallets();
    book().loadCategories();
    for (const char *title : {"Rice", "Tea"})
        ASSERT_TRUE(book().addTransaction(QString::fromLatin1(title), 1250, true,
                                          QDateTime::currentDateTime(), food, cash));
    const qint64 jamal =
        db.addPerson(PersonsCompanion{.name = QStringLiteral("জামাল"), .createdAt = Timestamp::now()});
    for (const char *what : {"Loan", "Seeds"})
        lend(jamal, QString::fromLatin1(what), Timestamp::now());
    db.addPerson(PersonsCompanion{.name = QStringLiteral("Rafiq"), .createdAt = Timestamp::now()});
    db.addProduct(ProductsCompanion{.name = QStringLiteral("Old Oil"),
                                    .sellingPrice = 10,
                                    .purchasePrice = 8,
                                    .currentStock = 0,
                                    .minimumStock = 0,
                                    .unit = QStringLiteral("pcs"),
                                    .createdAt = Timestamp::now()});
    for (const char *name : {"Rahim", "Lal"})
        db.addPartyWithSync(PartiesCompanion{.name = QString::fromLatin1(name),
                                             .type = QStringLiteral("customer"),
                                             .createdAt = Timestamp::now()});
    shop->createSale({.invoiceNumber = QStringLiteral("S-02"),
                      .items = {{rice, 1, 80}},
                      .paymentMethod = QStringLiteral("Cash"),
                      .date = QDateTime::currentDateTime()});
    shop->createPurchase({.invoiceNumber = QStringLiteral("P-02"),
                          .items = {{rice, 1, 60}},
                          .paymentMethod = QStringLiteral("Cash"),
                          .date = QDateTime::currentDateTime()});
    for (const char *number : {"R-01", "R-02"})
        ASSERT_TRUE(shop->createSaleReturn({.documentId = sale,
                                            .items = {{rice, 1, 80}},
                                            .date = QDateTime::currentDateTime(),
                                            .returnNumber = QString::fromLatin1(number)}));
    for (const char *name : {"Old Stock", "Old Shelf"})
        db.softDeleteCategory(db.addCategory(CategoriesCompanion{
            .name = QString::fromLatin1(name), .order = 1, .createdAt = Timestamp::now()}));
    shop->loadAllData();
    settle();

    // Answers the question a key opens by keys alone: Tab to the answer, then Enter (no answer:
    // Escape); true when one was asked. A question that waits for its answer is answered from inside its
    // wait.
    const auto pressAnswering = [this](Qt::Key key, const QString &answer) {
        bool asked = false;
        const auto answerIt = [&] {
            if (asked || !openDialog())
                return;
            asked = true;
            if (answer.isEmpty()) {
                QTest::keyClick(focus(), Qt::Key_Escape);
                return;
            }
            const auto onAnswer = [&] {
                auto *button = qobject_cast<QPushButton *>(focus());
                return button && button->text() == answer;
            };
            for (int i = 0; i < 8 && !onAnswer(); ++i)
                QTest::keyClick(focus(), Qt::Key_Tab);
            // Not the answer looked for: the question is turned down rather than answered at random.
            if (!onAnswer()) {
                QStringList offered;
                for (const QPushButton *button : openDialog()->findChildren<QPushButton *>())
                    offered << button->text();
                ADD_FAILURE() << "no answer " << answer.toStdString() << " in "
                              << offered.join(QLatin1Char('|')).toStdString();
            }
            QTest::keyClick(focus(), onAnswer() ? Qt::Key_Return : Qt::Key_Escape);
        };
        // Looks for the question on every turn of the loop, the one a question's wait runs too.
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, answerIt);
        poll.start();
        press(key);
        settle();
        poll.stop();
        return asked;
    };
    // Chooses the item of the open menu named `item` by the arrow keys and Enter.
    const auto choose = [this](const QString &item) {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < 6 && (!menu->activeAction() || menu->activeAction()->text() != item); ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_NE(menu->activeAction(), nullptr);
        ASSERT_EQ(menu->activeAction()->text(), item);
        QTest::keyClick(menu, Qt::Key_Return);
        settle();
    };

    const auto route = [this](const QString &name) { return [this, name] { pages()->offAllNamed(name); }; };
    const auto tab = [this](int index) { return [this, index] { openHomeOnTab(index); }; };
    struct Listed
    {
        const char *name;
        std::function<void()> open;
        QString view;
        QStringList menu;
        // Where Enter goes: a route, or empty when it opens a dialog or the menu.
        QString enter;
        // The menu item that edits the row and the route of its form; none when rows are not edited.
        QString edit;
        QString form;
        // The answer to the question the menu's delete asks.
        QString answer;
        // What the row walked to shows.
        QString pick;
    };
    const QString edit = QStringLiteral("Edit");
    const QString del = QStringLiteral("Delete");
    const QList<Listed> lists{
        {"book",
         tab(2),
         QStringLiteral("bookList"),
         {edit, del},
         QStringLiteral("/add-transaction"),
         edit,
         QStringLiteral("/add-transaction"),
         QStringLiteral("Yes"),
         QStringLiteral("Tea")},
        {"persons",
         tab(1),
         QStringLiteral("personList"),
         {QStringLiteral("এডিট"), QStringLiteral("ডিলিট")},
         QStringLiteral("/person-detail"),
         QStringLiteral("এডিট"),
         QStringLiteral("/add-person"),
         QStringLiteral("Yes"),
         QStringLiteral("Rafiq")},
        {"person's entries",
         [this, jamal] {
             pages()->offAllNamed(QStringLiteral("/"));
             const auto person = AppDatabase::instance().getAllPersonsWithBalance();
             const auto found =
                 std::find_if(person.cbegin(), person.cend(),
                              [jamal](const PersonWithBalance &p) { return p.person.id == jamal; });
             pages()->push(QStringLiteral("/person-detail"), [found]() -> QObject * {
                 return new PersonDetailScreen(*found, &walletList(), &AppControllers::personDetail);
             });
         },
         QStringLiteral("historyList"),
         {edit, del},
         QStringLiteral("/add-person-transaction"),
         edit,
         QStringLiteral("/add-person-transaction"),
         QStringLiteral("Yes"),
         QStringLiteral("Seeds")},
        {"returns",
         route(QStringLiteral("/all-returns")),
         QStringLiteral("returnList0"),
         {QStringLiteral("View Details"), del},
         QString(),
         QString(),
         QString(),
         del,
         QStringLiteral("R-02")},
        {"sales",
         route(QStringLiteral("/all-sales")),
         QStringLiteral("transactionList"),
         {QStringLiteral("Return"), edit, del},
         QStringLiteral("/invoice-view"),
         edit,
         QStringLiteral("/add-sale"),
         del,
         QStringLiteral("S-02")},
        {"purchases",
         route(QStringLiteral("/all-purchases")),
         QStringLiteral("transactionList"),
         {QStringLiteral("Return to Supplier"), edit, del},
         QStringLiteral("/invoice-view"),
         edit,
         QStringLiteral("/add-purchase"),
         del,
         QStringLiteral("P-02")},
        {"products",
         route(QStringLiteral("/products")),
         QStringLiteral("productsList"),
         {edit, del},
         QString(),
         edit,
         QStringLiteral("/add-product"),
         del,
         QStringLiteral("Old Oil")},
        {"customers",
         route(QStringLiteral("/parties")),
         QStringLiteral("customerList"),
         {edit, del},
         QString(),
         edit,
         QStringLiteral("/add-party"),
         del,
         QStringLiteral("Lal")},
    };
    for (const Listed &listed : lists) {
        SCOPED_TRACE(listed.name);
        listed.open();
        settle();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const auto *shown = page()->findChild<QAbstractItemView *>(listed.view);
            return shown && shown->isVisible() && shown->model()->rowCount() > 1;
        }));
        auto *view = page()->findChild<QAbstractItemView *>(listed.view);
        const QString listRoute = pages()->currentRoute();
        const auto reach = [&] {
            for (int i = 0; i < 30 && focus() != view; ++i)
                press(Qt::Key_Tab);
            ASSERT_EQ(focus(), view) << describe(focus());
        };
        // Walks to the row that shows `pick`, by the arrow keys from the first.
        const auto walkTo = [&] {
            press(Qt::Key_Home);
            for (int i = 0;
                 i < 40 &&
                 !view->currentIndex().data(Qt::AccessibleTextRole).toString().contains(listed.pick);
                 ++i)
                press(Qt::Key_Down);
            ASSERT_TRUE(view->currentIndex().data(Qt::AccessibleTextRole).toString().contains(listed.pick))
                << rowTexts(view).join(QStringLiteral(" | ")).toStdString();
        };
        reach();
        walkTo();
        const QModelIndex current = view->currentIndex();
        ASSERT_TRUE(current.isValid());
        EXPECT_EQ(spokenCurrent(view), current.data(Qt::AccessibleTextRole).toString());
        EXPECT_FALSE(spokenCurrent(view).isEmpty());
        ASSERT_NE(FocusRing::current(), nullptr);
        EXPECT_EQ(FocusRing::current()->parentWidget(), view->viewport()) << "the ring goes round the row";

        // The row's menu by the menu key, at the row, with the items of the mouse's menu.
        const QRect row = view->visualRect(view->currentIndex());
        // A right click: some lists answer its release, others the context menu event it brings.
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, row.center());
        settle();
        if (!QApplication::activePopupWidget()) {
            QContextMenuEvent click(QContextMenuEvent::Mouse, row.center(),
                                    view->viewport()->mapToGlobal(row.center()));
            QApplication::sendEvent(view->viewport(), &click);
            settle();
        }
        auto *mouseMenu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(mouseMenu, nullptr);
        const QStringList clicked = menuItems(mouseMenu);
        mouseMenu->close();
        settle();
        for (const bool shiftF10 : {false, true}) {
            press(shiftF10 ? Qt::Key_F10 : Qt::Key_Menu, shiftF10 ? Qt::ShiftModifier : Qt::NoModifier);
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menuItems(menu), listed.menu);
            EXPECT_EQ(menuItems(menu), clicked);
            const QRect at(view->viewport()->mapToGlobal(row.topLeft()), row.size());
            EXPECT_TRUE(menu->geometry().intersects(at) ||
                        std::abs(menu->geometry().center().y() - at.center().y()) < menu->height())
                << "the menu opens at the row";
            press(Qt::Key_Escape);
            ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
            ASSERT_EQ(focus(), view) << describe(focus());
        }

        // Enter does what a click does.
        if (!listed.enter.isEmpty()) {
            press(Qt::Key_Return);
            EXPECT_EQ(pages()->currentRoute(), listed.enter);
            // An amount field that took the keyboard may take the first Escape to empty itself.
            for (int i = 0; i < 3 && pages()->currentRoute() != listRoute; ++i)
                pressAnswering(Qt::Key_Escape, QStringLiteral("Discard"));
        } else {
            // A dialog it opens is closed with Escape.
            pressAnswering(Qt::Key_Return, QString());
            if (QApplication::activePopupWidget())
                press(Qt::Key_Escape);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_EQ(openDialog(), nullptr);
        }
        ASSERT_EQ(pages()->currentRoute(), listRoute);
        ASSERT_EQ(focus(), view) << describe(focus());

        // Edit: the row's form opens from its menu and saves a change made by keys.
        if (!listed.edit.isEmpty()) {
            const QStringList before = rowTexts(view);
            press(Qt::Key_Menu);
            choose(listed.edit);
            ASSERT_EQ(pages()->currentRoute(), listed.form);
            press(Qt::Key_End);
            type(QStringLiteral("9"));
            press(Qt::Key_Return, Qt::ControlModifier);
            ASSERT_EQ(pages()->currentRoute(), listRoute) << "the form saved";
            view = page()->findChild<QAbstractItemView *>(listed.view);
            ASSERT_NE(view, nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&] { return rowTexts(view) != before; }))
                << rowTexts(view).join(QStringLiteral(" | ")).toStdString();
            reach();
            walkTo();
        }

        // Delete asks as the menu's delete does, and the row goes.
        const int rows = view->model()->rowCount();
        const QString gone = view->currentIndex().data(Qt::AccessibleTextRole).toString();
        EXPECT_TRUE(pressAnswering(Qt::Key_Delete, listed.answer));
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount() < rows; }));
        EXPECT_FALSE(rowTexts(view).contains(gone));
    }

    // The trash: Enter opens an item's menu, whose Restore brings it back; Delete removes another for
    // good, after its question.
    pages()->push(QStringLiteral("UnifiedTrashScreen"),
                  [] { return new UnifiedTrashScreen(*AppControllers::trash()); });
    settle();
    auto *trash = page()->findChild<QAbstractItemView *>(QStringLiteral("TrashList"));
    ASSERT_NE(trash, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return trash->isVisible() && trash->model()->rowCount() > 2; }));
    for (int i = 0; i < 30 && focus() != trash; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(focus(), trash) << describe(focus());
    EXPECT_EQ(spokenCurrent(trash), trash->currentIndex().data(Qt::AccessibleTextRole).toString());
    const int inTrash = trash->model()->rowCount();
    press(Qt::Key_Return);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(menuItems(qobject_cast<QMenu *>(QApplication::activePopupWidget())),
              (QStringList{QStringLiteral("Restore"), QStringLiteral("Delete Forever")}));
    choose(QStringLiteral("Restore"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return trash->model()->rowCount() == inTrash - 1; }));
    if (focus() != trash)
        for (int i = 0; i < 30 && focus() != trash; ++i)
            press(Qt::Key_Tab);
    ASSERT_EQ(focus(), trash) << describe(focus());
    EXPECT_TRUE(pressAnswering(Qt::Key_Delete, QStringLiteral("Delete Forever")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return trash->model()->rowCount() == inTrash - 2; }));
}

// ---- every dialog ------------------------------------------------------------------------------

// A dialog over a form: it takes the keyboard when it opens, Escape and Enter go to it and never to
// the form beneath, and the form has its keyboard back once it closes.
TEST_F(KeyboardWalkTest, EveryDialogTakesTheKeyboardAndGivesItBack)
{
    pages()->toNamed(QStringLiteral("/add-sale"));
    settle();
    auto *form = qobject_cast<EntryFormScreen *>(page());
    ASSERT_NE(form, nullptr);
    QWidget *host = window()->pageArea();
    auto *backups = registry().find<OnlineBackupService>();
    auto *wallets = registry().find<WalletController>();
    ASSERT_NE(wallets, nullptr);

    struct DialogCase
    {
        const char *name;
        // Opens the dialog; returns once it has closed (or at once for a dialog that does not wait).
        std::function<void()> open;
        bool escapeCloses;
        bool enterCloses;
    };
    const auto kind = [](const QString &name, QVariantMap arguments = {}) {
        return [name, arguments] { Ports::dialogs().show(name, arguments); };
    };
    const QVariantMap counts{{QStringLiteral("products"), 3}};
    const QList<DialogCase> cases{
        {"confirmation",
         [] {
             Ports::dialogs().confirm({QStringLiteral("Delete Sale"), QStringLiteral("Delete this sale?"),
                                       QStringLiteral("Delete"), QStringLiteral("Cancel"), Qt::red,
                                       QStringLiteral("delete"), Qt::red});
         },
         true, true},
        {"stock issue",
         kind(QStringLiteral("stockIssue"), {{QStringLiteral("lines"), QStringList{"Rice Bag"}}}), true,
         true},
        {"exit", kind(HomeController::exitDialogKind), true, true},
        {"community",
         kind(SettingsController::communityDialogKind,
              {{QStringLiteral("communityUrl"), QUrl(QStringLiteral("https://example.com"))}}),
         true, true},
        {"export summary",
         kind(UnifiedImportExportController::exportSummaryKind,
              {{QStringLiteral("fileName"), QStringLiteral("shop.tolven")},
               {QStringLiteral("filePath"), QStringLiteral("/tmp/shop.tolven")},
               {QStringLiteral("counts"), counts}}),
         true, true},
        {"import confirmation",
         kind(UnifiedImportExportController::importConfirmKind, {{QStringLiteral("counts"), counts}}), true,
         true},
        {"import summary",
         kind(UnifiedImportExportController::importSummaryKind, {{QStringLiteral("importStats"), counts}}),
         true, true},
        {"account mismatch",
         kind(UnifiedImportExportController::accountMismatchKind, {{QStringLiteral("notLoggedIn"), true}}),
         false, true},
        {"update",
         [host] {
             UpdateDialog dialog(
                 UpdateOffer{QStringLiteral("9.0.0"), QStringLiteral("https://example.com/u"), false, {}},
                 QStringLiteral("1.0.0"), host);
             dialog.exec();
         },
         true, true},
        {"date picker",
         [host] {
             DatePickerDialog::pick(host, QDate(2025, 1, 10), QDate(2020, 1, 1), QDate(2025, 1, 15),
                                    BookTheme::saleBlue());
         },
         true, true},
        {"time picker", [host] { TimePickerDialog::pick(host, QTime(9, 30), BookTheme::saleBlue()); }, true,
         true},
        {"month picker", [host] { MonthPickerDialog::pick(QDateTime::currentDateTime(), host); }, true, true},
        {"online backup status",
         [host, backups] {
             BackupStatusDialog dialog(*backups, host);
             dialog.exec();
         },
         true, true},
        {"wallet form",
         [host] {
             auto *dialog = new WalletFormDialog(std::nullopt, host);
             dialog->setAttribute(Qt::WA_DeleteOnClose);
             dialog->exec();
         },
         true, false},
        {"transfer",
         [host, wallets] {
             auto *dialog = new TransferDialog(wallets, host);
             dialog->setAttribute(Qt::WA_DeleteOnClose);
             dialog->exec();
         },
         true, false},
        {"delete everything",
         [host] {
             auto *dialog = new DeleteDatabaseDialog(host);
             dialog->present();
         },
         true, true},
    };

    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        for (const DialogCase &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (key == Qt::Key_Escape ? " / Escape" : " / Enter"));
            form->invoiceField()->setFocus(Qt::OtherFocusReason);
            bool opened = false;
            std::string focusWhileOpen = "nothing";
            bool focusInside = false;
            bool closedByKey = false;
            QTimer::singleShot(0, [&] {
                QPointer<QDialog> shown = openDialog();
                if (!shown)
                    return;
                opened = true;
                focusWhileOpen = describe(focus());
                focusInside = shown->isAncestorOf(focus());
                press(key);
                closedByKey = !shown || !shown->isVisible();
                if (shown && shown->isVisible())
                    shown->done(QDialog::Rejected);
            });
            c.open();
            settle();
            ASSERT_TRUE(opened);
            ASSERT_EQ(openDialog(), nullptr);
            EXPECT_TRUE(focusInside) << focusWhileOpen;
            EXPECT_EQ(closedByKey, key == Qt::Key_Escape ? c.escapeCloses : c.enterCloses);
            EXPECT_EQ(pages()->currentRoute().toStdString(), "/add-sale");
            EXPECT_EQ(focus(), form->invoiceField()) << describe(focus());
        }
    }
    EXPECT_TRUE(AppDatabase::instance().getAllSales().size() == 1) << "a key went to the form beneath";
}

// Enter and Escape give the answers that change nothing: the invitation is put off without an
// outside page, and the book stays with both ticks set.
TEST_F(KeyboardWalkTest, EnterAndEscapeDismissTheInvitationAndKeepTheBook)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Escape ? "Escape" : "Enter");
        QTimer::singleShot(0, [&] { press(key); });
        const QVariant answer = Ports::dialogs().show(
            SettingsController::communityDialogKind,
            {{QStringLiteral("communityUrl"), QUrl(QStringLiteral("https://example.com"))}});
        EXPECT_EQ(answer.toString(), QStringLiteral("later"));
        EXPECT_TRUE(launcher.urls.isEmpty());

        auto *dialog = new DeleteDatabaseDialog(window()->pageArea());
        bool deleted = false;
        QObject::connect(dialog, &DeleteDatabaseDialog::deleteConfirmed, [&] { deleted = true; });
        dialog->present();
        settle();
        dialog->understandTick()->setChecked(true);
        dialog->backedUpTick()->setChecked(true);
        // The keyboard went through the answers to the ticks, as a Tab walk takes it.
        dialog->deleteButton()->setFocus(Qt::TabFocusReason);
        dialog->backedUpTick()->setFocus(Qt::TabFocusReason);
        const QPointer<QDialog> shown(dialog);
        press(key);
        EXPECT_FALSE(deleted);
        EXPECT_TRUE(!shown || !shown->isVisible());
    }
}

// ---- what a screen reader reads --------------------------------------------------------------------

// The names a screen reader reads for the rows of a painted list, through the view's own
// accessible table.
QStringList spokenRows(QAbstractItemView *view)
{
    QStringList names;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    if (!list || !list->tableInterface())
        return names;
    QAccessibleTableInterface *table = list->tableInterface();
    for (int row = 0; row < table->rowCount(); ++row)
        if (QAccessibleInterface *cell = table->cellAt(row, 0))
            names << cell->text(QAccessible::Name);
    return names;
}

// Each painted list names every row by what it shows, amount, date and wallet included, and each
// tool button on the way has a name.
TEST_F(KeyboardWalkTest, AScreenReaderReadsWhatEachRowShowsAndNamesEachToolButton)
{
    auto &db = AppDatabase::instance();
    const std::pair<qint64, qint64> wallet = addCashAndFood();
    const qint64 cash = wallet.first;
    const qint64 food = wallet.second;
    registry().find<WalletController>()->loadWallets();
    auto *book = registry().find<TransactionController>();
    book->loadCategories();
    ASSERT_TRUE(book->addTransaction(QStringLiteral("Rice"), 1250, true,
                                     QDateTime(QDate(2025, 12, 14), QTime(10, 30)), food, cash));
    const auto person = db.getPersonByPartyId(customer);
    ASSERT_TRUE(person);
    lend(person->id, QStringLiteral("Loan"),
         Timestamp::fromSecs(QDateTime(QDate(2025, 12, 1), QTime(9, 0)).toSecsSinceEpoch()));
    ASSERT_TRUE(shop->createSaleReturn({.documentId = sale,
                                        .items = {{rice, 1, 80}},
                                        .date = QDateTime::currentDateTime(),
                                        .returnNumber = QStringLiteral("R-01")}));
    const qint64 old = db.addCategory(
        CategoriesCompanion{.name = QStringLiteral("Old Stock"), .order = 1, .createdAt = Timestamp::now()});
    db.softDeleteCategory(old);
    shop->loadAllData();
    settle();

    struct Listed
    {
        const char *name;
        std::function<void()> open;
        QString view;
        QStringList says;
    };
    const auto route = [this](const QString &name) { return [this, name] { pages()->toNamed(name); }; };
    const auto tab = [this](int index) { return [this, index] { chooseHomeTab(index); }; };
    const QList<Listed> lists{
        {"book",
         tab(2),
         QStringLiteral("bookList"),
         {QStringLiteral("Rice, income, 1,250 Tk, 14 December 2025, 10:30 AM, Food, Cash")}},
        {"persons",
         tab(1),
         QStringLiteral("personList"),
         {QStringLiteral("Karim"), QStringLiteral("300 Tk")}},
        {"person's entries",
         [this, person] {
             pages()->push(QStringLiteral("/person-detail"), [person]() -> QObject * {
                 return new PersonDetailScreen(PersonWithBalance{*person}, &walletList(),
                                               &AppControllers::personDetail);
             });
         },
         QStringLiteral("historyList"),
         {QStringLiteral("Loan, given, 300 Tk, 01 Dec 2025")}},
        {"sales",
         route(QStringLiteral("/all-sales")),
         QStringLiteral("transactionList"),
         {QStringLiteral("160 Tk"), QStringLiteral("paid ")}},
        {"purchases",
         route(QStringLiteral("/all-purchases")),
         QStringLiteral("transactionList"),
         {QStringLiteral("300 Tk")}},
        {"returns",
         route(QStringLiteral("/all-returns")),
         QStringLiteral("returnList0"),
         {QStringLiteral("R-01, sale return"), QStringLiteral("80 Tk")}},
        {"products",
         route(QStringLiteral("/products")),
         QStringLiteral("productsList"),
         {QStringLiteral("Rice Bag"), QStringLiteral("stock "), QStringLiteral("price 80 Tk")}},
        {"parties",
         route(QStringLiteral("/parties")),
         QStringLiteral("customerList"),
         {QStringLiteral("Karim, customer")}},
        {"trash",
         [this] {
             pages()->push(QStringLiteral("UnifiedTrashScreen"),
                           [] { return new UnifiedTrashScreen(*AppControllers::trash()); });
         },
         QStringLiteral("TrashList"),
         {QStringLiteral("Old Stock, Category")}},
    };
    for (const Listed &listed : lists) {
        SCOPED_TRACE(listed.name);
        pages()->offAllNamed(QStringLiteral("/"));
        settle();
        listed.open();
        settle();
        // The ledger tab and the trash read their lists on a worker as they open.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const auto *shown = page()->findChild<QAbstractItemView *>(listed.view);
            return shown && shown->model() && shown->model()->rowCount() > 0;
        }));
        auto *view = page()->findChild<QAbstractItemView *>(listed.view);
        ASSERT_NE(view, nullptr);
        const QStringList rows = spokenRows(view);
        const bool found = std::any_of(rows.cbegin(), rows.cend(), [&](const QString &row) {
            return std::all_of(listed.says.cbegin(), listed.says.cend(),
                               [&](const QString &part) { return row.contains(part); });
        });
        EXPECT_TRUE(found) << rows.join(QStringLiteral(" | ")).toStdString();

        for (QToolButton *button : page()->findChildren<QToolButton *>()) {
            if (!button->isVisibleTo(page()))
                continue;
            QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(spoken, nullptr);
            EXPECT_FALSE(spoken->text(QAccessible::Name).isEmpty()) << describe(button);
        }
    }
}

// ---- Tab ---------------------------------------------------------------------------------------

// Forward, every tab stop of a form comes below or to the right of the one before, until Tab comes
// round to the first again; Shift+Tab walks the same stops backwards.
TEST_F(KeyboardWalkTest, TabWalksTheFormsInReadingOrder)
{
    const QStringList routes{QStringLiteral("/add-sale"), QStringLiteral("/add-purchase"),
                             QStringLiteral("/add-product"), QStringLiteral("/add-party")};
    for (const QString &route : routes) {
        SCOPED_TRACE(route.toStdString());
        pages()->offAllNamed(QStringLiteral("/"));
        settle();
        pages()->toNamed(route);
        settle();
        QWidget *form = page();
        QWidget *first = focus();
        ASSERT_NE(first, nullptr);
        QList<QPointer<QWidget>> forward{first};
        for (int i = 0; i < 60; ++i) {
            press(Qt::Key_Tab);
            if (focus() == forward.first())
                break;
            forward.append(focus());
        }
        ASSERT_EQ(focus(), first) << "Tab never came round";
        QList<QPointer<QWidget>> backward{first};
        for (int i = 1; i < forward.size(); ++i) {
            press(Qt::Key_Backtab);
            backward.prepend(focus());
        }
        std::rotate(backward.begin(), backward.end() - 1, backward.end());
        const auto names = [](const QList<QPointer<QWidget>> &stops) {
            std::string out;
            for (const QPointer<QWidget> &stop : stops)
                out += (stop ? describe(stop) : std::string("(gone)")) + " ";
            return out;
        };
        EXPECT_EQ(backward, forward) << "backward: " << names(backward) << "\nforward: " << names(forward);

        // The title bar's actions (before the first field) aside, each stop is below the one
        // before or beside it on the right.
        QPoint previous(-1, -1);
        int previousBottom = -1;
        for (QWidget *stop : std::as_const(forward)) {
            ASSERT_TRUE(stop && form->isAncestorOf(stop)) << describe(stop);
            const QPoint at = stop->mapTo(form, QPoint(0, 0));
            const bool below = at.y() > previousBottom;
            const bool right = at.y() <= previousBottom && at.x() > previous.x();
            if (stop != first && !stop->parentWidget()->inherits("TitleBar")) {
                EXPECT_TRUE(below || right)
                    << describe(stop) << " after " << previous.x() << "," << previous.y();
            }
            if (!stop->parentWidget()->inherits("TitleBar")) {
                previous = at;
                previousBottom = at.y() + stop->height() - 1;
            }
        }
    }
}

// Tab takes the same round through each home tab however far the user has scrolled it (with the
// wheel, between two presses): a scrolled card above the app bar came before the app bar's actions.
TEST_F(KeyboardWalkTest, TabWalksHomeInItsLayoutOrderHoweverItIsScrolled)
{
    window()->resize(420, 520);
    settle();
    auto *home = qobject_cast<HomeScreen *>(page());
    ASSERT_NE(home, nullptr);
    int scrolled = 0;
    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(tab);
        registry().find<HomeController>()->setCurrentIndex(tab);
        // The tab built and its data in: no spinner turns on it.
        auto *shownTabs = home->findChild<QStackedWidget *>(QStringLiteral("HomePages"));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QList<BusySpinner *> spinners = shownTabs->currentWidget()->findChildren<BusySpinner *>();
            return !PageKeys::readingOrder(shownTabs->currentWidget()).isEmpty() &&
                   std::none_of(spinners.cbegin(), spinners.cend(),
                                [](const BusySpinner *spinner) { return spinner->isVisible(); });
        }));
        settle();
        press(Qt::Key_Tab);
        // With the keyboard where the page opens, one whole round of Tab from there.
        const auto round = [&](const std::function<void()> &beforeEachPress) {
            QList<QPointer<QWidget>> stops{focus()};
            for (int i = 0; i < 80; ++i) {
                beforeEachPress();
                press(Qt::Key_Tab);
                if (focus() == stops.first())
                    break;
                stops.append(focus());
            }
            return stops;
        };
        const auto names = [](const QList<QPointer<QWidget>> &stops) {
            std::string out;
            for (const QPointer<QWidget> &stop : stops)
                out += (stop ? describe(stop) : std::string("(gone)")) + " ";
            return out;
        };
        QWidget *start = focus();
        ASSERT_NE(start, nullptr);
        const QList<QPointer<QWidget>> asLaidOut = round([] {});
        ASSERT_EQ(focus(), start) << "Tab never came round: " << names(asLaidOut);
        QSet<QWidget *> distinct;
        for (const QPointer<QWidget> &stop : asLaidOut)
            distinct.insert(stop);
        EXPECT_EQ(distinct.size(), asLaidOut.size()) << names(asLaidOut);
        const auto scrollAll = [&] {
            for (QScrollArea *area : page()->findChildren<QScrollArea *>()) {
                if (!area->isVisible())
                    continue;
                for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
                    if (bar->maximum() > 0) {
                        bar->setValue(bar->value() == bar->maximum() ? 0 : bar->maximum());
                        ++scrolled;
                    }
                }
            }
        };
        const QList<QPointer<QWidget>> whileScrolled = round(scrollAll);
        EXPECT_EQ(whileScrolled, asLaidOut)
            << "scrolled: " << names(whileScrolled) << "\nas laid out: " << names(asLaidOut);
    }
    EXPECT_GT(scrolled, 0) << "a home tab scrolls in the small window";
}

// Every stop of a Tab walk through the home page, Settings and the sale form shows the ring around
// it, in both themes: in the sale form's blue, elsewhere in the control's own tone. Text fields
// show the focus by their own frame. A mouse press takes the ring away. With TOLVEN_FOCUS_SHOTS
// set to a folder, each stop is saved there as a picture to look at.
TEST_F(KeyboardWalkTest, EveryTabStopShowsTheFocusRing)
{
    const QString shots = qEnvironmentVariable("TOLVEN_FOCUS_SHOTS");
    auto *theme = registry().find<ThemeController>();
    for (const bool dark : {false, true}) {
        theme->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        settle();
        for (const QString &route :
             {QStringLiteral("/"), QStringLiteral("/settings"), QStringLiteral("/add-sale")}) {
            SCOPED_TRACE((route + (dark ? QStringLiteral(" dark") : QStringLiteral(" light"))).toStdString());
            pages()->offAllNamed(route);
            settle();
            QWidget *first = nullptr;
            int ringed = 0;
            for (int stop = 0; stop < 40; ++stop) {
                press(Qt::Key_Tab);
                QWidget *target = focus();
                ASSERT_NE(target, nullptr);
                if (target == first)
                    break;
                if (!first)
                    first = target;
                FocusRing *ring = FocusRing::current();
                if (FocusRing::marksItself(target)) {
                    EXPECT_EQ(ring, nullptr) << describe(target);
                    continue;
                }
                ASSERT_NE(ring, nullptr) << describe(target);
                EXPECT_EQ(ring->target(), target);
                if (route == QStringLiteral("/add-sale")) {
                    EXPECT_EQ(ring->color(), BookTheme::saleBlue()) << describe(target);
                }
                // Drawn where it can be seen: the window's picture shows the ring's colour on one of
                // its edges at least (a notice may lie over another).
                const QImage picture = window()->grab().toImage();
                const QRect around(ring->mapTo(window(), QPoint(0, 0)), ring->size());
                const auto showsRing = [&](const QPoint &at) {
                    const QColor seen = picture.pixelColor(at);
                    const int hue = std::abs(seen.hue() - ring->color().hue());
                    return std::min(hue, 360 - hue) < 12 && seen.saturation() > 100;
                };
                const QPoint centre = around.center();
                EXPECT_TRUE(showsRing({centre.x(), around.top() + 1}) ||
                            showsRing({centre.x(), around.bottom() - 1}) ||
                            showsRing({around.left() + 1, centre.y()}) ||
                            showsRing({around.right() - 1, centre.y()}))
                    << describe(target);
                ++ringed;
                if (!shots.isEmpty())
                    picture.save(
                        QStringLiteral("%1/%2%3-%4.png")
                            .arg(shots, route == QStringLiteral("/") ? QStringLiteral("home") : route.mid(1),
                                 dark ? QStringLiteral("-dark") : QString())
                            .arg(stop, 2, 10, QLatin1Char('0')));
            }
            EXPECT_GE(ringed, 4);
        }
    }
    ASSERT_NE(FocusRing::current(), nullptr);
    QTest::mousePress(window(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(FocusRing::current(), nullptr) << "the mouse takes the ring away";
    theme->setThemeMode(ThemeMode::Light);
}

// A click on an empty spot of a scrolled page, then a key: Tab passes a scroll area by, so it must not
// take the keyboard from the click either, or the ring goes round the whole page (home's first tab
// after a click, Esc and Esc in a real window).
TEST_F(KeyboardWalkTest, AClickBesideTheControlsOfAScrolledPageGivesTheKeyboardToNoScrollArea)
{
    for (const QString &route :
         {QStringLiteral("/"), QStringLiteral("/settings"), QStringLiteral("/add-sale")}) {
        SCOPED_TRACE(route.toStdString());
        pages()->offAllNamed(route);
        settle();
        QScrollArea *scroll = nullptr;
        for (QScrollArea *area : page()->findChildren<QScrollArea *>())
            if (area->isVisible() && area->widget() && !scroll)
                scroll = area;
        ASSERT_NE(scroll, nullptr);
        QWidget *content = scroll->widget();
        QPoint spot;
        for (int y = 0; y < scroll->viewport()->height() && spot.isNull(); y += 7)
            if (const QPoint at(2, y); !content->childAt(at))
                spot = at;
        ASSERT_FALSE(spot.isNull());
        QTest::mouseClick(content, Qt::LeftButton, {}, spot);
        settle();
        press(Qt::Key_Shift);
        EXPECT_EQ(qobject_cast<QScrollArea *>(focus()), nullptr) << describe(focus());
        const FocusRing *ring = FocusRing::current();
        EXPECT_TRUE(!ring || !qobject_cast<QScrollArea *>(ring->target())) << describe(ring->target());
    }
}

// A field the keyboard reaches in a scrolled form shows whole, with the label that names it, however
// it was reached: by Tab from the top, by Shift+Tab round from the top to the bottom, and by Tab
// round from the bottom to the top. The notes field shows the keyboard in the form's tone.
TEST_F(KeyboardWalkTest, AFieldReachedByKeysShowsWholeWithItsLabel)
{
    window()->resize(420, 560);
    settle();
    for (const QString &route : {QStringLiteral("/add-sale"), QStringLiteral("/add-purchase")}) {
        SCOPED_TRACE(route.toStdString());
        pages()->offAllNamed(route);
        settle();
        auto *scroll = page()->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        const auto showsWhole = [&](const QWidget *widget) {
            const QRect shown(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
            return scroll->viewport()->rect().contains(shown);
        };
        int checked = 0;
        for (const bool forward : {true, false}) {
            for (int stop = 0; stop < 40; ++stop) {
                press(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
                QWidget *target = focus();
                ASSERT_NE(target, nullptr);
                if (!scroll->widget()->isAncestorOf(target))
                    continue;
                // An amount field opens the calculator's keyboard below the form and scrolls again.
                EXPECT_TRUE(QTest::qWaitFor([&] { return showsWhole(target); })) << describe(target);
                QWidget *content = scroll->widget();
                const QRect field(target->mapTo(content, QPoint(0, 0)), target->size());
                for (const QLabel *label : content->findChildren<QLabel *>()) {
                    const QRect at(label->mapTo(content, QPoint(0, 0)), label->size());
                    const int gap = field.top() - at.bottom();
                    if (label->isVisibleTo(content) && gap > 0 && gap <= 16 && at.left() < field.right() &&
                        at.right() > field.left()) {
                        EXPECT_TRUE(showsWhole(label)) << label->text().toStdString();
                        ++checked;
                    }
                }
            }
        }
        EXPECT_GE(checked, 4) << "labelled fields on the way";
        auto *notes = page()->findChild<QPlainTextEdit *>(QStringLiteral("notesField"));
        ASSERT_NE(notes, nullptr);
        auto *invoice = page()->findChild<QLineEdit *>(QStringLiteral("invoiceField"));
        ASSERT_NE(invoice, nullptr);
        // From the notes at the bottom, Tab round to the invoice number at the top: its label shows.
        notes->setFocus(Qt::TabFocusReason);
        settle();
        EXPECT_TRUE(showsWhole(notes));
        // The notes' frame is drawn in the form's tone while it has the keyboard.
        const QImage shown = notes->grab().toImage();
        const QColor tone =
            qobject_cast<EntryFormScreen *>(page())->property(FocusRing::kPageTone).value<QColor>();
        const QColor edge = shown.pixelColor(notes->width() / 2, 0);
        EXPECT_LT(std::abs(edge.hue() - tone.hue()), 12) << edge.name().toStdString();
        EXPECT_GT(edge.saturation(), 80) << edge.name().toStdString();
        invoice->setFocus(Qt::TabFocusReason);
        settle();
        EXPECT_TRUE(showsWhole(invoice));
    }
}

// A list of cards in a tone rings its current card in that card's tone: the parties' and the
// returns' tabs in their tab's, the book's income cards green and its expense cards red.
TEST_F(KeyboardWalkTest, TheRingRoundACardTakesTheCardsTone)
{
    const std::pair<qint64, qint64> wallet = addCashAndFood();
    registry().find<WalletController>()->loadWallets();
    book().loadCategories();
    const QDateTime day(QDate(2025, 12, 14), QTime(9, 0));
    ASSERT_TRUE(book().addTransaction(QStringLiteral("বেতন"), 5000, true, day, wallet.second, wallet.first));
    ASSERT_TRUE(book().addTransaction(QStringLiteral("Rent"), 1200, false, day.addSecs(3600), wallet.second,
                                      wallet.first));
    ASSERT_TRUE(shop->createSaleReturn({.documentId = sale,
                                        .items = {{rice, 1, 80}},
                                        .date = QDateTime::currentDateTime(),
                                        .returnNumber = QStringLiteral("R-01")}));
    ASSERT_TRUE(shop->createPurchaseReturn({.documentId = purchase,
                                            .items = {{rice, 1, 60}},
                                            .date = QDateTime::currentDateTime(),
                                            .returnNumber = QStringLiteral("R-02")}));
    shop->loadAllData();
    settle();

    const auto route = [this](const QString &name, const char *tabBar, int tab) {
        return [this, name, tabBar, tab] {
            pages()->offAllNamed(QStringLiteral("/"));
            settle();
            pages()->toNamed(name);
            settle();
            if (auto *tabs = page()->findChild<QTabBar *>(QLatin1String(tabBar)))
                tabs->setCurrentIndex(tab);
            else if (auto *button = page()->findChild<QAbstractButton *>(QLatin1String(tabBar)))
                button->click();
            settle();
        };
    };
    const auto bookTab = [this] {
        openHomeOnItsFirstTab();
        chooseHomeTab(2);
        settle();
    };
    struct Case
    {
        const char *what;
        std::function<void()> open;
        QString list;
        // What the current card's spoken text begins with.
        QString card;
        QColor tone;
    };
    const QList<Case> cases{
        {"a customer's card", route(QStringLiteral("/parties"), "partyTabs", 0),
         QStringLiteral("customerList"), QStringLiteral("Karim"), AppColors::blue},
        {"a supplier's card", route(QStringLiteral("/parties"), "partyTabs", 1),
         QStringLiteral("supplierList"), QStringLiteral("Mills"), AppColors::orange},
        {"a sale return's card", route(QStringLiteral("/all-returns"), "returnsTab0", 0),
         QStringLiteral("returnList0"), QStringLiteral("R-01"), AppColors::blue},
        {"a purchase return's card", route(QStringLiteral("/all-returns"), "returnsTab1", 1),
         QStringLiteral("returnList1"), QStringLiteral("R-02"), AppColors::orange},
        {"an income card", bookTab, QStringLiteral("bookList"), QStringLiteral("বেতন"), BookTheme::brand()},
        {"an expense card", bookTab, QStringLiteral("bookList"), QStringLiteral("Rent"), BookTheme::red()},
        {"the income card again", bookTab, QStringLiteral("bookList"), QStringLiteral("বেতন"),
         BookTheme::brand()},
    };
    for (const bool dark : {false, true}) {
        const ThemeScope theme(dark);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (dark ? ", dark" : ", light"));
            c.open();
            auto *list = page()->findChild<QAbstractItemView *>(c.list);
            ASSERT_NE(list, nullptr);
            list->setFocus(Qt::TabFocusReason);
            settle();
            // The keys walk to the card, as the user does.
            press(Qt::Key_Home);
            for (int i = 0;
                 i < 10 && !list->currentIndex().data(Qt::AccessibleTextRole).toString().startsWith(c.card);
                 ++i)
                press(Qt::Key_Down);
            ASSERT_TRUE(list->currentIndex().data(Qt::AccessibleTextRole).toString().startsWith(c.card))
                << list->currentIndex().data(Qt::AccessibleTextRole).toString().toStdString();
            const FocusRing *ring = FocusRing::current();
            ASSERT_NE(ring, nullptr);
            EXPECT_EQ(ring->color(), c.tone) << ring->color().name().toStdString();
        }
    }
}

// A current card whose entry is changed from income to expense where it stands takes the new tone at
// once, before the keys move on.
TEST_F(KeyboardWalkTest, TheRingTakesTheToneOfACurrentCardThatChangesItsKind)
{
    const std::pair<qint64, qint64> wallet = addCashAndFood();
    registry().find<WalletController>()->loadWallets();
    book().loadCategories();
    const QDateTime day(QDate(2025, 12, 14), QTime(9, 0));
    ASSERT_TRUE(book().addTransaction(QStringLiteral("বেতন"), 5000, true, day, wallet.second, wallet.first));
    openHomeOnItsFirstTab();
    chooseHomeTab(2);
    settle();
    auto *list = page()->findChild<QAbstractItemView *>(QStringLiteral("bookList"));
    ASSERT_NE(list, nullptr);
    list->setFocus(Qt::TabFocusReason);
    settle();
    press(Qt::Key_Home);
    for (int i = 0;
         i < 10 &&
         !list->currentIndex().data(Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("বেতন"));
         ++i)
        press(Qt::Key_Down);
    ASSERT_NE(FocusRing::current(), nullptr);
    ASSERT_EQ(FocusRing::current()->color(), BookTheme::brand());
    const Transaction entry = book().transactions().first();
    ASSERT_TRUE(book().updateTransaction(entry.id, entry.title, entry.amount, false, day, wallet.second,
                                         wallet.first));
    settle();
    ASSERT_NE(FocusRing::current(), nullptr);
    EXPECT_EQ(FocusRing::current()->color(), BookTheme::red())
        << FocusRing::current()->color().name().toStdString();
}

// The ring is whole at the window's edge and takes the tone of what it marks: each half of the
// income and expense switch its own, a purchase's list, a supplier's picker its orange, a sale's
// return and the question that deletes everything their red. A text field shows the keyboard by
// its own frame, in the same tone. A card that holds the keyboard itself (a progress card) takes no
// ring round the whole window.
TEST_F(KeyboardWalkTest, TheRingKeepsInsideTheWindowAndTakesTheToneOfWhatItMarks)
{
    press(Qt::Key_Tab);
    for (int i = 0; i < 40 && !(focus() && focus()->objectName().startsWith(QStringLiteral("HomeTab")) &&
                                focus()->geometry().right() >= focus()->parentWidget()->width() - 1);
         ++i)
        press(Qt::Key_Tab);
    ASSERT_TRUE(focus()->objectName().startsWith(QStringLiteral("HomeTab"))) << describe(focus());
    FocusRing *ring = FocusRing::current();
    ASSERT_NE(ring, nullptr);
    const QRect around(ring->mapTo(window(), QPoint(0, 0)), ring->size());
    EXPECT_TRUE(window()->rect().contains(around)) << around.right() << " " << window()->width();

    const auto halfOfTheSwitch = [this](const char *half) {
        pages()->offAllNamed(QStringLiteral("/"));
        settle();
        pages()->push(QStringLiteral("/add-transaction"),
                      [] { return new AddTransactionScreen(book(), walletList(), std::nullopt); });
        settle();
        for (QPushButton *button : page()->findChildren<QPushButton *>())
            if (button->text() == QLatin1String(half))
                return static_cast<QWidget *>(button);
        return static_cast<QWidget *>(nullptr);
    };
    const auto onRoute = [this](const QString &route, const QVariantMap &arguments, auto reach) {
        pages()->offAllNamed(QStringLiteral("/"));
        settle();
        pages()->toNamed(route, arguments);
        settle();
        return static_cast<QWidget *>(reach());
    };
    QPointer<DeleteDatabaseDialog> question;
    struct Case
    {
        const char *what;
        std::function<QWidget *()> reach;
        QColor tone;
    };
    const Case cases[] = {
        {"the income half", [&] { return halfOfTheSwitch("Income"); }, BookTheme::brand()},
        {"the expense half", [&] { return halfOfTheSwitch("Expense"); }, BookTheme::red()},
        {"the purchases' search",
         [&] {
             return onRoute(QStringLiteral("/all-purchases"), {}, [this] {
                 return page()->findChild<QLineEdit *>(QStringLiteral("invoiceSearchField"));
             });
         },
         BookTheme::orange()},
        {"a purchase's card",
         [&] {
             return onRoute(QStringLiteral("/all-purchases"), {}, [this] {
                 return page()->findChild<QAbstractItemView *>(QStringLiteral("transactionList"));
             });
         },
         BookTheme::orange()},
        {"a sale's return quantity",
         [&] {
             return onRoute(QStringLiteral("/sale-return"), {{QStringLiteral("saleId"), sale}}, [this] {
                 auto *form = qobject_cast<ReturnEntryScreen *>(page());
                 form->rowCheck(0)->setFocus(Qt::TabFocusReason);
                 press(Qt::Key_Space);
                 return form->quantityField(0);
             });
         },
         BookTheme::red()},
        {"a purchase's return reason",
         [&] {
             return onRoute(QStringLiteral("/purchase-return"), {{QStringLiteral("purchaseId"), purchase}},
                            [this] { return page()->findChild<QLineEdit *>(QStringLiteral("reasonField")); });
         },
         BookTheme::orange()},
        {"a tick of the question that deletes everything",
         [&] {
             pages()->offAllNamed(QStringLiteral("/settings"));
             settle();
             question = new DeleteDatabaseDialog(window()->pageArea());
             question->present();
             settle();
             return question->understandTick();
         },
         BookTheme::red()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget *target = c.reach();
        ASSERT_NE(target, nullptr);
        target->setFocus(Qt::TabFocusReason);
        settle();
        if (FocusRing::marksItself(target)) {
            // The field's top edge, in the middle, shows its frame.
            const QColor edge = target->grab().toImage().pixelColor(target->width() / 2, 0);
            const int hue = std::abs(edge.hue() - c.tone.hue());
            EXPECT_LT(std::min(hue, 360 - hue), 12) << edge.name().toStdString();
            EXPECT_GT(edge.saturation(), 80) << edge.name().toStdString();
            continue;
        }
        ASSERT_NE(FocusRing::current(), nullptr);
        EXPECT_EQ(FocusRing::current()->color(), c.tone);
    }
    if (question)
        question->reject();
    settle();

    pages()->offAllNamed(QStringLiteral("/add-purchase"));
    settle();
    qobject_cast<EntryFormScreen *>(page())->partyCard()->click();
    settle();
    auto *picker = qobject_cast<SearchableSelectionDialog *>(page());
    ASSERT_NE(picker, nullptr);
    int ringed = 0;
    for (int stop = 0; stop < 6; ++stop) {
        press(Qt::Key_Tab);
        if (FocusRing *ring = FocusRing::current()) {
            EXPECT_EQ(ring->color(), BookTheme::orange()) << describe(focus());
            ++ringed;
        }
    }
    EXPECT_GE(ringed, 2);

    pages()->offAllNamed(QStringLiteral("/settings"));
    settle();
    press(Qt::Key_Tab);
    auto *progress = new DeleteProgressDialog(nullptr, window()->pageArea());
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->show();
    settle();
    ASSERT_TRUE(progress->isAncestorOf(focus()) || focus() == progress) << describe(focus());
    EXPECT_EQ(FocusRing::current(), nullptr) << "on " << describe(FocusRing::current()->target());
    progress->reject();
    settle();
}

// ---- the sign-in pages ---------------------------------------------------------------------------

// The sign-in pages open on the address the user types first (the phone number or the e-mail
// address, whichever the form asks for), never on the password below it.
TEST_F(KeyboardWalkTest, TheSignInPagesOpenOnTheAddress)
{
    auto *signIn = registry().find<AuthController>();
    ASSERT_NE(signIn, nullptr);
    for (const bool phone : {true, false}) {
        signIn->setPhoneMode(phone);
        for (const QString &route : {QStringLiteral("/login"), QStringLiteral("/register")}) {
            SCOPED_TRACE(
                (route + (phone ? QStringLiteral(" phone") : QStringLiteral(" e-mail"))).toStdString());
            pages()->offAllNamed(route);
            settle();
            const QString expected = route == QStringLiteral("/register") ? QStringLiteral("nameField")
                                     : phone                              ? QStringLiteral("phoneField")
                                                                          : QStringLiteral("emailField");
            ASSERT_NE(focus(), nullptr);
            EXPECT_EQ(focus()->objectName(), expected) << describe(focus());
        }
    }
    // Started on the page, before the window shows (a development run's --route).
    signIn->setPhoneMode(true);
    app.reset();
    app = std::make_unique<Application>(false);
    app->start(QStringLiteral("/login"));
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    settle();
    ASSERT_NE(focus(), nullptr);
    EXPECT_EQ(focus()->objectName(), QStringLiteral("phoneField")) << describe(focus());
}

TEST_F(KeyboardWalkTest, TheLoginPageSelectsThePrefilledAddressAndGoesBackToTheChoice)
{
    pages()->offAllNamed(QStringLiteral("/beforeLogin"));
    settle();
    pages()->toNamed(QStringLiteral("/login"));
    settle();
    auto *field = qobject_cast<QLineEdit *>(focus());
    ASSERT_NE(field, nullptr) << describe(focus());
    field->setText(QStringLiteral("old@example.com"));
    pages()->back();
    settle();
    pages()->toNamed(QStringLiteral("/login"));
    settle();
    field = qobject_cast<QLineEdit *>(focus());
    ASSERT_NE(field, nullptr);
    if (!field->text().isEmpty()) {
        EXPECT_EQ(field->selectedText(), field->text());
    }
    type(QStringLiteral("new@example.com"));
    EXPECT_EQ(field->text(), QStringLiteral("new@example.com"));

    auto *bar = page()->findChild<TitleBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->backButton()->isVisible());
    press(Qt::Key_Escape);
    EXPECT_EQ(pages()->stack(), QStringList{QStringLiteral("/beforeLogin")});
}

} // namespace
