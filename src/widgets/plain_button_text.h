#pragma once

#include <QString>

// A button reads "&" as the mark of its shortcut letter ("Salary & wages" would show "Salary _wages").
// Names typed by the user are shown as typed.
inline QString plainButtonText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
