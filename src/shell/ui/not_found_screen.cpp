/*
 * Builds the fallback page as one centred label in a vertical layout. The label shows plain text
 * that can be selected by mouse or keyboard, in the theme's medium title font.
 */
#include "shell/ui/not_found_screen.h"

#include "widgets/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

NotFoundScreen::NotFoundScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NotFoundScreen"));
    auto *text = new QLabel(QStringLiteral("Page Not Found"));
    text->setObjectName(QStringLiteral("NotFoundText"));
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(AppTheme::font(TextStyle::TitleMedium));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
}
