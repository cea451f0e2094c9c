#pragma once

#include "widgets/app_theme.h"

#include <QApplication>
#include <QString>
#include <gtest/gtest.h>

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
