/*
 * Tests the confirm dialog that opens over an overlay host, the DialogHelper call that asks
 * through it, and WidgetDialogs, which opens registered dialog kinds. askAnd builds a dialog on
 * the host and posts the test's action with a zero-delay timer. That action runs only after ask()
 * has started waiting, and askAnd returns ask()'s optional answer: true for confirm, false for
 * cancel, nothing for dismissal. The helper tests script answers and watch openings through the
 * fixture's dialogs recorder instead of clicking a real dialog.
 */
#include "app/widget_dialogs.h"
#include "core/dialog_helper.h"
#include "support/recording_ports.h"
#include "support/theme_scope.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_kinds.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The title holds markup so a test can check that it is shown as plain text, and an empty icon
// path gives a dialog without an icon badge.
ConfirmRequest request(const QString &icon = QStringLiteral(":/logo/onlylogoc.svg"))
{
    return {"Delete <i>all</i>?", "This cannot be undone", "Delete", "Cancel", QColor(Qt::red), icon,
            QColor(Qt::red)};
}

// Each test gets a shown window whose layout holds the widget named OverlayHost, which the dialogs
// cover.
class ConfirmDialogTest : public PortsTest
{
protected:
    void SetUp() override
    {
        PortsTest::SetUp();
        window.resize(600, 500);
        auto *layout = new QVBoxLayout(&window);
        host = new QWidget;
        host->setObjectName("OverlayHost");
        layout->addWidget(host);
        window.show();
    }

    // Runs `act` on the dialog once it is open and answers what the dialog answered.
    std::optional<bool> askAnd(const std::function<void(ConfirmDialog &)> &act,
                               const ConfirmRequest &r = request())
    {
        ConfirmDialog dialog(r, host);
        // The lambda holds the dialog by reference, which stays valid because the dialog outlives
        // the ask() call that runs it.
        QTimer::singleShot(0, &dialog, [&] { act(dialog); });
        return dialog.ask();
    }

    QWidget window;
    QWidget *host = nullptr;
};

TEST_F(ConfirmDialogTest, ConfirmCancelAndDismissAnswerTrueFalseAndNothing)
{
    EXPECT_EQ(askAnd([](ConfirmDialog &d) { d.confirmButton()->click(); }), true);
    EXPECT_EQ(askAnd([](ConfirmDialog &d) { d.cancelButton()->click(); }), false);
    // A click near the top-left corner, away from both buttons, counts as dismissal and answers
    // nothing.
    EXPECT_EQ(askAnd([](ConfirmDialog &d) { QTest::mouseClick(&d, Qt::LeftButton, {}, QPoint(3, 3)); }),
              std::nullopt);
    EXPECT_EQ(askAnd([](ConfirmDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }), std::nullopt);
}

// Enter gives the default answer: the confirming one, unless what it confirms cannot be undone.
TEST_F(ConfirmDialogTest, EnterConfirmsOnlyWhatCanBeUndone)
{
    // With cancelByDefault false, Return answers true; with it true, Return answers false,
    // matching the default button checked first.
    for (const bool cancelByDefault : {false, true}) {
        SCOPED_TRACE(cancelByDefault);
        ConfirmRequest r = request();
        r.cancelByDefault = cancelByDefault;
        const auto answer = askAnd(
            [&](ConfirmDialog &d) {
                EXPECT_EQ(d.cancelButton()->isDefault(), cancelByDefault);
                EXPECT_EQ(d.confirmButton()->isDefault(), !cancelByDefault);
                QTest::keyClick(&d, Qt::Key_Return);
            },
            r);
        EXPECT_EQ(answer, !cancelByDefault);
    }
}

TEST_F(ConfirmDialogTest, OpensInsideThePageAreaAndShowsTextsAsText)
{
    askAnd([this](ConfirmDialog &d) {
        EXPECT_EQ(d.parentWidget(), host);
        EXPECT_EQ(d.geometry(), host->rect());
        EXPECT_EQ(d.titleLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(d.titleLabel()->text(), "Delete <i>all</i>?");
        EXPECT_EQ(d.messageLabel()->text(), "This cannot be undone");
        EXPECT_EQ(d.confirmButton()->text(), "Delete");
        EXPECT_EQ(d.cancelButton()->text(), "Cancel");
        EXPECT_NE(d.iconBadge(), nullptr);
        d.reject();
    });
}

TEST_F(ConfirmDialogTest, WithoutIconItStartsWithTheTitle)
{
    askAnd(
        [](ConfirmDialog &d) {
            EXPECT_EQ(d.iconBadge(), nullptr);
            // Without a badge, the content layout's first item is the title label itself.
            EXPECT_EQ(d.contentLayout()->itemAt(0)->widget(), d.titleLabel());
            d.reject();
        },
        request(QString()));
}

TEST_F(ConfirmDialogTest, HelperRunsOnConfirmOnlyOnConfirmAndAfterTheDialogClosed)
{
    QStringList events;
    dialogs.onShow = [&](const QString &) { events << "open"; };
    auto onConfirm = [&] { events << "onConfirm"; };
    // The three calls below take these scripted answers in order: true, then false, then nothing.
    dialogs.confirmAnswers << true << false << std::nullopt;
    QObject asker;

    EXPECT_EQ(DialogHelper::showConfirmDialog(&asker, "t", "m", "Yes", "No", Qt::red, "", Qt::red, onConfirm),
              true);
    // onConfirm is recorded after "open", so it ran only once the dialog had been shown and
    // answered.
    EXPECT_EQ(events, (QStringList{"open", "onConfirm"}));
    EXPECT_EQ(DialogHelper::showConfirmDialog(&asker, "t", "m", "Yes", "No", Qt::red, "", Qt::red, onConfirm),
              false);
    EXPECT_EQ(DialogHelper::showConfirmDialog(&asker, "t", "m", "Yes", "No", Qt::red, "", Qt::red, onConfirm),
              std::nullopt);
    // The false and the empty answers each add only "open", so onConfirm ran just once.
    EXPECT_EQ(events, (QStringList{"open", "onConfirm", "open", "open"}));
    EXPECT_EQ(dialogs.confirms.first().confirmText, "Yes");
}

// The question waits in an event loop of its own, where the page that asked may close: a confirm
// that comes after is no answer to anything that still lives.
TEST_F(ConfirmDialogTest, HelperAnswersNothingWhenTheAskerWentWhileItWasOpen)
{
    auto *asker = new QObject;
    // Deleting the asker while the dialog is showing stands for the asking page closing during the
    // question.
    dialogs.onShow = [&](const QString &) { delete asker; };
    dialogs.confirmAnswers << true;
    bool confirmed = false;
    EXPECT_EQ(DialogHelper::showConfirmDialog(asker, "t", "m", "Yes", "No", Qt::red, "", Qt::red,
                                              [&] { confirmed = true; }),
              std::nullopt);
    EXPECT_FALSE(confirmed);
}

TEST_F(ConfirmDialogTest, WidgetDialogsOpenRegisteredKindsOnly)
{
    WidgetDialogs widgetDialogs(host);
    // The factory echoes the "value" argument, so 42 comes back, while an unregistered kind gives
    // an invalid QVariant.
    DialogKinds::add("echo", [this](QWidget *parent, const QVariantMap &arguments) {
        EXPECT_EQ(parent, host);
        return arguments.value("value");
    });
    EXPECT_EQ(widgetDialogs.show("echo", {{"value", 42}}).toInt(), 42);
    EXPECT_FALSE(widgetDialogs.show("unknown", {}).isValid());
}

} // namespace

TEST_F(ConfirmDialogTest, AnswersTooLongToSitSideBySideStackAndAreNotCut)
{
    struct Case
    {
        QString confirm;
        QString cancel;
        bool sideBySide;
    };
    const Case cases[] = {
        {"Delete", "Cancel", true},
        {"Sign out and keep the book", "Stay signed in", false},
        {"OK", "Stay signed in, try later", false},
    };
    // In the application's own look, whichever test of this program applied it last.
    const ThemeScope theme;
    for (const Case &c : cases) {
        ConfirmRequest r = request();
        r.confirmText = c.confirm;
        r.cancelText = c.cancel;
        askAnd(
            [&](ConfirmDialog &d) {
                QPushButton *confirm = d.confirmButton();
                QPushButton *cancel = d.cancelButton();
                // An outlined answer stands a little taller than a filled one beside it.
                const bool sideBySide = confirm->geometry().center().y() == cancel->geometry().center().y();
                EXPECT_EQ(sideBySide, c.sideBySide) << c.confirm.toStdString();
                if (!c.sideBySide) {
                    EXPECT_LT(confirm->y(), cancel->y()) << "the confirming answer comes first";
                }
                for (QPushButton *button : {confirm, cancel})
                    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
                d.cancelButton()->click();
            },
            r);
    }
}
