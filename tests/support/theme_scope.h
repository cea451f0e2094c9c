#pragma once

#include "widgets/app_theme.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QString>

// Applies the application's theme for one test and puts the test program's plain look (its sheet,
// palette and font, and the theme answered before) back after.
class ThemeScope
{
public:
    explicit ThemeScope(bool dark = false)
    {
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            AppTheme::apply(*app, dark);
    }
    ~ThemeScope()
    {
        qApp->setStyleSheet(m_styleSheet);
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
        ThemeShades::use(m_dark);
    }
    ThemeScope(const ThemeScope &) = delete;
    ThemeScope &operator=(const ThemeScope &) = delete;

private:
    QString m_styleSheet = qApp->styleSheet();
    QPalette m_palette = QApplication::palette();
    QFont m_font = QApplication::font();
    bool m_dark = ThemeShades::current().dark;
};
