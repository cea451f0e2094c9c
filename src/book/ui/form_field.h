#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// A captioned text field with its message line below, as the book's dialogs lay them out.
struct FormField
{
    QLineEdit *edit = nullptr;
    QLabel *error = nullptr;

    static FormField add(QVBoxLayout *layout, QWidget *parent, const QString &caption, const QString &hint);
    // Shows the message under the field (an empty text hides it) and marks the field.
    void setError(const QString &message) const;
};
