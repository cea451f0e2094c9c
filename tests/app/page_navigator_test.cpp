// A closed page lives on, hidden, until its deferred delete; a picture arriving or a layout request
// in between makes it read its controllers. Those must still be its own, alive, while a page of the
// same kind opened meanwhile works with controllers of its own.

#include "account/otp_controller.h"
#include "account/password_controller.h"
#include "account/ui/password_screens.h"
#include "account/ui/verify_otp_screen.h"
#include "app/app_controllers.h"
#include "backup/trash_controller.h"
#include "backup/ui/unified_trash_screen.h"
#include "book/wallet_controller.h"
#include "core/remote_image_loader.h"
#include "invoice/invoice_settings_controller.h"
#include "invoice/ui/invoice_preview_widget.h"
#include "invoice/ui/invoice_settings_screen.h"
#include "ledger/person_detail_controller.h"
#include "ledger/ui/person_detail_screen.h"
#include "support/navigator_fixture.h"
#include "trade/all_returns_controller.h"
#include "trade/parties_list_controller.h"
#include "trade/ui/all_returns_screen.h"
#include "trade/ui/parties_list_screen.h"

#include <QApplication>
#include <QPixmap>

namespace {

struct PageCase
{
    const char *name;
    std::function<void(Navigator &)> open;
    // The controller the page made for itself.
    std::function<QObject *(QWidget *)> controllerOf;
};

template <class Screen> std::function<QObject *(QWidget *)> controllerOf()
{
    return [](QWidget *page) -> QObject * {
        auto *screen = qobject_cast<Screen *>(page);
        return screen ? screen->controller() : nullptr;
    };
}

std::function<void(Navigator &)> route(const QString &name, const QVariantMap &arguments = {})
{
    return [name, arguments](Navigator &pages) { pages.toNamed(name, arguments); };
}

const std::vector<PageCase> &pagesWithControllers()
{
    static const std::vector<PageCase> cases = {
        {"invoice settings", route(QStringLiteral("/invoice-settings")),
         controllerOf<InvoiceSettingsScreen>()},
        {"returns", route(QStringLiteral("/all-returns")), controllerOf<AllReturnsScreen>()},
        {"parties", route(QStringLiteral("/parties")), controllerOf<PartiesListScreen>()},
        {"change password", route(QStringLiteral("/change-password")), controllerOf<ChangePasswordScreen>()},
        {"forgot password", route(QStringLiteral("/forgot-password")), controllerOf<ForgotPasswordScreen>()},
        {"one-time code", route(QStringLiteral("/verify-otp"), {{QStringLiteral("email"), "a@example.com"}}),
         controllerOf<VerifyOtpScreen>()},
        {"trash",
         [](Navigator &pages) {
             pages.push(QStringLiteral("UnifiedTrashScreen"),
                        [] { return new UnifiedTrashScreen(*AppControllers::trash()); });
         },
         controllerOf<UnifiedTrashScreen>()},
        {"person detail",
         [](Navigator &pages) {
             pages.push(QStringLiteral("/person-detail"), [] {
                 return new PersonDetailScreen(PersonWithBalance{Person{}, 0, 0},
                                               ControllerRegistry::instance().tryFind<WalletController>(),
                                               &AppControllers::personDetail);
             });
         },
         controllerOf<PersonDetailScreen>()},
    };
    return cases;
}

// What may reach a hidden page before its deletion: a picture that finished loading, a layout
// request with the size hints it asks, a paint.
void deliverLateEvents(QWidget *page)
{
    emit RemoteImageLoader::instance().finished(QStringLiteral("https://example.com/logo.png"));
    const auto widgets = page->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        QEvent layoutRequest(QEvent::LayoutRequest);
        QApplication::sendEvent(widget, &layoutRequest);
        widget->sizeHint();
    }
    QPixmap canvas(page->size().expandedTo({1, 1}));
    page->render(&canvas);
}

class ClosedPageTest : public NavigatorTest
{
};

TEST_F(ClosedPageTest, AClosedPageKeepsItsControllersUntilItGoesAndTheNextGetsItsOwn)
{
    for (const PageCase &page : pagesWithControllers()) {
        SCOPED_TRACE(page.name);
        page.open(*pages);
        QPointer<QWidget> closing = pages->currentPage();
        QPointer<QObject> closingController = page.controllerOf(closing);
        ASSERT_TRUE(closingController);

        // Esc, then the same page again, before the event loop deletes the first.
        pages->back();
        page.open(*pages);
        QWidget *reopened = pages->currentPage();
        ASSERT_NE(reopened, closing.data());
        EXPECT_TRUE(closing);
        EXPECT_TRUE(closingController);
        EXPECT_NE(page.controllerOf(reopened), closingController.data());

        deliverLateEvents(closing);
        settle();
        EXPECT_FALSE(closing);
        EXPECT_FALSE(closingController);
        ASSERT_EQ(pages->currentPage(), reopened);
        EXPECT_TRUE(page.controllerOf(reopened));
        deliverLateEvents(reopened);

        pages->back();
        settle();
    }
}

TEST_F(ClosedPageTest, TheInvoicePreviewOfAClosedPageIsLaidOutWithItsOwnSettings)
{
    for (int round = 0; round < 3; ++round) {
        pages->toNamed(QStringLiteral("/invoice-settings"));
        auto *screen = qobject_cast<InvoiceSettingsScreen *>(pages->currentPage());
        ASSERT_TRUE(screen);
        QPointer<InvoicePreviewWidget> preview = screen->preview();
        pages->back();
        // The logo arrives and the scroll area asks the preview's size after the close.
        emit RemoteImageLoader::instance().finished(QStringLiteral("https://example.com/logo.png"));
        EXPECT_GT(preview->sizeHint().height(), 0);
        QEvent layoutRequest(QEvent::LayoutRequest);
        QApplication::sendEvent(preview->parentWidget(), &layoutRequest);
        settle();
        EXPECT_FALSE(preview);
    }
}

} // namespace
