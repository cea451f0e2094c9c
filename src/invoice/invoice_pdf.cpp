/*
 * Renders invoice pages into a PDF written under a sibling ".part" name, then renames it over the
 * target once the painter has ended. InvoicePdfDocument holds a writer and painter for its whole
 * life: construct it, call addPage for each page, then call finish; destroying it without a
 * finished rename deletes the part file. write runs that sequence in one call, while
 * InvoicePdfExport adds one page per event-loop turn and deletes itself at the end.
 */
#include "invoice/invoice_pdf.h"

#include "core/ports.h"
#include "core/private_files.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

QString failure(const QString &text)
{
    return QStringLiteral("Multi-page PDF generation failed: ") + text;
}

} // namespace

InvoicePdfDocument::InvoicePdfDocument(const QString &path, const QString &title)
    : m_path(path), m_partPath(path + QStringLiteral(".part"))
{
    QFile::remove(m_partPath);
    // The writer keeps the mode of the file it finds, and the rename below keeps it too.
    PrivateFiles::createFile(m_partPath);
    m_writer = std::make_unique<QPdfWriter>(m_partPath);
    m_writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                        QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    // At 1200 dots per inch the zero-margin A4 sheet measures about 9921 by 14031 device units,
    // which is what width() and height() return in addPage.
    m_writer->setResolution(1200);
    m_writer->setTitle(title);
    m_writer->setCreator(QStringLiteral("Tolven"));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get())) {
        // The painter goes before the writer it paints on, and the empty part file is removed so
        // nothing is left behind.
        m_painter.reset();
        m_writer.reset();
        QFile::remove(m_partPath);
        throw InvoicePdfError(failure(QStringLiteral("cannot write the file ") + path).toStdString());
    }
    // Pictures stay lossless (the writer would otherwise store every opaque image as JPEG).
    m_painter->setRenderHint(QPainter::LosslessImageRendering);
    m_painter->setRenderHint(QPainter::Antialiasing);
    m_painter->setRenderHint(QPainter::TextAntialiasing);
}

InvoicePdfDocument::~InvoicePdfDocument()
{
    if (m_finished)
        return;
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_writer.reset();
    QFile::remove(m_partPath);
}

void InvoicePdfDocument::addPage(const InvoicePageLayout &layout, const InvoicePage &page)
{
    // The writer already starts on one page, so only the second and later pages call newPage.
    if (m_pages > 0 && !m_writer->newPage())
        throw InvoicePdfError(failure(QStringLiteral("cannot add a page")).toStdString());
    ++m_pages;
    // The page's proportion is that of the sheet: scaled to its width and centred.
    const double sheetWidth = m_writer->width();
    const double sheetHeight = m_writer->height();
    // Example: a page twice as tall as it is wide is bound by height, so it spans about 7016 of
    // the 9921 units across, with about 1452 on each side.
    const double scale =
        std::min(sheetWidth / InvoicePageLayout::pageWidth, sheetHeight / layout.heightOf(page));
    // save and restore stop one page's translate and scale from adding to the next page's.
    m_painter->save();
    m_painter->translate((sheetWidth - InvoicePageLayout::pageWidth * scale) / 2,
                         (sheetHeight - layout.heightOf(page) * scale) / 2);
    m_painter->scale(scale, scale);
    layout.paintPage(*m_painter, page);
    m_painter->restore();
}

void InvoicePdfDocument::finish()
{
    if (!m_painter->end())
        throw InvoicePdfError(failure(QStringLiteral("cannot finish the file ") + m_path).toStdString());
    m_painter.reset();
    // Releasing the writer closes the file before it is renamed.
    m_writer.reset();
    // QFile::rename does not replace an existing file, so the old target is removed first.
    QFile::remove(m_path);
    if (!QFile::rename(m_partPath, m_path)) {
        QFile::remove(m_partPath);
        throw InvoicePdfError(failure(QStringLiteral("cannot write the file ") + m_path).toStdString());
    }
    // Set only after the rename, so any earlier throw leaves the destructor to delete the part
    // file.
    m_finished = true;
}

void InvoicePdfDocument::write(const QString &path, const InvoicePageLayout &layout,
                               const QList<InvoicePage> &pages)
{
    InvoicePdfDocument document(path);
    for (const InvoicePage &page : pages)
        document.addPage(layout, page);
    document.finish();
}

void InvoicePdfExport::start(const QString &path, std::shared_ptr<const InvoicePageLayout> layout,
                             QList<InvoicePage> pages, const QObject *requester, Done done)
{
    auto *job = new InvoicePdfExport;
    job->m_path = path;
    job->m_layout = std::move(layout);
    job->m_pages = std::move(pages);
    job->m_requester = requester;
    job->m_done = std::move(done);
    // The job owns itself and is deleted in complete; the zero delay runs the first step on a
    // later event-loop turn.
    Ports::clock().singleShot(0, job, [job] { job->step(); });
}

void InvoicePdfExport::step()
{
    try {
        if (!m_document)
            m_document = std::make_unique<InvoicePdfDocument>(m_path, m_layout->data().invoiceNumber);
        if (m_next < m_pages.size()) {
            m_document->addPage(*m_layout, m_pages.at(m_next));
            ++m_next;
            Ports::clock().singleShot(0, this, [this] { step(); });
            return;
        }
        m_document->finish();
        m_document.reset();
        complete(m_path, {});
    } catch (const std::exception &e) {
        // Dropping the unfinished document lets its destructor delete the part file before the
        // error is reported.
        m_document.reset();
        complete({}, QString::fromUtf8(e.what()));
    }
}

void InvoicePdfExport::complete(const QString &path, const QString &error)
{
    if (m_requester && m_done)
        m_done(path, error);
    // Nothing of the job is touched after this: the step that called here returns at once.
    delete this;
}
