#pragma once

#include "account/sms_code_service.h"

#include <QPointer>
#include <QWidget>

class TextHolder;

// The six-cell code field: at most six characters (digits expected, anything typed is kept),
// painted as six cells that look empty, focused or filled. Whenever its text changes and then holds
// six characters it reports `completed` and gives up the focus. At start it asks its SMS code source
// once for a code; when it goes it disposes of the source.
class OtpCodeField : public QWidget
{
    Q_OBJECT

public:
    static constexpr int length = 6;

    OtpCodeField(TextHolder *text, SmsRetrieverImpl *smsRetriever, QWidget *parent = nullptr);
    ~OtpCodeField() override;

    QString text() const;
    QSize sizeHint() const override;

signals:
    void completed(const QString &code);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setText(const QString &text);
    void insert(const QString &typed);

    QPointer<TextHolder> m_text;
    SmsRetrieverImpl *m_smsRetriever;
};
