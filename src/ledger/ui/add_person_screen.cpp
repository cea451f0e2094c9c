/*
 * The person form builds a scrolling column with a picture preview, the name, phone, address and
 * picture-address fields, a date row and a save button. It fills these from the person being
 * edited and writes them through LedgerController::savePerson. The preview reads the form's
 * previewAddress, which trails the typed address: each keystroke clears it and restarts a
 * single-shot timer, and the timer's timeout copies the field into it and asks RemoteImageLoader
 * to fetch it. The preview paints from the loader's state for that address and follows the
 * loader's finished and progressed signals, which the destructor disconnects. buildForm has to run
 * before fillFromPerson and connectImagePreview, because both use the widgets it creates.
 */
#include "ledger/ui/add_person_screen.h"

#include "core/app_snack_bar.h"
#include "core/ports.h"
#include "core/remote_image_loader.h"
#include "ledger/ledger_controller.h"
#include "ledger/ledger_input.h"
#include "ledger/ui/ledger_form_parts.h"
#include "widgets/book_theme.h"
#include "widgets/busy_spinner.h"
#include "widgets/page_lifetime.h"
#include "widgets/style_look.h"
#include "widgets/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The square picture preview: the picture, a progress ring while it loads, a person icon when it
// failed, an image icon while there is no address.
class PersonImagePreview : public QWidget
{
public:
    // The preview keeps no copy of the address and asks the form for it at each paint. The spinner
    // covers the whole 100 by 100 square and stays hidden until refresh finds a load in progress.
    explicit PersonImagePreview(const AddPersonScreen *form, QWidget *parent = nullptr)
        : QWidget(parent), m_form(form)
    {
        setFixedSize(100, 100);
        m_spinner = new BusySpinner(this, 34);
        m_spinner->setGeometry(rect());
        m_spinner->hide();
        auto &images = RemoteImageLoader::instance();
        // Every finished load triggers a refresh, whatever its address, because refresh rechecks
        // the state of the current preview address.
        connect(&images, &RemoteImageLoader::finished, this, [this](const QString &) { refresh(); });
        connect(&images, &RemoteImageLoader::progressed, this,
                [this](const QString &address, qint64 got, qint64 total) {
                    // Progress for other addresses is ignored. An unknown total (0 or less) gives
                    // the spinner -1; otherwise it gets the fraction, so 30 of 120 bytes gives
                    // 0.25.
                    if (address == m_form->previewAddress().trimmed())
                        m_spinner->setFraction(total > 0 ? double(got) / double(total) : -1);
                });
    }

    // The spinner shows only while the trimmed preview address is non-empty and loading. update()
    // schedules a paint so the picture or icon follows the new state.
    void refresh()
    {
        const QString address = m_form->previewAddress().trimmed();
        m_spinner->setVisible(!address.isEmpty() && RemoteImageLoader::instance().state(address) ==
                                                        RemoteImageLoader::State::Loading);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The frame is inset by one pixel so the 1.5-wide outline drawn last is not clipped at the
        // widget's edges.
        const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath rounded;
        rounded.addRoundedRect(frame, 14, 14);
        p.fillPath(rounded, BookTheme::tint(BookTheme::brand(), 28));
        const QString address = m_form->previewAddress().trimmed();
        const auto &images = RemoteImageLoader::instance();
        // An empty address counts as having no state, without asking the loader.
        const auto state = address.isEmpty() ? RemoteImageLoader::State::None : images.state(address);
        if (state == RemoteImageLoader::State::Loaded) {
            BookTheme::paintCovering(p, rounded, images.image(address), rect(), devicePixelRatioF());
        } else if (state != RemoteImageLoader::State::Loading) {
            const auto glyph = address.isEmpty() ? BookTheme::Icon::Image : BookTheme::Icon::Person;
            BookTheme::paintIcon(p, glyph, frame.adjusted(30, 30, -30, -30), BookTheme::brand());
        }
        p.setPen(QPen(BookTheme::brand(), 1.5));
        p.drawPath(rounded);
    }

private:
    const AddPersonScreen *m_form;
    BusySpinner *m_spinner;
};

// A caption placed above a field and styled through the "fieldCaption" look; the layout it is
// added to takes ownership.
QLabel *personFieldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    StyleLook::set(label, "look", QStringLiteral("fieldCaption"));
    return label;
}

} // namespace

// m_selectedDate starts at the clock's current time for a new person; when editing, fillFromPerson
// replaces it with the person's creation time.
AddPersonScreen::AddPersonScreen(std::optional<PersonWithBalance> person, QWidget *parent)
    : QWidget(parent), m_person(std::move(person)), m_imageDelay(new QTimer(this)),
      m_selectedDate(Ports::clock().now())
{
    setObjectName(QStringLiteral("AddPersonScreen"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_titleBar = new TitleBar(isEditing() ? QStringLiteral("Edit Person") : QStringLiteral("Add New Person"));
    outer->addWidget(m_titleBar);
    outer->addWidget(buildForm(), 1);

    // These run after buildForm because they use the fields, preview and date row it created.
    fillFromPerson();
    connectImagePreview();
    for (QWidget *field : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_phone),
                           static_cast<QWidget *>(m_address), static_cast<QWidget *>(m_image)})
        StyleLook::set(field, "look", QStringLiteral("bookField"));
    StyleLook::set(m_save, "look", QStringLiteral("filledButton"));
    StyleLook::set(m_save, "tone", QStringLiteral("brand"));
}

QWidget *AddPersonScreen::buildForm()
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("formContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(8);
    column->addWidget(buildImagePreview(), 0, Qt::AlignHCenter);
    column->addSpacing(8);
    addTextFields(column);
    column->addSpacing(6);
    column->addWidget(buildDateDisplay());
    column->addSpacing(10);
    column->addWidget(buildSaveButton());
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

void AddPersonScreen::addTextFields(QVBoxLayout *column)
{
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(QStringLiteral("Enter name"));
    column->addWidget(personFieldLabel(QStringLiteral("Name")));
    column->addWidget(m_name);

    m_phone = new QLineEdit;
    m_phone->setObjectName(QStringLiteral("phoneField"));
    m_phone->setPlaceholderText(QStringLiteral("Enter phone number"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(personFieldLabel(QStringLiteral("Phone Number (Optional)")));
    column->addWidget(m_phone);

    m_address = new GrowingTextEdit;
    m_address->setObjectName(QStringLiteral("addressField"));
    m_address->setPlaceholderText(QStringLiteral("Enter address"));
    column->addWidget(personFieldLabel(QStringLiteral("Address (Optional)")));
    column->addWidget(m_address);

    m_image = new QLineEdit;
    m_image->setObjectName(QStringLiteral("imageField"));
    m_image->setPlaceholderText(QStringLiteral("https://example.com/photo.jpg"));
    m_image->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    column->addWidget(personFieldLabel(QStringLiteral("Image URL (Optional)")));
    column->addWidget(m_image);
}

// Missing optional values become empty text. When editing, the preview address is set and fetched
// at once, without the typing pause. This runs before connectImagePreview, so filling the picture
// field does not trigger the handler that would clear the preview address. The date row shows
// m_selectedDate in both modes.
void AddPersonScreen::fillFromPerson()
{
    if (m_person) {
        const Person &p = m_person->person;
        m_name->setText(p.name);
        m_phone->setText(p.phoneNumber.value_or(QString()));
        m_address->setPlainText(p.address.value_or(QString()));
        m_image->setText(p.imageUrl.value_or(QString()));
        m_selectedDate = p.createdAt.toDateTime();
        m_previewAddress = m_image->text();
        if (!m_previewAddress.trimmed().isEmpty())
            RemoteImageLoader::instance().request(m_previewAddress);
    }
    m_dateRow->setDate(m_selectedDate.date());
}

void AddPersonScreen::connectImagePreview()
{
    // Typing an address fetches nothing until the typing pauses.
    m_imageDelay->setSingleShot(true);
    m_imageDelay->setInterval(imageDelayMs);
    // Clearing the preview address hides the old picture at once. Because each change restarts the
    // single-shot timer, only the last change reaches the loader, imageDelayMs later: keys at 0
    // and 400 ms lead to one fetch at 1000 ms.
    connect(m_image, &QLineEdit::textChanged, this, [this] {
        m_previewAddress.clear();
        static_cast<PersonImagePreview *>(m_preview)->refresh();
        m_imageDelay->start();
    });
    connect(m_imageDelay, &QTimer::timeout, this, [this] {
        m_previewAddress = m_image->text();
        // Whitespace-only text is not fetched, and the preview then shows the image icon.
        if (!m_previewAddress.trimmed().isEmpty())
            RemoteImageLoader::instance().request(m_previewAddress);
        static_cast<PersonImagePreview *>(m_preview)->refresh();
    });
    // The first refresh shows the state of any address fillFromPerson has already requested.
    static_cast<PersonImagePreview *>(m_preview)->refresh();
}

QWidget *AddPersonScreen::buildImagePreview()
{
    // The static_casts in connectImagePreview depend on m_preview being created here as a
    // PersonImagePreview; the preview is given this form so it can read previewAddress.
    m_preview = new PersonImagePreview(this);
    m_preview->setObjectName(QStringLiteral("imagePreview"));
    return m_preview;
}

QWidget *AddPersonScreen::buildDateDisplay()
{
    m_dateRow = new DateRow;
    connect(m_dateRow, &DateRow::clicked, this, &AddPersonScreen::selectDate);
    return m_dateRow;
}

QWidget *AddPersonScreen::buildSaveButton()
{
    // The button is 50 px tall; its spinner is a hidden child that setSaving sizes and shows.
    const SaveButton save = makeSaveButton(isEditing(), 50);
    m_save = save.button;
    m_saveSpinner = save.spinner;
    connect(m_save, &QPushButton::clicked, this, &AddPersonScreen::savePerson);
    return m_save;
}

void AddPersonScreen::setSelectedDate(const QDateTime &date)
{
    m_selectedDate = date;
    m_dateRow->setDate(date.date());
}

// The picker allows dates from 1 January 2020 to today. Cancelling, or picking the day already
// shown, changes nothing. A new day is stored at midnight, which drops the time of day the old
// value had.
void AddPersonScreen::selectDate()
{
    const auto picked = pickLedgerDate(this, m_selectedDate.date());
    if (picked && *picked != m_selectedDate.date())
        setSelectedDate(QDateTime(*picked, QTime(0, 0)));
}

// While saving, the button is disabled and its text blanked so the spinner shows alone; the
// spinner is refitted to the button's current rect. Afterwards the label again follows the mode.
void AddPersonScreen::setSaving(bool saving)
{
    m_isSaving = saving;
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QString() : isEditing() ? QStringLiteral("Update") : QStringLiteral("Save"));
    m_saveSpinner->setGeometry(m_save->rect());
    m_saveSpinner->setVisible(saving);
}

// RemoteImageLoader is a shared instance that outlives the form, so its connections to this page
// are removed here.
AddPersonScreen::~AddPersonScreen()
{
    PageLifetime::disconnectFrom(this, {&RemoteImageLoader::instance()});
}

// m_isSaving drops a second press during a save. Name checks run before the saving state is set,
// so a rejected name leaves the button untouched.
void AddPersonScreen::savePerson()
{
    if (m_isSaving)
        return;
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        AppSnackBar::error(QStringLiteral("Please enter name"));
        return;
    }
    if (name.size() > LedgerInput::maxPersonNameLength) {
        AppSnackBar::error(
            QStringLiteral("Name can be at most %1 characters").arg(LedgerInput::maxPersonNameLength));
        return;
    }
    setSaving(true);
    // Only the picture address is trimmed and turned into nullopt when blank; phone and address
    // are passed exactly as typed, including empty text.
    const QString image = m_image->text().trimmed();
    PersonInput input;
    input.name = name;
    input.phoneNumber = m_phone->text();
    input.address = m_address->toPlainText();
    input.imageUrl = image.isEmpty() ? std::nullopt : std::optional<QString>(image);
    input.createdAt = Timestamp::fromDateTime(m_selectedDate);
    // An edit targets the person's id. A new person reuses m_savedId from an earlier press, so a
    // retry updates that row instead of adding another. The pointer lets the controller record a
    // written id even when it returns nullopt.
    const std::optional<qint64> existing = m_person ? std::optional<qint64>(m_person->person.id) : m_savedId;
    const std::optional<qint64> saved = LedgerController::savePerson(existing, input, &m_savedId);
    // The busy state ends before the result is checked, so after a failure the form stays open and
    // keeps its values.
    setSaving(false);
    if (!saved)
        return;
    m_savedId = saved;
    // The form leaves only after a successful save.
    Ports::navigator().back();
}
