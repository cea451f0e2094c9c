#pragma once

#include <QString>

class QLabel;
class QLineEdit;

// Shows `text` (a currency sign such as "৳ ") inside `field`'s outline, before what the user types,
// the typed text starts after it. Answers the label it placed.
QLabel *setPrefixText(QLineEdit *field, const QString &text);
