#pragma once

#include <QObject>
#include <QString>

// The editable text of one input of a form, owned by its controller; the screen binds an input to
// it both ways. `maxLength` is the longest text the column takes (0: no limit); the input refuses
// longer text as it is typed.
class InvoiceTextField : public QObject
{
    Q_OBJECT

public:
    explicit InvoiceTextField(int maxLength = 0, QObject *parent = nullptr)
        : QObject(parent), m_maxLength(maxLength)
    {
    }

    const QString &text() const { return m_text; }
    int maxLength() const { return m_maxLength; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        emit textChanged(m_text);
    }
    void clear() { setText(QString()); }

signals:
    void textChanged(const QString &text);

private:
    QString m_text;
    int m_maxLength;
};
