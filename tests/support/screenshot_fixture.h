#pragma once

#include "widgets/app_theme.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

// A picture of one colour is a screen that drew nothing (never laid out, shot before it painted, a
// page left empty): the pictures are saved through these, which fail the run instead of leaving such
// a picture for a reader to find among the others.
inline bool isOneColour(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

inline void savePicture(const QImage &picture, const QString &path)
{
    ASSERT_FALSE(picture.isNull()) << path.toStdString();
    ASSERT_FALSE(isOneColour(picture)) << path.toStdString() << " shows nothing but one colour";
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
}

inline void savePicture(const QPixmap &picture, const QString &path)
{
    ASSERT_FALSE(picture.isNull()) << path.toStdString();
    ASSERT_FALSE(isOneColour(picture.toImage())) << path.toStdString() << " shows nothing but one colour";
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
}

inline void savePicture(QWidget &widget, const QString &path)
{
    savePicture(widget.grab(), path);
}

// A fixture that draws pictures for the documentation: it runs only when an environment variable names
// the folder they land in, and leaves the light theme behind for the tests that follow.
template <class Base> class ScreenshotFixture : public Base
{
protected:
    // Takes the folder from `variable`, or skips the test with `whenUnset`; the caller's SetUp returns
    // when the test was skipped.
    void takeFolderFrom(const char *variable, const char *whenUnset)
    {
        m_folder = qEnvironmentVariable(variable);
        if (m_folder.isEmpty())
            GTEST_SKIP() << whenUnset;
    }
    void TearDown() override
    {
        if (m_folder.isEmpty())
            return;
        AppTheme::apply(*qApp, false);
        Base::TearDown();
    }

    QString m_folder;
};
