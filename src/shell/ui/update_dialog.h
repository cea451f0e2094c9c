#pragma once

#include "shell/update_service.h"
#include "widgets/overlay_dialog.h"

class BusySpinner;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class UpdateInstallation;

// The offer of a newer release: the two versions, the release notes, and the download of the
// installer with its progress, then "Install Now". A forced update cannot be closed: neither a
// close button, nor "Later", nor a tap outside, Escape or the back action.
class UpdateDialog : public OverlayDialog
{
    Q_OBJECT

public:
    UpdateDialog(const UpdateOffer &offer, const QString &currentVersion, QWidget *parent = nullptr);

    // Registers the dialog with the widget dialogs as UpdateService::updateDialogKind.
    static void registerKind();

    UpdateInstallation *installation() const { return m_installation; }
    QToolButton *closeButton() const { return m_close; }
    QPushButton *laterButton() const { return m_later; }
    QPushButton *downloadButton() const { return m_download; }
    QPushButton *installButton() const { return m_install; }
    QProgressBar *progressBar() const { return m_bar; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *percentLabel() const { return m_percent; }
    QLabel *errorLabel() const { return m_error; }
    QFrame *notesBox() const { return m_notes; }

public slots:
    void reject() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Construction steps, top to bottom.
    void buildHeader(QVBoxLayout *layout, const QColor &primary);
    void buildVersionChips(QVBoxLayout *layout, const QString &currentVersion, const QString &latestVersion,
                           const QColor &primary);
    void buildReleaseNotes(QVBoxLayout *layout, const QString &releaseNotes);
    void buildProgressArea(QVBoxLayout *layout);
    void buildErrorRow(QVBoxLayout *layout);
    void buildButtons(QVBoxLayout *layout);
    void connectInstallation();

    void refresh();
    void fitCardHeight();

    UpdateInstallation *m_installation;
    bool m_forced;
    QToolButton *m_close;
    QFrame *m_notes = nullptr;
    QWidget *m_progressArea;
    QProgressBar *m_bar;
    QLabel *m_status;
    QLabel *m_percent;
    QWidget *m_errorRow;
    QLabel *m_error;
    QPushButton *m_later;
    QPushButton *m_download;
    BusySpinner *m_spinner;
    QPushButton *m_install;
};
