// Pictures of the day and time pickers in both themes and the accents of the books' forms. Runs
// only when TOLVEN_SCREENSHOTS_DIR names a folder; the pictures land there as picker-*.png, so that
// two runs show a change of the pickers' look as a difference between their pictures.

#include "support/recording_ports.h"
#include "support/screenshot_fixture.h"
#include "support/theme_scope.h"
#include "widgets/book_theme.h"
#include "widgets/date_time_picker_dialogs.h"

#include <QCalendarWidget>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

struct Accent
{
    QString name;
    QColor color;
};

QList<Accent> accents()
{
    return {{QStringLiteral("brand"), BookTheme::brand()}, {QStringLiteral("red"), BookTheme::red()}};
}

class PickerScreenshots : public PortsTest
{
protected:
    void SetUp() override
    {
        m_folder = qEnvironmentVariable("TOLVEN_SCREENSHOTS_DIR");
        if (m_folder.isEmpty())
            GTEST_SKIP() << "TOLVEN_SCREENSHOTS_DIR is not set";
        PortsTest::SetUp();
    }

    void save(QWidget &widget, const QString &name)
    {
        QTest::qWait(100);
        savePicture(widget, QDir(m_folder).filePath(QStringLiteral("picker-%1.png").arg(name)));
    }

    // Each of `widgets` with the pointer resting on it.
    void saveHovered(QWidget &widget, const QList<std::pair<QString, QWidget *>> &widgets,
                     const QString &name)
    {
        for (const auto &[part, hovered] : widgets) {
            QTest::mouseMove(hovered);
            save(widget, QStringLiteral("%1-hover-%2").arg(part, name));
        }
        QTest::mouseMove(&widget, QPoint(1, 1));
    }

    // Runs `draw` in the light and the dark theme with each accent, over a shown window that stands
    // for the picker's parent; `name` tells the look apart ("dark-red"). Stops at a fatal failure.
    using Draw = std::function<void(QWidget &window, const Accent &accent, const QString &name)>;
    void forEachLook(const Draw &draw)
    {
        for (const bool dark : {false, true})
            for (const Accent &accent : accents()) {
                const ThemeScope theme(dark);
                QWidget window;
                window.resize(420, 700);
                window.show();
                draw(window, accent,
                     (dark ? QStringLiteral("dark-") : QStringLiteral("light-")) + accent.name);
                if (HasFatalFailure())
                    return;
            }
    }

    QString m_folder;
};

} // namespace

TEST_F(PickerScreenshots, DayPicker)
{
    forEachLook([&](QWidget &window, const Accent &accent, const QString &name) {
        // November 2024 begins on a Friday and ends on a Saturday: its page holds days of October
        // and December, and the days after the 15th are past the last one that may be chosen.
        DatePickerDialog dialog(QDate(2024, 11, 5), QDate(2020, 1, 1), QDate(2024, 11, 15), accent.color,
                                &window);
        dialog.show();
        save(dialog, QStringLiteral("day-") + name);
        saveHovered(dialog,
                    {{QStringLiteral("day-ok"), dialog.okButton()},
                     {QStringLiteral("day-cancel"), dialog.cancelButton()},
                     {QStringLiteral("day-next"),
                      dialog.calendar()->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth"))}},
                    name);

        // The year being typed, and the months' menu.
        auto *year = dialog.calendar()->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton"));
        ASSERT_NE(year, nullptr);
        year->click();
        save(dialog, QStringLiteral("day-year-") + name);
        auto *month = dialog.calendar()->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_NE(month, nullptr);
        ASSERT_NE(month->menu(), nullptr);
        month->menu()->ensurePolished();
        month->menu()->adjustSize();
        save(*month->menu(), QStringLiteral("day-months-") + name);
    });
}

// A picker open while the theme changes takes the new theme's look.
TEST_F(PickerScreenshots, DayPickerAcrossAThemeChange)
{
    for (const Accent &accent : accents()) {
        const ThemeScope theme(false);
        QWidget window;
        window.resize(420, 700);
        window.show();
        DatePickerDialog dialog(QDate(2024, 11, 5), QDate(2020, 1, 1), QDate(2024, 11, 15), accent.color,
                                &window);
        dialog.show();
        QTest::qWait(100);
        AppTheme::apply(*qApp, true);
        save(dialog, QStringLiteral("day-turned-dark-") + accent.name);
    }
}

TEST_F(PickerScreenshots, TimePicker)
{
    forEachLook([&](QWidget &window, const Accent &accent, const QString &name) {
        TimePickerDialog dialog(QTime(21, 5), accent.color, &window);
        dialog.show();
        save(dialog, QStringLiteral("time-") + name);
        saveHovered(dialog,
                    {{QStringLiteral("time-ok"), dialog.okButton()},
                     {QStringLiteral("time-cancel"), dialog.cancelButton()},
                     {QStringLiteral("time-up"), dialog.upButton(1)}},
                    name);

        // The minute in focus is framed in the accent.
        auto *minute = dialog.findChildren<QLabel *>(QStringLiteral("pickerValue")).value(1);
        ASSERT_NE(minute, nullptr);
        dialog.activateWindow();
        minute->setFocus();
        save(dialog, QStringLiteral("time-focus-") + name);
    });
}
