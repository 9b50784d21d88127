/*
 * Turns the function table of the PDF reader module into two owning wrappers, one for a document
 * and one for a page. Loading fetches the table, opens the file through it and wraps the handle it
 * gets; the document then hands out pages that use the same table. Each wrapper gives its own
 * handle back through that table when it is destroyed.
 */
#include "PdfDocument.h"

#include "PdfReaderModule.h"

namespace quorvel {

PdfPage::PdfPage(const PdfReaderFunctions &reader, PdfReaderPage *page)
    : m_reader(reader)
    , m_page(page)
{
}

PdfPage::~PdfPage()
{
    m_reader.releasePage(m_page);
}

QString PdfPage::text() const
{
    return m_reader.text(m_page);
}

QStringList PdfPage::words(PdfAbortCheck shouldAbort, const QVariant &closure) const
{
    return m_reader.words(m_page, shouldAbort, closure);
}

QSizeF PdfPage::size() const
{
    return m_reader.size(m_page);
}

QImage PdfPage::render(double dotsPerInch, PdfAbortCheck shouldAbort, const QVariant &closure) const
{
    return m_reader.render(m_page, dotsPerInch, shouldAbort, closure);
}

std::unique_ptr<PdfDocument> PdfDocument::load(const QString &path)
{
    const PdfReaderFunctions *reader = pdfreader::functions();
    if (!reader)
        return nullptr;
    PdfReaderDocument *document = reader->load(path);
    return document ? std::make_unique<PdfDocument>(*reader, document) : nullptr;
}

PdfDocument::PdfDocument(const PdfReaderFunctions &reader, PdfReaderDocument *document)
    : m_reader(reader)
    , m_document(document)
{
}

PdfDocument::~PdfDocument()
{
    m_reader.releaseDocument(m_document);
}

bool PdfDocument::isLocked() const
{
    return m_reader.isLocked(m_document);
}

int PdfDocument::pageCount() const
{
    return m_reader.pageCount(m_document);
}

std::unique_ptr<PdfPage> PdfDocument::page(int index) const
{
    // A null handle becomes an empty pointer here, so no wrapper is built that would later release
    // a null page.
    PdfReaderPage *page = m_reader.page(m_document, index);
    return page ? std::make_unique<PdfPage>(m_reader, page) : nullptr;
}

} // namespace quorvel
