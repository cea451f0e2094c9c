/*
 * Builds a caption, a line edit and a hidden message label into a vertical layout, then lets
 * setError show or clear the message and flag the edit through a style property.
 */
#include "book/ui/form_field.h"

#include "widgets/style_look.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

FormField FormField::add(QVBoxLayout *layout, QWidget *parent, const QString &caption, const QString &hint)
{
    FormField field;
    auto *label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("role", QStringLiteral("muted"));
    field.edit = new QLineEdit(parent);
    field.edit->setPlaceholderText(hint);
    field.error = new QLabel(parent);
    field.error->setTextFormat(Qt::PlainText);
    field.error->setProperty("role", QStringLiteral("error"));
    field.error->setWordWrap(true);
    field.error->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The message line starts hidden, so a field with no error takes no room until setError gives
    // it text.
    field.error->hide();
    layout->addWidget(label);
    layout->addWidget(field.edit);
    layout->addWidget(field.error);
    return field;
}

void FormField::setError(const QString &message) const
{
    error->setText(message);
    error->setVisible(!message.isEmpty());
    StyleLook::set(edit, "error", !message.isEmpty());
}
