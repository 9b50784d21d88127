/*
 * Decides whether a PDF is a scan and renders its first pages as JPEG bytes. Both jobs open the
 * file through the same helper, then walk the pages under one deadline that also travels into the
 * reader as its abort closure. An aborted call looks like an empty or failed one, so the deadline
 * is checked again after each page's work before its result is believed.
 */
#include "ScannedPDF.h"

#include "PdfDocument.h"
#include "PdfLimits.h"
#include "PdfObjectNumbers.h"

#include <QtCore/QBuffer>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QImage>

#include <algorithm>
#include <memory>

namespace quorvel::ScannedPDF {

namespace {

std::unique_ptr<PdfDocument> openDocument(const QUrl &file)
{
    if (!file.isLocalFile() || !pdfobjectnumbers::plausibleFile(file.toLocalFile()))
        return nullptr;
    std::unique_ptr<PdfDocument> document = PdfDocument::load(file.toLocalFile());
    // A locked document is handled like one that does not open.
    if (!document || document->isLocked())
        return nullptr;
    return document;
}

// False may also mean that the word search was cut short, so the caller has to look at the
// deadline before taking it as no text.
bool holdsText(const PdfPage &page, const QVariant &deadline)
{
    const QStringList words = page.words(pdflimits::shouldAbort, deadline);
    return std::any_of(words.cbegin(), words.cend(), [](const QString &word) { return !word.trimmed().isEmpty(); });
}

} // namespace

bool isScanned(const QUrl &file)
{
    return isScanned(file, pdflimits::workBudget);
}

bool isScanned(const QUrl &file, std::chrono::milliseconds budget)
{
    const std::unique_ptr<PdfDocument> document = openDocument(file);
    if (!document || document->pageCount() < 1)
        return false;
    const QVariant deadline = pdflimits::deadlineAfter(budget);
    const int pages = std::min(document->pageCount(), pdflimits::maxPages);
    for (int index = 0; index < pages; ++index) {
        const std::unique_ptr<PdfPage> page = document->page(index);
        if (page && holdsText(*page, deadline))
            return false;
        // Out of time, nothing is known: not taken for a scan.
        if (pdflimits::isPast(deadline))
            return false;
    }
    return true;
}

QList<QByteArray> pageImages(const QUrl &file, int maximumPages, double longestSide)
{
    return pageImages(file, maximumPages, longestSide, pdflimits::workBudget);
}

QList<QByteArray> pageImages(const QUrl &file, int maximumPages, double longestSide, std::chrono::milliseconds budget)
{
    // Written as a negation so that a NaN side length is refused too.
    if (maximumPages <= 0 || !(longestSide > 0))
        return {};
    const std::unique_ptr<PdfDocument> document = openDocument(file);
    if (!document || document->pageCount() < 1)
        return {};
    const QVariant deadline = pdflimits::deadlineAfter(budget);
    QList<QByteArray> images;
    const int pages = std::min({document->pageCount(), maximumPages, pdflimits::maxPages});
    for (int index = 0; index < pages; ++index) {
        const std::unique_ptr<PdfPage> page = document->page(index);
        if (!page)
            continue;
        // Poppler's size already follows the page's rotation.
        const QSizeF size = page->size();
        // A 500 by 800 point page with a longest side of 1000 gets scale 1.25, hence 90 dots an
        // inch and 1000 pixels in height. The floor of 1.0 prevents a division by zero on an empty
        // page.
        const double scale = longestSide / std::max(1.0, std::max(size.width(), size.height()));
        const QImage picture = page->render(72.0 * scale, pdflimits::shouldAbort, deadline);
        // Pictures already made are dropped as well, so running out of time never passes for a
        // short document.
        if (pdflimits::isPast(deadline))
            return {};
        if (picture.isNull())
            continue;
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (picture.save(&buffer, "JPG", 80) && !jpeg.isEmpty())
            images.append(jpeg);
    }
    return images;
}

} // namespace quorvel::ScannedPDF
