#pragma once

#include "invoice/invoice_page.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPdfWriter;

// Raised when a PDF cannot be written; the text is what the user is shown.
class InvoicePdfError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Writes an invoice's pages into a PDF file, one A4 sheet per page, drawn by the page painter as
// vectors with embedded text and pictures. Pages are drawn one at a time and written out as they
// are finished, so memory does not grow with the number of pages. The file is written under a
// temporary name and moved into place when complete, so a failure never leaves half a file.
class InvoicePdfDocument
{
public:
    // Throws InvoicePdfError when the file cannot be created.
    explicit InvoicePdfDocument(const QString &path, const QString &title = {});
    ~InvoicePdfDocument();
    InvoicePdfDocument(const InvoicePdfDocument &) = delete;
    InvoicePdfDocument &operator=(const InvoicePdfDocument &) = delete;

    void addPage(const InvoicePageLayout &layout, const InvoicePage &page);
    // Finishes the document and moves it into place; throws InvoicePdfError on failure.
    void finish();

    // Writes every page at once.
    static void write(const QString &path, const InvoicePageLayout &layout, const QList<InvoicePage> &pages);

private:
    QString m_path;
    QString m_partPath;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
    bool m_finished = false;
};

// One export running on the event loop: a page per turn, so that the view's progress moves while
// the file is written. It finishes even when its requester goes away; `done` then is not called.
class InvoicePdfExport : public QObject
{
    Q_OBJECT

public:
    // `done` gets the written path, or an empty path and the error text.
    using Done = std::function<void(const QString &path, const QString &error)>;

    static void start(const QString &path, std::shared_ptr<const InvoicePageLayout> layout,
                      QList<InvoicePage> pages, const QObject *requester, Done done);

private:
    InvoicePdfExport() = default;
    void step();
    void complete(const QString &path, const QString &error);

    QString m_path;
    std::shared_ptr<const InvoicePageLayout> m_layout;
    QList<InvoicePage> m_pages;
    int m_next = 0;
    std::unique_ptr<InvoicePdfDocument> m_document;
    QPointer<const QObject> m_requester;
    Done m_done;
};
