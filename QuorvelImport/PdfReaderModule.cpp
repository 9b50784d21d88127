#include "PdfReaderModule.h"

#include "support/LibraryFunctions.h"
#include "support/Logger.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QVariant>

using namespace Qt::StringLiterals;

namespace quorvel::pdfreader {

namespace {

// Poppler reports every damaged file on its own; the readers already take it as a file that does not open.
void logPopplerMessage(const QString &message, const QVariant &)
{
    Logger(u"PdfReader"_s).debug(u"📄"_s, message);
}

// Beside the running program first; one with none beside it (a test program) takes the build's. When neither is
// there, the one beside the program is the one named missing.
QString modulePath()
{
    const QString built = QStringLiteral(TUVO_PDF_READER_MODULE);
    if (!QCoreApplication::instance())
        return built;
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QFileInfo(built).fileName());
    return QFileInfo::exists(beside) || !QFileInfo::exists(built) ? beside : built;
}

} // namespace

OpenedModule open(const QString &path)
{
    LibraryFunctions module(path);
    const auto entry = module.find<decltype(::tuvo_pdf_reader_functions)>("tuvo_pdf_reader_functions");
    if (!entry)
        return {nullptr, module.problem()};
    return {entry(), QString()};
}

const PdfReaderFunctions *functions()
{
    static const PdfReaderFunctions *const opened = []() -> const PdfReaderFunctions * {
        const OpenedModule module = open(modulePath());
        if (!module.functions) {
            Logger(u"PdfReader"_s).warning(u"⚠️"_s, u"PDFs can't be read: "_s + module.problem);
            return nullptr;
        }
        module.functions->setMessageHandler(logPopplerMessage);
        return module.functions;
    }();
    return opened;
}

} // namespace quorvel::pdfreader
