// The fuzz targets link the PDF reader's Poppler code itself (QuorvelImport/pdfreader), so there is no module
// to open: this stands in for QuorvelImport/PdfReaderModule.cpp and gives the linked table.

#include "PdfReaderModule.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

namespace quorvel::pdfreader {

namespace {

// Poppler's report of every damaged input, which the readers already take as a file that does not open.
void dropPopplerMessage(const QString &, const QVariant &)
{
}

} // namespace

const PdfReaderFunctions *functions()
{
    static const PdfReaderFunctions *const linked = [] {
        const PdfReaderFunctions *table = tuvo_pdf_reader_functions();
        table->setMessageHandler(dropPopplerMessage);
        return table;
    }();
    return linked;
}

} // namespace quorvel::pdfreader
