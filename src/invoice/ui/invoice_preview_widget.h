#pragma once

#include <QTimer>
#include <QWidget>

class InvoiceSettingsController;

// The live sample invoice of the settings screen: one page drawn by the invoice page painter from
// the form's current values, redrawn as they change.
class InvoicePreviewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit InvoicePreviewWidget(InvoiceSettingsController *settings, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    double scale() const { return m_scale; }
    void setScale(double scale);
    // The sample page as a picture, for tests and screenshots.
    QImage render(double scale) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void requestPictures();

    InvoiceSettingsController *m_settings;
    double m_scale = 1.0;
    // Typing an address fetches nothing until the typing pauses.
    QTimer m_pictureDelay;
};
