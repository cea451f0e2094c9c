#pragma once

#include <QWidget>

class QSvgRenderer;

// An SVG logo of the application drawn at a fixed height, keeping its aspect ratio. Logo() is the
// logo of the sign-in screens: "assets/logo/onlylogoc.svg" at a height of 70.
class Logo : public QWidget
{
    Q_OBJECT

public:
    explicit Logo(QWidget *parent = nullptr);
    Logo(const QString &resource, int height, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QString resource() const { return m_resource; }
    int logoHeight() const { return m_height; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_resource;
    int m_height;
    QSvgRenderer *m_renderer;
};
