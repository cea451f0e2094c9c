#pragma once

#include <QWidget>

class QSvgRenderer;
class QVariantAnimation;

// The first page: the logo drops in and bounces, then the product name fades in and slides up, on
// the dark brand green. 1.3 s after it was made it replaces every page with "/" when a sign-in token
// is stored, else with "/beforeLogin"; a splash that is gone by then navigates nowhere.
class SplashScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int animationMs = 800;
    static constexpr int settleMs = 500;

    explicit SplashScreen(QWidget *parent = nullptr);

    // The animation's place, 0 to 1 over its 800 ms; tests set it directly.
    void setProgress(double progress);
    double progress() const { return m_progress; }

    // The three animated values at the current progress.
    double fadeOpacity() const;
    double bounceOffset() const;
    double textSlideOffset() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void initAnimations();
    void checkLoginStatus();
    void decide();

    QVariantAnimation *m_animationController = nullptr;
    QSvgRenderer *m_logo;
    double m_progress = 0.0;
};
