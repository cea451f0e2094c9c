#include "shell/ui/home_screen.h"

#include "core/ports.h"
#include "shell/ui/app_theme.h"
#include "shell/ui/logo.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

HomeScreen::HomeScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QFrame;
    bar->setProperty("role", QStringLiteral("appBar"));
    bar->setFixedHeight(60);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 0, 12, 0);
    barLayout->addWidget(new Logo(QStringLiteral(":/logo/fulllogoe.svg"), 34));
    barLayout->addStretch();
    auto *settings = new QToolButton;
    settings->setObjectName(QStringLiteral("SettingsButton"));
    settings->setText(QStringLiteral("⚙"));
    settings->setToolTip(QStringLiteral("Settings"));
    settings->setFont(AppTheme::font(TextStyle::TitleLarge));
    settings->setStyleSheet(QStringLiteral("color: #019764;"));
    connect(settings, &QToolButton::clicked, this, [] {
        if (Ports::navigator().currentRoute() != QStringLiteral("/settings"))
            Ports::navigator().toNamed(QStringLiteral("/settings"));
    });
    barLayout->addWidget(settings);
    layout->addWidget(bar);

    auto *welcome = new QLabel(QStringLiteral("Tolven\nহিসাব রাখুন সহজে"));
    welcome->setTextFormat(Qt::PlainText);
    welcome->setAlignment(Qt::AlignCenter);
    welcome->setFont(AppTheme::font(TextStyle::TitleLarge));
    layout->addWidget(welcome, 1);
}
