/*
 * Shows the online backup state in the app bar as one page of a stacked layout: an empty zero-size
 * page, a turning ring during an upload, or a button with the backup icon. refresh() derives the
 * state from the service and is rerun on each of four service signals. A click opens
 * BackupStatusDialog modally and passes the user's choice to the import/export controller or to
 * the sign-in controller.
 */
#include "shell/ui/backup_status_indicator.h"

#include "account/auth_controller.h"
#include "backup/online_backup_service.h"
#include "backup/unified_import_export_controller.h"
#include "core/app_colors.h"
#include "shell/ui/backup_status_dialogs.h"
#include "widgets/book_theme.h"

#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>

namespace {

// A small brand-coloured ring that turns while an upload runs.
class UploadSpinner : public QWidget
{
public:
    explicit UploadSpinner(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedSize(24, 24);
        // At 30 degrees every 50 ms, the ring makes one turn per 12 ticks, or 600 ms.
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

protected:
    // The timer runs only while the spinner is shown, so a hidden indicator does no repainting.
    void showEvent(QShowEvent *) override { m_timer.start(); }
    void hideEvent(QHideEvent *) override { m_timer.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppColors::appBrandColor, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Negative start angles go clockwise in Qt, so the 270-degree arc turns clockwise as
        // m_angle grows.
        p.drawArc(QRectF(3, 3, 18, 18), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

QPixmap indicatorPixmap(bool hasBackup)
{
    // On the 26 px icon, the dot is drawn at 16,16 with an 8.5 px diameter, at the bottom-right
    // corner. It is brand-coloured with a backup and orange without one, and has a white rim.
    const int size = 26;
    QPixmap pixmap = BookTheme::pixmap(BookTheme::Icon::Backup,
                                       hasBackup ? AppColors::appBrandColor : AppColors::quietGrey, size);
    // The cached icon stays as it is: the dot goes on a copy of its own.
    pixmap.detach();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(hasBackup ? AppColors::appBrandColor : AppColors::lightOrange);
    p.drawEllipse(QRectF(size - 10, size - 10, 8.5, 8.5));
    return pixmap;
}

} // namespace

BackupStatusIndicator::BackupStatusIndicator(OnlineBackupService *service,
                                             UnifiedImportExportController *importExport,
                                             AuthController *signIn, QWidget *parent)
    : QWidget(parent), m_service(service), m_importExport(importExport), m_signIn(signIn),
      m_stack(new QStackedLayout(this)), m_button(new QToolButton), m_spinner(new UploadSpinner)
{
    setObjectName(QStringLiteral("BackupStatusIndicator"));
    m_button->setObjectName(QStringLiteral("BackupStatusButton"));
    m_button->setAutoRaise(true);
    m_button->setIconSize(QSize(26, 26));
    m_button->setCursor(Qt::PointingHandCursor);
    auto *empty = new QWidget;
    empty->setFixedSize(0, 0);
    auto *spinnerBox = new QWidget;
    auto *spinnerLayout = new QStackedLayout(spinnerBox);
    spinnerLayout->addWidget(m_spinner);
    // refresh() relies on this order: page 0 is empty, page 1 holds the spinner, and page 2 holds
    // the button.
    m_stack->addWidget(empty);
    m_stack->addWidget(spinnerBox);
    m_stack->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, &BackupStatusIndicator::openDialog);
    // Without a service nothing is connected, and refresh() keeps the indicator hidden.
    if (m_service) {
        connect(m_service, &OnlineBackupService::autoOnlineBackupChanged, this,
                &BackupStatusIndicator::refresh);
        connect(m_service, &OnlineBackupService::isUploadingChanged, this, &BackupStatusIndicator::refresh);
        connect(m_service, &OnlineBackupService::hasBackupChanged, this, &BackupStatusIndicator::refresh);
        connect(m_service, &OnlineBackupService::signInEnded, this, &BackupStatusIndicator::refresh);
    }
    refresh();
}

void BackupStatusIndicator::refresh()
{
    // Priority: no service or auto-backup off hides the indicator; a running upload shows the
    // spinner even when a backup exists; only after that does hasBackup() pick the icon.
    if (!m_service || !m_service->autoOnlineBackup())
        m_state = State::Hidden;
    else if (m_service->isUploading())
        m_state = State::Uploading;
    else if (m_service->hasBackup())
        m_state = State::HasBackup;
    else
        m_state = State::NoBackup;

    switch (m_state) {
    case State::Hidden:
        m_stack->setCurrentIndex(0);
        // A zero fixed size makes the hidden indicator take no room in the bar.
        setFixedSize(0, 0);
        break;
    case State::Uploading:
        m_stack->setCurrentIndex(1);
        setFixedSize(40, 40);
        break;
    case State::HasBackup:
    case State::NoBackup:
        m_button->setIcon(QIcon(indicatorPixmap(m_state == State::HasBackup)));
        // An ended sign-in replaces either tooltip, matching the session-expired card the dialog
        // will show. The accessible name then copies the tooltip.
        m_button->setToolTip(m_service->isSignInEnded()    ? QStringLiteral("Session expired")
                             : m_state == State::HasBackup ? QStringLiteral("Online Backup")
                                                           : QStringLiteral("No Online Backup"));
        m_button->setAccessibleName(m_button->toolTip());
        m_stack->setCurrentIndex(2);
        setFixedSize(40, 40);
        break;
    }
}

void BackupStatusIndicator::openDialog()
{
    // Clicks are ignored unless the button page is the one showing.
    if (!m_service || (m_state != State::HasBackup && m_state != State::NoBackup))
        return;
    BackupStatusDialog dialog(*m_service, this);
    // The dialog waits in an event loop of its own, where the page of this indicator may close.
    QPointer<BackupStatusIndicator> self(this);
    dialog.exec();
    if (!self)
        return;
    const auto choice = dialog.choice();
    QPointer<UnifiedImportExportController> importExport = m_importExport;
    // Without an import/export controller, every choice is dropped.
    if (!importExport)
        return;
    // Choice::None, left by Close or by dismissing the dialog, matches no branch. SignIn acts only
    // when a sign-in controller was given.
    if (choice == BackupStatusDialog::Choice::Backup)
        importExport->uploadOnlineBackup(true);
    else if (choice == BackupStatusDialog::Choice::Restore)
        importExport->restoreFromOnlineBackup();
    else if (m_signIn && choice == BackupStatusDialog::Choice::SignIn)
        m_signIn->signInAgain();
}
