/*
 * Declares the page for editing invoice settings. It is a widget that keeps an
 * InvoiceSettingsController and builds its form and preview card through private builder methods.
 * Each input it builds is recorded against the InvoiceTextField it edits, so inputFor can return
 * the QLineEdit or QPlainTextEdit bound to a field.
 */
#pragma once

#include "core/book_icons.h"

#include <QWidget>
#include <optional>

class BusySpinner;
class TitleBar;
class InvoicePreviewWidget;
class InvoiceSettingsController;
class InvoiceTextField;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The page on which the user edits the invoice-settings row, with a live sample invoice below the
// form and a sample number beside each numbering row.
class InvoiceSettingsScreen : public QWidget
{
    Q_OBJECT

public:
    // The controller is passed by reference rather than handed over, and controller() gives it
    // back as a pointer.
    explicit InvoiceSettingsScreen(InvoiceSettingsController &settings, QWidget *parent = nullptr);

    InvoiceSettingsController *controller() const { return m_controller; }
    QPushButton *saveButton() const { return m_save; }
    InvoicePreviewWidget *preview() const { return m_preview; }
    // The input bound to `field` (a QLineEdit or a QPlainTextEdit).
    QWidget *inputFor(const InvoiceTextField *field) const;

protected:
    // Overrides QObject's event filter, so the screen can see events of the objects it is
    // installed on before they do.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Static, so it acts only on the edit passed in and touches no state of the screen.
    static void fitToText(QLineEdit *edit);
    QWidget *buildForm();
    QWidget *buildPreviewCard();
    QWidget *section(QVBoxLayout *form, const QString &heading);
    QWidget *lineInput(const QString &label, const QString &hint, std::optional<BookIcon> glyph,
                       InvoiceTextField *field, const QString &name);
    QWidget *multiLineInput(const QString &label, const QString &hint, std::optional<BookIcon> glyph,
                            int lines, InvoiceTextField *field, const QString &name);
    QWidget *numberRow(const QString &title, InvoiceTextField *prefix, InvoiceTextField *next,
                       const QColor &color, int kind);
    void refreshFlags();
    void refreshSamples();
    void chooseLooks();

    // The pointers without a nullptr default have no initializer and are indeterminate until the
    // constructor assigns them.
    InvoiceSettingsController *m_controller;
    TitleBar *m_titleBar;
    QPushButton *m_save;
    BusySpinner *m_saving;
    QStackedWidget *m_body;
    QFrame *m_form = nullptr;
    QList<QLabel *> m_labels;
    QList<QLineEdit *> m_lineEdits;
    QList<QPlainTextEdit *> m_textEdits;
    // Pairs each InvoiceTextField with the widget built for it. This list is the lookup inputFor's
    // contract describes.
    QList<QPair<const InvoiceTextField *, QWidget *>> m_inputs;
    QList<QPair<QLabel *, int>> m_samples;
    QFrame *m_infoBox = nullptr;
    QLabel *m_infoText = nullptr;
    QFrame *m_previewCard = nullptr;
    QLabel *m_previewTitle = nullptr;
    QLabel *m_previewHint = nullptr;
    InvoicePreviewWidget *m_preview = nullptr;
};
