/*
 * Builds the invoice settings screen: a title bar with Save and a saving spinner, then a stacked
 * body. The body shows a spinner while the controller loads and a scrolling form with a live
 * preview after that. Every input is bound both ways to one InvoiceTextField of the controller.
 * Edits push text into the field, and field changes are written back only when they differ, which,
 * with the field's own equality check, stops updates from bouncing back and forth. m_inputs keeps
 * each field and widget pair for inputFor, and m_labels, m_lineEdits and m_textEdits gather
 * widgets so chooseLooks can style them once the form exists.
 */
#include "invoice/ui/invoice_settings_screen.h"

#include "core/app_colors.h"
#include "invoice/invoice_settings_controller.h"
#include "invoice/ui/invoice_preview_widget.h"
#include "widgets/book_theme.h"
#include "widgets/busy_spinner.h"
#include "widgets/style_look.h"
#include "widgets/title_bar.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The narrowest width of a number row's field, which grows with its text.
constexpr char kNarrowest[] = "fitToTextFrom";

// The 18 px default matches the 18 x 18 pixmaps taken from these icons across the screen.
QIcon glyphIcon(BookIcon glyph, const QColor &color, int size = 18)
{
    return BookTheme::icon(glyph, color, size);
}

// Passed as the int kind of numberRow and stored with each sample label; it picks the object-name
// base and which preview number refreshSamples shows.
enum SampleKind
{
    PurchaseSample,
    SaleSample,
    ReturnSample
};

} // namespace

InvoiceSettingsScreen::InvoiceSettingsScreen(InvoiceSettingsController &settings, QWidget *parent)
    : QWidget(parent), m_controller(&settings)
{
    setObjectName(QStringLiteral("InvoiceSettingsScreen"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_titleBar = new TitleBar(QStringLiteral("Invoice Settings"));
    m_save = m_titleBar->addSaveAction(QStringLiteral("Save"));
    m_save->setFixedHeight(36);
    // The spinner starts hidden; refreshFlags swaps it with Save while a save runs.
    m_saving = new BusySpinner(nullptr, 20, Qt::white);
    m_saving->setObjectName(QStringLiteral("savingIndicator"));
    m_saving->hide();
    m_titleBar->addAction(m_saving);
    connect(m_save, &QPushButton::clicked, m_controller, &InvoiceSettingsController::saveSettings);
    outer->addWidget(m_titleBar);

    // Page 0 is the loading spinner and page 1 the scrolling form; refreshFlags chooses between
    // them by index.
    m_body = new QStackedWidget;
    auto *loading = new QWidget;
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new BusySpinner(loading, 36, BookTheme::brand()), 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    m_body->addWidget(loading);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable scroll widget lets the form follow the viewport's width and scroll only
    // vertically when taller.
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("settingsContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(16);
    column->addWidget(buildForm());
    // The preview card is centred and keeps its own width instead of stretching with the form.
    column->addWidget(buildPreviewCard(), 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(content);
    m_body->addWidget(scroll);
    outer->addWidget(m_body, 1);

    connect(m_controller, &InvoiceSettingsController::isLoadingChanged, this,
            &InvoiceSettingsScreen::refreshFlags);
    connect(m_controller, &InvoiceSettingsController::isSavingChanged, this,
            &InvoiceSettingsScreen::refreshFlags);
    connect(m_controller, &InvoiceSettingsController::numberSamplesChanged, this,
            &InvoiceSettingsScreen::refreshSamples);
    // The first refresh makes the screen match the controller before any signal fires. chooseLooks
    // runs last because it walks the widget lists that buildForm fills.
    refreshFlags();
    refreshSamples();
    chooseLooks();
}

// Linear scan over the pairs: returns the first widget bound to the field, or null when none is.
QWidget *InvoiceSettingsScreen::inputFor(const InvoiceTextField *field) const
{
    for (const auto &[f, w] : m_inputs)
        if (f == field)
            return w;
    return nullptr;
}

QWidget *InvoiceSettingsScreen::section(QVBoxLayout *form, const QString &heading)
{
    auto *label = new QLabel(heading);
    label->setObjectName(QStringLiteral("sectionHeading"));
    StyleLook::set(label, "look", QStringLiteral("sectionHeading"));
    // Spacing goes only between sections, never above the first heading.
    if (form->count() > 0)
        form->addSpacing(10);
    form->addWidget(label);
    return label;
}

QWidget *InvoiceSettingsScreen::lineInput(const QString &label, const QString &hint,
                                          std::optional<BookIcon> glyph, InvoiceTextField *field,
                                          const QString &name)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new QLabel(label);
    m_labels.append(caption);
    column->addWidget(caption);
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    // Over-long text is refused as it is typed, at the length the column takes.
    if (field->maxLength() > 0)
        edit->setMaxLength(field->maxLength());
    // The text is filled in before the connections below exist, so this first fill sends nothing
    // back to the field.
    edit->setText(field->text());
    if (glyph)
        edit->addAction(glyphIcon(*glyph, BookTheme::brand()), QLineEdit::LeadingPosition)->setText(label);
    auto *clear = edit->addAction(glyphIcon(BookIcon::Clear, BookTheme::grey()), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("clearButton"));
    // A screen reader names the icon's button by its action's text.
    clear->setText(QStringLiteral("Clear"));
    clear->setToolTip(QStringLiteral("Clear"));
    // The clear button shows only while there is text; the textChanged handler keeps it in step
    // afterwards.
    clear->setVisible(!edit->text().isEmpty());
    connect(clear, &QAction::triggered, edit, [edit] {
        edit->clear();
        // textEdited is raised by hand, so listeners of user edits also see the clear button's
        // clearing.
        emit edit->textEdited(QString());
    });
    // textChanged, not textEdited, is used, so text set by code also reaches the field; the field
    // ignores an equal text, which ends the round trip.
    connect(edit, &QLineEdit::textChanged, field, [field, clear](const QString &text) {
        clear->setVisible(!text.isEmpty());
        field->setText(text);
    });
    // The comparison skips rewriting the edit, and so resetting its cursor, when the change came
    // from this very edit.
    connect(field, &InvoiceTextField::textChanged, edit, [edit](const QString &text) {
        if (edit->text() != text)
            edit->setText(text);
    });
    column->addWidget(edit);
    m_lineEdits.append(edit);
    m_inputs.append({field, edit});
    return box;
}

QWidget *InvoiceSettingsScreen::multiLineInput(const QString &label, const QString &hint,
                                               std::optional<BookIcon> glyph, int lines,
                                               InvoiceTextField *field, const QString &name)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new QLabel(label);
    m_labels.append(caption);
    column->addWidget(caption);
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("multiLineFrame"));
    StyleLook::set(frame, "look", QStringLiteral("fieldFrame"));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 6, 6, 6);
    row->setSpacing(6);
    auto *icon = new QLabel;
    icon->setPixmap(glyphIcon(*glyph, BookTheme::brand()).pixmap(18, 18));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *edit = new QPlainTextEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setTabChangesFocus(true);
    edit->setFrameShape(QFrame::NoFrame);
    // Wrapped within the field, a long word too: never a sideways scroll bar.
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->document()->setDocumentMargin(2);
    edit->setPlainText(field->text());
    // The height fits `lines` rows plus 14 px of frame and margin: with a line spacing of 16 and 3
    // lines it is 62 px.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 14);
    row->addWidget(edit, 1);
    auto *clear = new QToolButton;
    clear->setObjectName(QStringLiteral("clearButton"));
    clear->setAutoRaise(true);
    clear->setIcon(glyphIcon(BookIcon::Clear, BookTheme::grey()));
    clear->setToolTip(QStringLiteral("Clear"));
    clear->setAccessibleName(QStringLiteral("Clear"));
    row->addWidget(clear, 0, Qt::AlignTop);
    // Placed first: shown while it has no parent, it would open as a window of its own.
    clear->setVisible(!field->text().isEmpty());
    // Clearing raises textChanged, which empties the field and hides the button through the
    // handler below.
    connect(clear, &QToolButton::clicked, edit, [edit] { edit->clear(); });
    // This signal carries no text, so the handler reads toPlainText each time.
    connect(edit, &QPlainTextEdit::textChanged, field, [field, edit, clear] {
        clear->setVisible(!edit->toPlainText().isEmpty());
        field->setText(edit->toPlainText());
    });
    connect(field, &InvoiceTextField::textChanged, edit, [edit](const QString &text) {
        // The same guard keeps the cursor and undo history when the change started in this edit.
        if (edit->toPlainText() != text)
            edit->setPlainText(text);
    });
    column->addWidget(frame);
    m_textEdits.append(edit);
    m_inputs.append({field, edit});
    return box;
}

// Width is the text's advance plus 32 px of padding, held between the row's narrowest and 360. An
// empty prefix in an 80 px field gives 32, so 80; a text 400 px wide stops at 360.
void InvoiceSettingsScreen::fitToText(QLineEdit *edit)
{
    const int narrowest = edit->property(kNarrowest).toInt();
    const int room = edit->fontMetrics().horizontalAdvance(edit->text()) + 32;
    edit->setFixedWidth(std::clamp(room, narrowest, 360));
}

bool InvoiceSettingsScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Only edits tagged with kNarrowest are refit, which keeps the static_cast to the line edits
    // that numberRow sets up; a font change alters the text's measured width.
    if (event->type() == QEvent::FontChange && watched->property(kNarrowest).isValid())
        fitToText(static_cast<QLineEdit *>(watched));
    // The event is passed on, never consumed here.
    return QWidget::eventFilter(watched, event);
}

QWidget *InvoiceSettingsScreen::numberRow(const QString &title, InvoiceTextField *prefix,
                                          InvoiceTextField *next, const QColor &color, int kind)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *heading = new QLabel(title);
    // The tone taken from the row's colour tints the heading, the tag icon and the sample, so all
    // three match.
    const QString tone = StyleLook::toneOf(color);
    StyleLook::set(heading, "look", QStringLiteral("numberHeading"));
    StyleLook::set(heading, "ink", tone);
    column->addWidget(heading);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // Builds a caption and a centred edit as one cell and appends it to the row; it captures this
    // call's locals by reference, so it is used only within this call.
    const auto input = [&](InvoiceTextField *field, const QString &label, const QString &hint, int width,
                           const QString &name) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(2);
        auto *caption = new QLabel(label);
        m_labels.append(caption);
        cell->addWidget(caption);
        auto *edit = new QLineEdit(field->text());
        edit->setObjectName(name);
        edit->setPlaceholderText(hint);
        edit->setAlignment(Qt::AlignCenter);
        if (field->maxLength() > 0)
            edit->setMaxLength(field->maxLength());
        // The field is as wide as its text (from `width` up), so that a long prefix shows whole; it
        // measures again when the theme gives it its font.
        edit->setProperty(kNarrowest, width);
        fitToText(edit);
        // The filter lets eventFilter refit the width when the theme later sets the edit's font.
        edit->installEventFilter(this);
        // Every text change refits, including text written back from the field.
        connect(edit, &QLineEdit::textChanged, edit, [edit] { fitToText(edit); });
        // Connected straight to setText: the field's equality check ends the round trip that the
        // write-back would start.
        connect(edit, &QLineEdit::textChanged, field, &InvoiceTextField::setText);
        connect(field, &InvoiceTextField::textChanged, edit, [edit](const QString &text) {
            if (edit->text() != text)
                edit->setText(text);
        });
        cell->addWidget(edit);
        m_lineEdits.append(edit);
        m_inputs.append({field, edit});
        row->addLayout(cell);
    };
    // The kind picks the object-name base: purchase, sale or return, for example "salePrefixField"
    // and "saleSample".
    const QString base = kind == PurchaseSample ? QStringLiteral("purchase")
                         : kind == SaleSample   ? QStringLiteral("sale")
                                                : QStringLiteral("return");
    input(prefix, QStringLiteral("Prefix"), QStringLiteral("P-"), 80, base + QStringLiteral("PrefixField"));
    input(next, QStringLiteral("Next No."), QStringLiteral("1"), 100,
          base + QStringLiteral("NextNumberField"));
    auto *sample = new QLabel;
    sample->setObjectName(base + QStringLiteral("Sample"));
    // Plain text format makes the preview number show literally, whatever characters the prefix
    // holds.
    sample->setTextFormat(Qt::PlainText);
    sample->setMinimumHeight(36);
    sample->setAlignment(Qt::AlignCenter);
    auto *sampleBox = new QWidget;
    auto *sampleRow = new QHBoxLayout(sampleBox);
    sampleRow->setContentsMargins(0, 0, 0, 0);
    sampleRow->setSpacing(0);
    auto *tagIcon = new QLabel;
    tagIcon->setPixmap(glyphIcon(BookIcon::Tag, color).pixmap(18, 18));
    StyleLook::set(tagIcon, "look", QStringLiteral("sampleTag"));
    StyleLook::set(tagIcon, "tone", tone);
    tagIcon->setMinimumHeight(36);
    StyleLook::set(sample, "look", QStringLiteral("sample"));
    StyleLook::set(sample, "tone", tone);
    sampleRow->addWidget(tagIcon);
    sampleRow->addWidget(sample, 1);
    row->addWidget(sampleBox, 1, Qt::AlignBottom);
    // The label starts empty; refreshSamples fills it from this pair and again whenever the
    // controller reports new samples.
    m_samples.append({sample, kind});
    column->addLayout(row);
    return box;
}

QWidget *InvoiceSettingsScreen::buildForm()
{
    m_form = new QFrame;
    m_form->setObjectName(QStringLiteral("settingsForm"));
    StyleLook::set(m_form, "look", QStringLiteral("formCard"));
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(16, 16, 16, 16);
    form->setSpacing(10);
    // A short alias for the many field getters below.
    auto *c = m_controller;

    section(form, QStringLiteral("Company Information"));
    form->addWidget(lineInput(QStringLiteral("Company Logo URL"),
                              QStringLiteral("https://example.com/logo.png"), BookIcon::Image,
                              c->companyLogoUrlController(), QStringLiteral("logoField")));
    form->addWidget(lineInput(QStringLiteral("Company Name *"), QStringLiteral("e.g: My Business"),
                              BookIcon::Business, c->companyNameController(),
                              QStringLiteral("companyNameField")));
    form->addWidget(lineInput(QStringLiteral("Subtitle"), QStringLiteral("e.g: Business Management System"),
                              BookIcon::Notes, c->companySubtitleController(),
                              QStringLiteral("subtitleField")));
    auto *phone = lineInput(QStringLiteral("Phone Number"), QStringLiteral("e.g: 01712-345678"),
                            BookIcon::Phone, c->companyPhoneController(), QStringLiteral("phoneField"));
    // lineInput appends its edit to m_lineEdits last, so last() is the phone edit just made; the
    // hint asks for dialable characters.
    m_lineEdits.last()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    form->addWidget(phone);
    auto *email = lineInput(QStringLiteral("Email"), QStringLiteral("e.g: info@mybusiness.com"),
                            BookIcon::Mail, c->companyEmailController(), QStringLiteral("emailField"));
    m_lineEdits.last()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    form->addWidget(email);
    form->addWidget(multiLineInput(QStringLiteral("Address"), QStringLiteral("Dhaka, Bangladesh"),
                                   BookIcon::Location, 2, c->companyAddressController(),
                                   QStringLiteral("addressField")));

    section(form, QStringLiteral("Authorized Person"));
    form->addWidget(lineInput(QStringLiteral("Signature URL"),
                              QStringLiteral("https://example.com/signature.png"), BookIcon::Image,
                              c->signatureUrlController(), QStringLiteral("signatureField")));
    form->addWidget(lineInput(QStringLiteral("Name"), QStringLiteral("e.g: Abdul Karim"),
                              BookIcon::PersonOutline, c->authorizedPersonNameController(),
                              QStringLiteral("personField")));
    form->addWidget(lineInput(QStringLiteral("Designation"), QStringLiteral("e.g: Director"), BookIcon::Badge,
                              c->authorizedPersonDesignationController(),
                              QStringLiteral("designationField")));

    section(form, QStringLiteral("Terms & Others"));
    form->addWidget(
        multiLineInput(QStringLiteral("Terms and Conditions"),
                       QStringLiteral("The goods/services have been received after proper verification."),
                       BookIcon::Notes, 3, c->termsAndConditionsController(), QStringLiteral("termsField")));
    // Currency and VAT share one row with equal stretch, so each takes half the width.
    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    pair->addWidget(lineInput(QStringLiteral("Currency Symbol"), QStringLiteral("Tk"), BookIcon::Money,
                              c->currencyController(), QStringLiteral("currencyField")),
                    1);
    auto *vat = lineInput(QStringLiteral("Default VAT (%)"), QStringLiteral("0"), BookIcon::Percent,
                          c->defaultVatRateController(), QStringLiteral("vatField"));
    m_lineEdits.last()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    pair->addWidget(vat, 1);
    form->addLayout(pair);

    section(form, QStringLiteral("Invoice Number Settings"));
    m_infoBox = new QFrame;
    m_infoBox->setObjectName(QStringLiteral("infoBox"));
    StyleLook::set(m_infoBox, "look", QStringLiteral("infoBox"));
    auto *infoRow = new QHBoxLayout(m_infoBox);
    infoRow->setContentsMargins(10, 8, 10, 8);
    auto *infoIcon = new QLabel;
    infoIcon->setPixmap(glyphIcon(BookIcon::Info, BookTheme::saleBlue()).pixmap(18, 18));
    infoRow->addWidget(infoIcon);
    // The info text wraps so that a narrow form does not widen to fit it.
    m_infoText = new QLabel(QStringLiteral("The number increases by 1 for each new invoice."));
    m_infoText->setObjectName(QStringLiteral("infoText"));
    StyleLook::set(m_infoText, "look", QStringLiteral("infoText"));
    m_infoText->setWordWrap(true);
    infoRow->addWidget(m_infoText, 1);
    form->addWidget(m_infoBox);
    // The three number rows differ only in title, fields, colour and kind; the kind later pairs
    // each sample with its preview number.
    form->addWidget(numberRow(QStringLiteral("Purchase Invoice"), c->purchaseInvoicePrefixController(),
                              c->purchaseInvoiceNextNumberController(), BookTheme::orange(), PurchaseSample));
    form->addWidget(numberRow(QStringLiteral("Sale Invoice"), c->saleInvoicePrefixController(),
                              c->saleInvoiceNextNumberController(), BookTheme::saleBlue(), SaleSample));
    form->addWidget(numberRow(QStringLiteral("Return Invoice"), c->returnInvoicePrefixController(),
                              c->returnInvoiceNextNumberController(), AppColors::purple, ReturnSample));
    return m_form;
}

QWidget *InvoiceSettingsScreen::buildPreviewCard()
{
    m_previewCard = new QFrame;
    m_previewCard->setObjectName(QStringLiteral("previewCard"));
    StyleLook::set(m_previewCard, "look", QStringLiteral("previewCard"));
    auto *column = new QVBoxLayout(m_previewCard);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    m_preview = new InvoicePreviewWidget(m_controller);
    // The scale is set before measuring, so the strip below takes the scaled width.
    m_preview->setScale(1.5);
    auto *strip = new QWidget;
    // The strip is fixed to the preview's width, ceil(pageWidth * 1.5) + 6, so the title and hint
    // line up with the page's edges.
    strip->setFixedWidth(m_preview->sizeHint().width());
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel;
    icon->setPixmap(glyphIcon(BookIcon::Preview, BookTheme::brand()).pixmap(18, 18));
    stripRow->addWidget(icon);
    m_previewTitle = new QLabel(QStringLiteral("Live Preview"));
    m_previewTitle->setObjectName(QStringLiteral("previewTitle"));
    StyleLook::set(m_previewTitle, "look", QStringLiteral("previewTitle"));
    stripRow->addWidget(m_previewTitle);
    stripRow->addStretch(1);
    m_previewHint = new QLabel(QStringLiteral("Sample Invoice"));
    m_previewHint->setObjectName(QStringLiteral("previewHint"));
    StyleLook::set(m_previewHint, "look", QStringLiteral("previewHint"));
    stripRow->addWidget(m_previewHint);
    column->addWidget(strip);
    // Centred in the card so the page and the strip above it share the same edges.
    column->addWidget(m_preview, 0, Qt::AlignHCenter);
    return m_previewCard;
}

void InvoiceSettingsScreen::refreshFlags()
{
    // Index 0 is the spinner page shown while loading, 1 the form.
    m_body->setCurrentIndex(m_controller->isLoading() ? 0 : 1);
    // Save and the spinner swap places while a save runs.
    m_save->setVisible(!m_controller->isSaving());
    m_saving->setVisible(m_controller->isSaving());
    // Saving an empty form would reset the number counters, so Save waits for the stored values.
    m_save->setEnabled(m_controller->canSave());
    // Without the stored values the tooltip gives the reason Save is unavailable; once they are
    // read it is blank.
    m_save->setToolTip(m_controller->isLoaded() ? QString()
                                                : QStringLiteral("The stored settings could not be read."));
}

void InvoiceSettingsScreen::refreshSamples()
{
    for (const auto &[label, kind] : std::as_const(m_samples)) {
        // Each label gets the preview for its kind; an unknown kind falls through to the return
        // preview.
        label->setText(kind == PurchaseSample ? m_controller->getPreviewPurchaseInvoice()
                       : kind == SaleSample   ? m_controller->getPreviewSaleInvoice()
                                              : m_controller->getPreviewReturnInvoice());
    }
}

void InvoiceSettingsScreen::chooseLooks()
{
    // Looks are assigned after every widget exists, as each list is complete only once buildForm
    // has run.
    StyleLook::set(m_save, "look", QStringLiteral("invoiceSave"));
    for (QLabel *label : std::as_const(m_labels))
        StyleLook::set(label, "look", QStringLiteral("invoiceLabel"));
    for (QLineEdit *edit : std::as_const(m_lineEdits))
        StyleLook::set(edit, "look", QStringLiteral("bookField"));
    for (QPlainTextEdit *edit : std::as_const(m_textEdits))
        StyleLook::set(edit, "look", QStringLiteral("bareText"));
}
