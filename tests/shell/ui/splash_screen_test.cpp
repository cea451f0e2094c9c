/*
 * Checks SplashScreen against the fake clock and the recording navigator. After 1300 ms it
 * replaces every page with home when a non-empty auth_token is stored and with /beforeLogin
 * otherwise, while a splash destroyed earlier navigates nowhere. Its bounce, fade and text-slide
 * values follow setProgress, and a grab shows the brand background with light text.
 */
#include "shell/ui/splash_screen.h"
#include "support/recording_ports.h"

#include <QImage>

namespace {

class SplashScreenTest : public PortsTest
{
};

TEST_F(SplashScreenTest, WithATokenReplacesEveryPageWithHomeAfter1300Ms)
{
    secureStore.write("auth_token", "abc");
    SplashScreen splash;
    clock.advance(1299);
    EXPECT_TRUE(navigator.log.isEmpty());
    clock.advance(1);
    EXPECT_EQ(navigator.log, QStringList{"offAllNamed /"});
}

TEST_F(SplashScreenTest, WithoutOrWithAnEmptyTokenGoesToBeforeLogin)
{
    // Two cases, no token stored and an empty token stored, and both count as signed out.
    for (const auto &token : {std::optional<QString>(), std::optional<QString>(QString())}) {
        navigator.log.clear();
        secureStore.clear();
        if (token)
            secureStore.write("auth_token", *token);
        SplashScreen splash;
        clock.advance(1300);
        EXPECT_EQ(navigator.log, QStringList{"offAllNamed /beforeLogin"});
    }
}

TEST_F(SplashScreenTest, ASplashRemovedBeforeItsTimeNavigatesNowhere)
{
    secureStore.write("auth_token", "abc");
    {
        SplashScreen splash;
        // Destroyed after 900 ms; the following 1000 ms pass its 1300 ms mark without any
        // navigation.
        clock.advance(900);
    }
    clock.advance(1000);
    EXPECT_TRUE(navigator.log.isEmpty());
}

TEST_F(SplashScreenTest, AnimationValuesAlongTheWay)
{
    SplashScreen splash;
    splash.setProgress(0.0);
    EXPECT_DOUBLE_EQ(splash.bounceOffset(), -200.0);
    EXPECT_DOUBLE_EQ(splash.fadeOpacity(), 0.0);
    splash.setProgress(0.5); // 400 ms: the texts are still fully transparent
    EXPECT_DOUBLE_EQ(splash.fadeOpacity(), 0.0);
    EXPECT_DOUBLE_EQ(splash.textSlideOffset(), 30.0);
    splash.setProgress(1.0); // 800 ms: everything visible and in place
    EXPECT_DOUBLE_EQ(splash.fadeOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(splash.bounceOffset(), 0.0);
    EXPECT_DOUBLE_EQ(splash.textSlideOffset(), 0.0);
}

TEST_F(SplashScreenTest, PaintsTheBrandBackgroundAndWhiteText)
{
    SplashScreen splash;
    splash.resize(800, 600);
    splash.setProgress(1.0);
    const QImage image = splash.grab().toImage();
    // Setting TOLVEN_SAVE_GRABS keeps the grab as a file for a look by eye.
    if (qEnvironmentVariableIsSet("TOLVEN_SAVE_GRABS"))
        image.save("splash-grab.png");
    EXPECT_EQ(image.pixelColor(5, 5), QColor(0x19, 0x51, 0x46));
    // Pixels with lightness above 240 count as white text, and more than 500 of them means text
    // was drawn.
    int white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() > 240)
                ++white;
    EXPECT_GT(white, 500);
}

} // namespace
