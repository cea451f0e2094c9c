#pragma once

#include "db/ledger_results.h"

#include <QDateTime>
#include <QWidget>
#include <optional>

class BusySpinner;
class DateRow;
class TitleBar;
class GrowingTextEdit;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

// Adds a person to the ledger or edits one: name, phone, address, picture address and date.
class AddPersonScreen : public QWidget
{
    Q_OBJECT

public:
    // The picture address is fetched once typing has paused this long.
    static constexpr int imageDelayMs = 600;

    explicit AddPersonScreen(std::optional<PersonWithBalance> person, QWidget *parent = nullptr);
    ~AddPersonScreen() override;

    bool isEditing() const { return m_person.has_value(); }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *phoneField() const { return m_phone; }
    GrowingTextEdit *addressField() const { return m_address; }
    QLineEdit *imageField() const { return m_image; }
    QPushButton *saveButton() const { return m_save; }
    QDateTime selectedDate() const { return m_selectedDate; }
    void setSelectedDate(const QDateTime &date);
    // The picture address that the preview shows (after the typing pause).
    QString previewAddress() const { return m_previewAddress; }

    void selectDate();
    void savePerson();

private:
    QWidget *buildForm();
    void addTextFields(QVBoxLayout *column);
    void fillFromPerson();
    void connectImagePreview();
    QWidget *buildImagePreview();
    QWidget *buildDateDisplay();
    QWidget *buildSaveButton();
    void setSaving(bool saving);

    std::optional<PersonWithBalance> m_person;
    // The person written by an earlier press whose later steps failed: a new press updates it.
    std::optional<qint64> m_savedId;
    TitleBar *m_titleBar;
    QWidget *m_preview;
    QLineEdit *m_name;
    QLineEdit *m_phone;
    GrowingTextEdit *m_address;
    QLineEdit *m_image;
    DateRow *m_dateRow;
    QPushButton *m_save;
    BusySpinner *m_saveSpinner;
    QTimer *m_imageDelay;
    QString m_previewAddress;
    QDateTime m_selectedDate;
    bool m_isSaving = false;
};
