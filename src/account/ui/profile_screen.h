#pragma once

#include <QPointer>
#include <QWidget>

class ConnectivityController;
class LoadingButton;
class ProfileController;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

// "/profile": the signed-in account with its editable name, image address and contacts, the
// verification and copy buttons of the contacts, the password button and the account deletion.
class ProfileScreen : public QWidget
{
    Q_OBJECT

public:
    ProfileScreen(ProfileController *profileController, ConnectivityController *connectivityController,
                  QWidget *parent = nullptr);

    QLineEdit *imageUrlEdit() const { return m_imageUrl; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *emailEdit() const { return m_email; }
    QLineEdit *phoneEdit() const { return m_phone; }
    LoadingButton *updateButton() const { return m_update; }
    QPushButton *passwordButton() const { return m_password; }
    QPushButton *deleteButton() const { return m_delete; }
    QToolButton *emailActionButton() const { return m_emailAction; }
    QToolButton *phoneActionButton() const { return m_phoneAction; }
    QToolButton *emailCopyButton() const { return m_emailCopy; }
    QToolButton *phoneCopyButton() const { return m_phoneCopy; }
    QLabel *memberSinceLabel() const { return m_memberSince; }
    QLabel *unreachableNote() const { return m_unreachable; }
    // What the end of a field shows: "lock", "verified", "verify" or "" (nothing).
    QString fieldMark(const QLineEdit *edit) const;

private:
    // Construction steps, top to bottom.
    void buildFields(QVBoxLayout *column);
    void buildActions(QVBoxLayout *column);
    void connectController();

    void refresh();
    void refreshAvatar();
    bool connected() const;

    QPointer<ProfileController> m_controller;
    QPointer<ConnectivityController> m_connectivity;
    QStackedLayout *m_stack;
    QLabel *m_avatar;
    QLineEdit *m_imageUrl;
    QLineEdit *m_name;
    QLineEdit *m_email;
    QLineEdit *m_phone;
    QToolButton *m_emailAction;
    QToolButton *m_phoneAction;
    QToolButton *m_emailCopy;
    QToolButton *m_phoneCopy;
    LoadingButton *m_update;
    QPushButton *m_password;
    QPushButton *m_delete;
    QLabel *m_memberSince;
    QLabel *m_unreachable = nullptr;
};
