#pragma once

#include "db/records.h"

#include <QWidget>
#include <optional>

class ImagePreview;
class PurchaseSalesController;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class TitleBar;

// Adds a customer or supplier, or edits one: name, phone number, e-mail, address and picture
// address. A new party's type can be switched until it is saved; an edited party keeps its type.
// The desktop has no contact book to pick from, so the form offers none.
class AddPartyScreen : public QWidget
{
    Q_OBJECT

public:
    AddPartyScreen(PurchaseSalesController &shop, const QString &type,
                   std::optional<Party> party = std::nullopt, QWidget *parent = nullptr);
    // The route's page: "type" and, to edit, "partyId" (an id that is no longer an active party of
    // that type opens a new-party form).
    static AddPartyScreen *fromRouteArguments(const QVariantMap &arguments, PurchaseSalesController &shop);

    bool isEditing() const { return m_party.has_value(); }
    const QString &type() const { return m_type; }
    void setType(const QString &type);
    QString title() const;
    QPushButton *typeButton(const QString &type) const;
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *phoneField() const { return m_phone; }
    QLineEdit *emailField() const { return m_email; }
    QPlainTextEdit *addressField() const { return m_address; }
    QLineEdit *imageField() const { return m_image; }
    QPushButton *saveButton() const { return m_save; }
    ImagePreview *imagePreview() const { return m_preview; }
    // The message under a field (a line field or the address), empty while it is accepted.
    QString errorOf(const QWidget *field) const;

    void save();

private:
    // Construction steps, top to bottom.
    void buildTitleBar(QVBoxLayout *outer);
    void buildTypeBox(QVBoxLayout *column);
    QLineEdit *makeField(QVBoxLayout *column, const QString &name, const QString &label, const QString &hint);
    void buildFields(QVBoxLayout *column);
    void fillFromParty();

    bool validate();
    void restyle();

    PurchaseSalesController *m_controller;
    std::optional<Party> m_party;
    QString m_type;
    TitleBar *m_titleBar;
    QPushButton *m_save;
    QFrame *m_typeBox;
    QPushButton *m_customerChoice = nullptr;
    QPushButton *m_supplierChoice = nullptr;
    QLabel *m_typeIcon = nullptr;
    QLabel *m_typeLabel = nullptr;
    QLineEdit *m_name;
    QLineEdit *m_phone;
    QLineEdit *m_email;
    QPlainTextEdit *m_address;
    QLineEdit *m_image;
    ImagePreview *m_preview;
    QHash<const QWidget *, QLabel *> m_errors;
    bool m_saved = false;
};
