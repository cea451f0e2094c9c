#pragma once

#include <QTimer>
#include <QWidget>

// A turning ring, or a ring filled to `fraction` when one is known.
class BusySpinner : public QWidget
{
    Q_OBJECT

public:
    explicit BusySpinner(QWidget *parent = nullptr, int diameter = 36, QColor color = {});

    // A fraction in [0, 1] shows progress; a negative one turns without a value.
    void setFraction(double fraction);
    QSize sizeHint() const override { return {m_diameter + 8, m_diameter + 8}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_angle = 0;
    int m_diameter;
    QColor m_color;
    double m_fraction = -1;
};
