/*
 * Loads the invoice settings row, lays the invoice's products out into pages, and exports those
 * pages to a PDF while it drives a timed progress value. loadInvoiceSettings comes first: it fills
 * m_invoiceSettings, or leaves it empty on failure, and then calls calculateDynamicPagination,
 * which builds the shared layout and the page list that canExport, pdfButtonText and the export
 * read. The export moves through three timer stages. A ticker climbs toward 0.95 while
 * InvoicePdfExport works, exportFinished stops it, and finalRamp walks the value to 1.0 before
 * finishExport reports the file and offers to open its folder. A serial counter lets each new
 * start or stop silence every tick still queued from before.
 */
#include "invoice/invoice_view_controller.h"

#include "core/app_colors.h"
#include "core/documents_folder.h"
#include "db/app_database.h"
#include "invoice/invoice_format.h"
#include "invoice/invoice_pdf.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

InvoiceViewController::InvoiceViewController(InvoiceViewData data, QObject *parent)
    : QObject(parent), m_data(std::move(data))
{
}

InvoiceViewController::~InvoiceViewController()
{
    // Bumping the serial makes any tick still queued on the clock return without acting.
    stopProgress();
}

QString InvoiceViewController::progressText() const
{
    // Thresholds turn the value into a stage label. For example, 0.42 is under 0.5 and reads
    // "Collecting data...". Everything from 0.9 up, including the ticker's 0.95 rest and the final
    // 1.0, reads "Almost finished...".
    if (m_progress < 0.3)
        return QStringLiteral("Preparing pages...");
    if (m_progress < 0.5)
        return QStringLiteral("Collecting data...");
    if (m_progress < 0.9)
        return QStringLiteral("Creating PDF...");
    return QStringLiteral("Almost finished...");
}

QString InvoiceViewController::pdfButtonText() const
{
    const int n = int(m_pages.size());
    // The plural "s" is added only from two pages up: 1 gives "Create PDF of 1 page" and 3 gives
    // "Create PDF of 3 pages".
    return QStringLiteral("Create PDF of %1 page%2").arg(n).arg(n >= 2 ? QStringLiteral("s") : QString());
}

void InvoiceViewController::loadInvoiceSettings()
{
    // The loading flag is raised and announced before the database call and lowered after it, so
    // the screen sees both edges through changed.
    m_isLoadingSettings = true;
    emit changed();
    try {
        auto &database = AppDatabase::instance();
        // The default row is created first, so the read below finds a row even on a fresh
        // database.
        database.createDefaultInvoiceSettingsIfNeeded();
        m_invoiceSettings = database.getInvoiceSettings();
    } catch (const std::exception &e) {
        m_loadError = QString::fromUtf8(e.what());
        qWarning().noquote() << "Error loading invoice settings: " + m_loadError;
        // Clearing the optional hands InvoiceCompany::fromSettings no row below, so the pages use
        // the texts of a missing row, while the reason stays in m_loadError.
        m_invoiceSettings.reset();
        // The invoice is still shown, with the texts of a missing settings row.
        Ports::notices().error(QStringLiteral("Failed to load invoice settings: ") + m_loadError);
    }
    m_isLoadingSettings = false;
    emit changed();
    // Pagination runs after success and failure alike, so pages exist once loading ends.
    calculateDynamicPagination();
}

void InvoiceViewController::calculateDynamicPagination()
{
    // A new layout is built on each call from the current data and settings; any holder of the
    // previous shared pointer keeps that older layout.
    m_layout = std::make_shared<InvoicePageLayout>(m_data, InvoiceCompany::fromSettings(m_invoiceSettings));
    // A lookup set before this call is carried over to the fresh layout; setPictureLookup covers
    // the opposite order.
    if (m_pictures)
        m_layout->setPictureLookup(m_pictures);
    // With no products, paginate is skipped and the list stays empty, which keeps canExport false.
    m_pages = m_data.products.isEmpty() ? QList<InvoicePage>{} : m_layout->paginate();
    qDebug().noquote() << QStringLiteral("📏 Total pages: %1 for %2 products")
                              .arg(m_pages.size())
                              .arg(m_data.products.size());
    m_pagesCalculated = true;
    emit changed();
}

void InvoiceViewController::setPictureLookup(InvoicePictureLookup lookup)
{
    m_pictures = std::move(lookup);
    if (m_layout)
        m_layout->setPictureLookup(m_pictures);
}

// Adds the line counts of every page before pageNumber, then the position. With pages of 10 and 8
// lines, page 2 position 3 gives 10 + 3 = 13. The size guard stops a page number past the end from
// reading beyond the list, and page 1 or less adds nothing.
int InvoiceViewController::getGlobalIndex(int pageNumber, int position) const
{
    int before = 0;
    for (int i = 0; i < pageNumber - 1 && i < m_pages.size(); ++i)
        before += m_pages.at(i).count;
    return before + position;
}

double InvoiceViewController::subTotal() const
{
    return InvoiceFormat::subTotal(m_data.products);
}

QString InvoiceViewController::invoiceTypeText() const
{
    return m_data.invoiceType == InvoiceType::Sale ? QStringLiteral("Sale") : QStringLiteral("Purchase");
}

void InvoiceViewController::setProgress(double value)
{
    m_progress = value;
    emit progressChanged();
}

void InvoiceViewController::generateMultiPagePdf()
{
    // Not yet paginated, no pages, or an export already running: nothing starts.
    if (!canExport())
        return;
    m_isGeneratingPdf = true;
    m_progress = 0.0;
    emit changed();
    emit progressChanged();
    // The expected duration grows with the page count: 3 pages give 3 * 500 + 1000 = 2500 ms.
    startSmoothProgress(int(m_pages.size()) * 500 + 1000);
    const QString path =
        QDir(documentsFolder())
            .filePath(InvoiceFormat::pdfFileName(m_data.invoiceNumber, Ports::clock().nowMs()));
    // The callback passes the written path, or an error text, to exportFinished; this controller
    // is given as the context object.
    InvoicePdfExport::start(
        path, m_layout, m_pages, this,
        [this](const QString &written, const QString &error) { exportFinished(written, error); });
}

void InvoiceViewController::startSmoothProgress(int durationMs)
{
    // There is one tick per 50 ms, and at least one. For 2500 ms that is 50 ticks of 0.95 / 50 =
    // 0.019 each, so the ticker tops out at 0.95 and leaves the last stretch to finalRamp.
    const int ticks = std::max(1, durationMs / 50);
    const double step = 0.95 / ticks;
    // Taking a fresh serial orphans any ticker left from an earlier start.
    const int serial = ++m_tickerSerial;
    Ports::clock().singleShot(50, this,
                              [this, serial, ticks, step] { progressTick(serial, 1, ticks, step); });
}

void InvoiceViewController::stopProgress()
{
    ++m_tickerSerial;
}

void InvoiceViewController::progressTick(int serial, int count, int ticks, double step)
{
    // A stale serial, or an export that has already ended, stops the chain without rescheduling.
    if (serial != m_tickerSerial || !m_isGeneratingPdf)
        return;
    if (count < ticks) {
        // Here count runs from 1 to ticks - 1, so the value rises by one step each 50 ms; the
        // clamp keeps rounding from passing 0.95.
        setProgress(std::clamp(count * step, 0.0, 0.95));
        Ports::clock().singleShot(
            50, this, [this, serial, count, ticks, step] { progressTick(serial, count + 1, ticks, step); });
        return;
    }
    // On the last tick the chain ends and the value rests at 0.95 until exportFinished.
    stopProgress();
    setProgress(0.95);
}

void InvoiceViewController::exportFinished(const QString &path, const QString &error)
{
    // The ticker is stopped in both outcomes so it cannot raise the value during the error reset
    // or the final ramp.
    stopProgress();
    if (!error.isEmpty()) {
        // On error everything returns to idle, so the export can be started again; no saved-file
        // dialog follows.
        m_isGeneratingPdf = false;
        m_progress = 0.0;
        emit changed();
        emit progressChanged();
        Ports::notices().error(QStringLiteral("❌ Error: ") + error);
        return;
    }
    finalRamp(path);
}

void InvoiceViewController::finalRamp(const QString &path)
{
    // The ramp adds 0.05 every 30 ms, so from the 0.95 rest one step reaches 1.0. The min pins the
    // value at exactly 1.0, so this test ends the chain.
    if (m_progress >= 1.0) {
        finishExport(path);
        return;
    }
    Ports::clock().singleShot(30, this, [this, path] {
        setProgress(std::min(1.0, m_progress + 0.05));
        finalRamp(path);
    });
}

void InvoiceViewController::finishExport(const QString &path)
{
    // The export flag drops before the notices and dialog, so canExport is true again while the
    // dialog is open.
    m_isGeneratingPdf = false;
    emit changed();
    const QFileInfo file(path);
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    Ports::notices().success(
        QStringLiteral("%1 page PDF created! %2 in %3").arg(m_pages.size()).arg(file.fileName(), folder));
    bool opened = false;
    try {
        // openFile reports whether a program took the file; an exception is shown as an error and
        // leaves opened false.
        opened = Ports::launcher().openFile(path);
    } catch (const std::exception &e) {
        Ports::notices().error(QStringLiteral("❌ Error: ") + QString::fromUtf8(e.what()));
    }
    // The notice is gone in a moment, and no PDF program may be there to show the file: the user is
    // told where it is and may open its folder.
    ConfirmRequest request;
    request.title = QStringLiteral("PDF saved");
    request.message = (opened ? QString() : QStringLiteral("No program on this computer opened the PDF.\n")) +
                      QStringLiteral("%1\nis in the folder\n%2").arg(file.fileName(), folder);
    request.confirmText = QStringLiteral("Open Folder");
    request.cancelText = QStringLiteral("Close");
    request.confirmColor = AppColors::appBrandColor;
    request.icon = QStringLiteral("tick");
    request.iconColor = AppColors::appBrandColor;
    // Only an explicit confirm goes on; Close, or a dialog that returns no value, ends here.
    if (Ports::dialogs().confirm(request) != std::optional<bool>(true))
        return;
    // A system may take the request and show nothing (no file manager behind it): where the file
    // is is said either way.
    const QString where = QDir::toNativeSeparators(file.absoluteFilePath());
    // The URL is built from the containing directory, so the folder is opened, not the PDF.
    if (Ports::launcher().openUrl(QUrl::fromLocalFile(file.absolutePath())))
        Ports::notices().success(QStringLiteral("The PDF is at ") + where);
    else
        Ports::notices().error(QStringLiteral("No program opened the folder. The PDF is at ") + where);
}
