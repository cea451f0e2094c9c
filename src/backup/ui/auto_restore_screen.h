#pragma once

#include <QWidget>

class AutoRestoreController;
class QLabel;

// "/auto-restore": the full-screen progress of the restore that follows a sign-in. No buttons; it
// shows what `progress` reports (the account controller's, which runs the restore).
class AutoRestoreScreen : public QWidget
{
    Q_OBJECT

public:
    explicit AutoRestoreScreen(AutoRestoreController *progress, QWidget *parent = nullptr);

    QString percentText() const;
    QString statusText() const;

private:
    class Ring;
    AutoRestoreController *m_controller;
    Ring *m_ring;
    QLabel *m_status;
};
