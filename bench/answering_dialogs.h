#pragma once

#include "backup/unified_import_export_controller.h"
#include "core/ports.h"
#include "shell/home_controller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <utility>

// The dialogs answer at once: every confirmation is confirmed, the import goes ahead, every other
// dialog (summaries, progress) is closed again. For benchmarks without a window.
class AnsweringDialogs : public Dialogs
{
public:
    std::optional<bool> confirm(const ConfirmRequest &) override { return true; }
    QVariant show(const QString &kind, const QVariantMap &) override
    {
        if (kind == UnifiedImportExportController::importConfirmKind)
            return true;
        return {};
    }
};

// The application's own dialogs, built, shown and painted as the user meets them, each answered by
// a key once it has been painted: a confirmation by Space on its confirming answer, the exit dialog
// by Esc (the user stays), a progress dialog not at all (it closes itself), every other dialog by
// Enter (its default answer: the import goes ahead, a summary is closed).
class KeyAnsweredDialogs : public QObject, public Dialogs
{
public:
    explicit KeyAnsweredDialogs(Dialogs &real) : m_real(real) {}

    std::optional<bool> confirm(const ConfirmRequest &request) override
    {
        Answering answering(*this, [text = request.confirmText](QDialog *dialog) {
            for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
                if (button->text() == text) {
                    button->setFocus();
                    sendKey(button, Qt::Key_Space, QStringLiteral(" "));
                    return;
                }
        });
        return m_real.confirm(request);
    }

    QVariant show(const QString &kind, const QVariantMap &arguments) override
    {
        std::function<void(QDialog *)> answer;
        if (kind == HomeController::exitDialogKind)
            answer = [](QDialog *dialog) { sendKey(dialog, Qt::Key_Escape, QString()); };
        else if (kind != UnifiedImportExportController::importProgressKind)
            answer = [](QDialog *dialog) {
                QWidget *focus = dialog->focusWidget();
                sendKey(focus ? focus : dialog, Qt::Key_Return, QStringLiteral("\r"));
            };
        Answering answering(*this, std::move(answer));
        return m_real.show(kind, arguments);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_answer) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isModal() && dialog->isVisible()) {
                // Answered on the next turn of the event loop, after the paint has ended. A dialog the
                // key did not close would hold the benchmark for good: it is closed, and said so.
                QTimer::singleShot(0, dialog, [answer = std::exchange(m_answer, {}), dialog] {
                    answer(dialog);
                    QTimer::singleShot(2000, dialog, [dialog] {
                        if (!dialog->isVisible())
                            return;
                        std::fprintf(stderr, "a dialog (%s) did not close on its key\n",
                                     dialog->metaObject()->className());
                        dialog->reject();
                    });
                });
            }
        }
        return false;
    }

private:
    static void sendKey(QWidget *target, Qt::Key key, const QString &text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &release);
    }

    // Watches for the dialog's first paint while one dialog is asked; dialogs may nest.
    class Answering
    {
    public:
        Answering(KeyAnsweredDialogs &owner, std::function<void(QDialog *)> answer)
            : m_owner(owner), m_outer(std::exchange(owner.m_answer, std::move(answer)))
        {
            qApp->installEventFilter(&m_owner);
        }
        ~Answering()
        {
            qApp->removeEventFilter(&m_owner);
            m_owner.m_answer = std::move(m_outer);
            if (m_owner.m_answer)
                qApp->installEventFilter(&m_owner);
        }

    private:
        KeyAnsweredDialogs &m_owner;
        std::function<void(QDialog *)> m_outer;
    };

    Dialogs &m_real;
    std::function<void(QDialog *)> m_answer;
};

// The file picker answers with whatever `file` holds when it is asked.
class PickedFile : public FileDialogs
{
public:
    explicit PickedFile(const QString &file) : m_file(file) {}
    std::optional<QString> openFile(const QString &, const QStringList &) override { return m_file; }

private:
    const QString &m_file;
};
