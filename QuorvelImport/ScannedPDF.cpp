#include "ScannedPDF.h"

#include "PdfLimits.h"
#include "PdfObjectNumbers.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>

#include <poppler/qt6/poppler-qt6.h>

#include <memory>

namespace quorvel::ScannedPDF {

namespace {

std::unique_ptr<Poppler::Document> openDocument(const QUrl &file)
{
    if (!file.isLocalFile() || !pdfobjectnumbers::plausibleFile(file.toLocalFile()))
        return nullptr;
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(file.toLocalFile());
    if (!document || document->isLocked())
        return nullptr;
    return document;
}

bool holdsText(const Poppler::Page &page, const QVariant &deadline)
{
    const std::vector<std::unique_ptr<Poppler::TextBox>> words =
        page.textList(Poppler::Page::Rotate0, pdflimits::shouldAbort, deadline);
    for (const std::unique_ptr<Poppler::TextBox> &word : words) {
        if (word && !word->text().trimmed().isEmpty())
            return true;
    }
    return false;
}

} // namespace

bool isScanned(const QUrl &file)
{
    return isScanned(file, pdflimits::workBudget);
}

bool isScanned(const QUrl &file, std::chrono::milliseconds budget)
{
    const std::unique_ptr<Poppler::Document> document = openDocument(file);
    if (!document || document->numPages() < 1)
        return false;
    const QVariant deadline = pdflimits::deadlineAfter(budget);
    const int pages = std::min(document->numPages(), pdflimits::maxPages);
    for (int index = 0; index < pages; ++index) {
        const std::unique_ptr<Poppler::Page> page = document->page(index);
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
    if (maximumPages <= 0 || !(longestSide > 0))
        return {};
    const std::unique_ptr<Poppler::Document> document = openDocument(file);
    if (!document || document->numPages() < 1)
        return {};
    const QVariant deadline = pdflimits::deadlineAfter(budget);
    QList<QByteArray> images;
    const int pages = std::min({document->numPages(), maximumPages, pdflimits::maxPages});
    for (int index = 0; index < pages; ++index) {
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        if (!page)
            continue;
        // Poppler's size already follows the page's rotation.
        const QSizeF size = page->pageSizeF();
        const double scale = longestSide / std::max(1.0, std::max(size.width(), size.height()));
        const QImage picture = page->renderToImage(72.0 * scale, 72.0 * scale, -1, -1, -1, -1, Poppler::Page::Rotate0,
                                                   nullptr, nullptr, pdflimits::shouldAbort, deadline);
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
