#pragma once

#include "pdfreader/PdfReaderFunctions.h"

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QImage>

#include <memory>

namespace quorvel {

// A page of a PdfDocument; it must not outlive the document.
class PdfPage
{
public:
    PdfPage(const PdfReaderFunctions &reader, PdfReaderPage *page);
    ~PdfPage();
    Q_DISABLE_COPY_MOVE(PdfPage)

    QString text() const;
    // Each word's text; stops early when `shouldAbort` says so.
    QStringList words(PdfAbortCheck shouldAbort, const QVariant &closure) const;
    // In points, already following the page's rotation.
    QSizeF size() const;
    // The whole page at this many pixels an inch; a null image when it fails or is stopped.
    QImage render(double dotsPerInch, PdfAbortCheck shouldAbort, const QVariant &closure) const;

private:
    const PdfReaderFunctions &m_reader;
    PdfReaderPage *m_page;
};

// A PDF read through Poppler, which the module tuvo-pdf-reader holds (PdfReaderModule opens it on the first load).
class PdfDocument
{
public:
    // Nothing when the file does not open as a PDF, or when the module cannot be opened (logged once).
    static std::unique_ptr<PdfDocument> load(const QString &path);

    PdfDocument(const PdfReaderFunctions &reader, PdfReaderDocument *document);
    ~PdfDocument();
    Q_DISABLE_COPY_MOVE(PdfDocument)

    bool isLocked() const;
    int pageCount() const;
    // Nothing when the page cannot be read.
    std::unique_ptr<PdfPage> page(int index) const;

private:
    const PdfReaderFunctions &m_reader;
    PdfReaderDocument *m_document;
};

} // namespace quorvel
