#pragma once

#include <QObject>
#include <QString>

// The text of one form field, held by a controller so that several screens can edit the same text
// (the sign-in and registration screens share theirs) and the controller reads it without widgets.
class TextHolder : public QObject
{
    Q_OBJECT

public:
    explicit TextHolder(QObject *parent = nullptr) : QObject(parent) {}

    const QString &text() const { return m_text; }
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
};
