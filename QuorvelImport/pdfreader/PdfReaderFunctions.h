#pragma once

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QtGlobal>
#include <QtGui/QImage>

namespace quorvel {

// A PDF and one of its pages as the module holds them; each is given back to the table that made it, a page
// before its document.
struct PdfReaderDocument;
struct PdfReaderPage;

// Poppler's abort check: true stops the work under way. It gets the closure passed beside it.
using PdfAbortCheck = bool (*)(const QVariant &closure);
// Where Poppler's own messages go.
using PdfMessageHandler = void (*)(const QString &message, const QVariant &closure);

// What the PDF readers call of Poppler, as plain functions over Qt values. The module tuvo-pdf-reader alone links
// poppler-qt6 (with the libraries it brings) and gives this table; the programs open the module when they first
// read a PDF (PdfReaderModule), so none of them maps Poppler before its main().
struct PdfReaderFunctions
{
    // Nothing when the file does not open as a PDF.
    PdfReaderDocument *(*load)(const QString &path);
    void (*releaseDocument)(PdfReaderDocument *document);
    bool (*isLocked)(const PdfReaderDocument *document);
    int (*pageCount)(const PdfReaderDocument *document);
    // Nothing when the page cannot be read.
    PdfReaderPage *(*page)(const PdfReaderDocument *document, int index);
    void (*releasePage)(PdfReaderPage *page);
    // The whole page's text.
    QString (*text)(const PdfReaderPage *page);
    // The text of each word on the page, unturned; stops when `shouldAbort` says so.
    QStringList (*words)(const PdfReaderPage *page, PdfAbortCheck shouldAbort, const QVariant &closure);
    // In points, already following the page's rotation.
    QSizeF (*size)(const PdfReaderPage *page);
    // The whole page at this many pixels an inch both ways, unturned; stops when `shouldAbort` says so.
    QImage (*render)(const PdfReaderPage *page, double dotsPerInch, PdfAbortCheck shouldAbort, const QVariant &closure);
    void (*setMessageHandler)(PdfMessageHandler handler);
};

} // namespace quorvel

// The module's one entry point.
extern "C" Q_DECL_EXPORT const quorvel::PdfReaderFunctions *tuvo_pdf_reader_functions();
