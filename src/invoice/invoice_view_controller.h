#pragma once

#include "core/ports.h"
#include "db/records.h"
#include "invoice/invoice_page.h"

#include <QList>
#include <QObject>
#include <memory>
#include <optional>

// The state behind one shown invoice view: the settings row, the pages of the invoice and the
// PDF export with its progress. It belongs to its screen and lives as long as the screen.
class InvoiceViewController : public QObject
{
    Q_OBJECT

public:
    explicit InvoiceViewController(InvoiceViewData data, QObject *parent = nullptr);
    ~InvoiceViewController() override;

    const InvoiceViewData &data() const { return m_data; }
    bool isLoadingSettings() const { return m_isLoadingSettings; }
    const std::optional<InvoiceSetting> &invoiceSettings() const { return m_invoiceSettings; }
    // The error of a failed settings load; the pages are then laid out with the defaults.
    const QString &loadError() const { return m_loadError; }
    bool pagesCalculated() const { return m_pagesCalculated; }
    const QList<InvoicePage> &pages() const { return m_pages; }
    // The layout of the pages; null until the settings have been read.
    std::shared_ptr<const InvoicePageLayout> layout() const { return m_layout; }
    bool isGeneratingPdf() const { return m_isGeneratingPdf; }
    double progress() const { return m_progress; }
    // "Preparing pages...", "Collecting data...", "Creating PDF...", "Almost finished...".
    QString progressText() const;
    // "Create PDF of 3 pages"
    QString pdfButtonText() const;
    // There is something to export and no export runs.
    bool canExport() const { return m_pagesCalculated && !m_pages.isEmpty() && !m_isGeneratingPdf; }

    // Reads (creating when needed) the settings row, then lays the pages out. A failure of the
    // settings is reported once and the pages are laid out with the defaults of a missing row.
    void loadInvoiceSettings();
    void calculateDynamicPagination();
    // Writes every page into "invoice_<number>_<ms>.pdf" in the documents folder, moving the
    // progress meanwhile; shows "<N> page PDF created!" and opens the file when done.
    void generateMultiPagePdf();

    // Row number of the line at `position` on page `pageNumber` (both as shown: page from 1, position
    // from 0).
    int getGlobalIndex(int pageNumber, int position) const;
    double subTotal() const;
    QString invoiceTypeText() const;

    // Picture lookup for the pages (tests); the default reads the remote image loader.
    void setPictureLookup(InvoicePictureLookup lookup);

signals:
    void changed();
    void progressChanged();

private:
    void startSmoothProgress(int durationMs);
    void stopProgress();
    void progressTick(int serial, int count, int ticks, double step);
    void exportFinished(const QString &path, const QString &error);
    void finalRamp(const QString &path);
    void finishExport(const QString &path);
    void setProgress(double value);

    InvoiceViewData m_data;
    bool m_isLoadingSettings = true;
    std::optional<InvoiceSetting> m_invoiceSettings;
    QString m_loadError;
    bool m_pagesCalculated = false;
    QList<InvoicePage> m_pages;
    std::shared_ptr<InvoicePageLayout> m_layout;
    InvoicePictureLookup m_pictures;
    bool m_isGeneratingPdf = false;
    double m_progress = 0.0;
    // Bumped to stop the running ticker: a tick of an older serial does nothing.
    int m_tickerSerial = 0;
};
