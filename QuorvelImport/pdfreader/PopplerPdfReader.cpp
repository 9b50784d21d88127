// The module tuvo-pdf-reader: the PDF readers' calls into Poppler, behind the table of PdfReaderFunctions.h.
// It links poppler-qt6 and Qt only, so it holds no second copy of the app's own libraries.

#include "PdfReaderFunctions.h"

#include <QtCore/QRectF>

#include <poppler/qt6/poppler-qt6.h>

#include <memory>
#include <utility>
#include <vector>

namespace quorvel {

// The header only declares this type, so callers hold an opaque pointer and need no Poppler
// headers. The wrapper owns the document, which goes away with it in releaseDocument().
struct PdfReaderDocument
{
    std::unique_ptr<Poppler::Document> poppler;
};

struct PdfReaderPage
{
    std::unique_ptr<Poppler::Page> poppler;
};

namespace {

PdfReaderDocument *load(const QString &path)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    // A password-protected file still gives a document, so callers have to ask isLocked() before
    // reading pages.
    return document ? new PdfReaderDocument{std::move(document)} : nullptr;
}

void releaseDocument(PdfReaderDocument *document)
{
    delete document;
}

bool isLocked(const PdfReaderDocument *document)
{
    return document->poppler->isLocked();
}

int pageCount(const PdfReaderDocument *document)
{
    return document->poppler->numPages();
}

PdfReaderPage *page(const PdfReaderDocument *document, int index)
{
    // Poppler counts pages from 0, so the last one is pageCount() - 1.
    std::unique_ptr<Poppler::Page> opened = document->poppler->page(index);
    return opened ? new PdfReaderPage{std::move(opened)} : nullptr;
}

// Deleting happens in the module that allocated the page, so both sides use the same allocator.
void releasePage(PdfReaderPage *page)
{
    delete page;
}

QString text(const PdfReaderPage *page)
{
    // A null rectangle stands for the whole page in Poppler.
    return page->poppler->text(QRectF());
}

QStringList words(const PdfReaderPage *page, PdfAbortCheck shouldAbort, const QVariant &closure)
{
    // Poppler calls `shouldAbort` with `closure` while it collects the words; their order is kept
    // below.
    const std::vector<std::unique_ptr<Poppler::TextBox>> boxes =
        page->poppler->textList(Poppler::Page::Rotate0, shouldAbort, closure);
    QStringList found;
    for (const std::unique_ptr<Poppler::TextBox> &box : boxes) {
        if (box)
            found.append(box->text());
    }
    return found;
}

QSizeF size(const PdfReaderPage *page)
{
    return page->poppler->pageSizeF();
}

QImage render(const PdfReaderPage *page, double dotsPerInch, PdfAbortCheck shouldAbort, const QVariant &closure)
{
    // The four -1 values select the whole page instead of a part. A page of 612 by 792 points at
    // 144 dots per inch becomes 1224 by 1584 pixels. The two null pointers leave out
    // partial-update callbacks.
    return page->poppler->renderToImage(dotsPerInch, dotsPerInch, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr,
                                        nullptr, shouldAbort, closure);
}

void setMessageHandler(PdfMessageHandler handler)
{
    // Poppler keeps one handler for the whole process, so a new one replaces the last, whatever
    // document is open. It gets an empty closure.
    Poppler::setDebugErrorFunction(handler, QVariant());
}

} // namespace

} // namespace quorvel

const quorvel::PdfReaderFunctions *tuvo_pdf_reader_functions()
{
    using namespace quorvel;
    // Built on the first call and shared by all later ones. The table belongs to the module:
    // callers must not free it or use it after the module is unloaded.
    static const PdfReaderFunctions table{.load = load,
                                          .releaseDocument = releaseDocument,
                                          .isLocked = isLocked,
                                          .pageCount = pageCount,
                                          .page = page,
                                          .releasePage = releasePage,
                                          .text = text,
                                          .words = words,
                                          .size = size,
                                          .render = render,
                                          .setMessageHandler = setMessageHandler};
    return &table;
}
