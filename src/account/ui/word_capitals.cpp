/*
 * Watches a QLineEdit's key presses. When a single lower-case letter is typed without Control, Alt
 * or Meta, at the start of the field or after whitespace, it swallows that key and sends the same
 * key again with Shift and upper-case text.
 */
#include "account/ui/word_capitals.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class WordCapitalsFilter : public QObject
{
public:
    explicit WordCapitalsFilter(QLineEdit *edit) : QObject(edit), m_edit(edit) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The flag lets the re-sent capital pass straight through to the field.
        if (watched != m_edit || event->type() != QEvent::KeyPress || m_resending)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.size() != 1 || !text.at(0).isLower() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        // A typed letter replaces any selection, so the character before the selection's start
        // decides the case, not the character before the cursor.
        const int at = m_edit->hasSelectedText() ? m_edit->selectionStart() : m_edit->cursorPosition();
        if (at > 0 && !m_edit->text().at(at - 1).isSpace())
            return false;
        // The capital goes through the field's own key handling, so that undo, the validator and
        // textEdited see an ordinary key press.
        QKeyEvent capital(QEvent::KeyPress, key->key(), key->modifiers() | Qt::ShiftModifier, text.toUpper(),
                          key->isAutoRepeat(), ushort(key->count()));
        m_resending = true;
        QCoreApplication::sendEvent(m_edit, &capital);
        m_resending = false;
        return true;
    }

private:
    QLineEdit *m_edit;
    bool m_resending = false;
};

} // namespace

namespace WordCapitals {

void install(QLineEdit *edit)
{
    edit->installEventFilter(new WordCapitalsFilter(edit));
}

} // namespace WordCapitals
