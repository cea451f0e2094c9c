#pragma once

#include "core/book_icons.h"
#include "core/controller.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>

class SettingsController;
class UnifiedImportExportController;

// One tab of the home screen and its icons, chosen and not chosen.
struct TabItem
{
    QString label;
    BookIcon activeIcon;
    BookIcon inactiveIcon;
    QColor color;
};

// The home screen's tab state and what a back request does: on another tab it returns to the
// first; on the first it shows the exit dialog, exporting a local backup first when the
// auto-backup-on-exit switch is on and the last export is at least 30 minutes old. Closing the
// window runs the same exit flow from wherever the user is.
class HomeController : public Controller
{
    Q_OBJECT

public:
    static inline const QString lastExportTimeKey = QStringLiteral("last_export_time");
    static constexpr qint64 exportIntervalMs = 1'800'000;
    // The kind under which the widget library registers the exit dialog. Arguments "exported" and
    // "backupDisabled"; it answers true when the user chose "Exit".
    static inline const QString exitDialogKind = QStringLiteral("exitDialog");

    // The exit flow reads the auto-backup switch of `settings` and exports through `importExport`;
    // both outlive this controller.
    HomeController(UnifiedImportExportController &importExport, SettingsController &settings);

    int currentIndex() const { return m_currentIndex; }
    bool isExitDialogShowing() const { return m_isExitDialogShowing; }
    const QList<TabItem> &tabs() const { return m_tabs; }

    // A tab change has settled (tap, swipe or keyboard): the shown tab follows it.
    void setCurrentIndex(int index);
    void changeTab();
    // Always answers false: the home page is never closed by a back request.
    QCoro::Task<bool> handleBackPress();
    // The exit flow of a back press on the first tab, from any tab or page (the window's close).
    // Does nothing while the flow already runs.
    QCoro::Task<> requestExit();
    // The user chose "Exit": the application is quitting.
    bool isExitChosen() const { return m_exitChosen; }
    bool shouldExportData();
    void saveExportTime();

signals:
    void currentIndexChanged(int index);
    void isExitDialogShowingChanged(bool showing);
    // The user chose "Exit" in the exit dialog.
    void exitRequested();

private:
    void setExitDialogShowing(bool showing);
    void showExitDialog(bool exported, bool backupDisabled = false);

    UnifiedImportExportController &m_importExport;
    SettingsController &m_settings;
    int m_currentIndex = 0;
    bool m_isExitDialogShowing = false;
    bool m_exitChosen = false;
    QList<TabItem> m_tabs;
};
