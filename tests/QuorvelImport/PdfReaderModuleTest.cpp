#include "PdfReaderModule.h"

#include <QtCore/QLibraryInfo>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// A member added to the table must be added to the list below too.
static_assert(sizeof(PdfReaderFunctions) == 11 * sizeof(void *));

// Found as every program of the build finds it (this one is not beside the app), and opened once.
TEST(PdfReaderModuleTest, TheBuiltModuleOpensWithEveryFunctionOfItsTable)
{
    const PdfReaderFunctions *reader = pdfreader::functions();
    ASSERT_NE(reader, nullptr);
    const std::pair<const char *, bool> members[] = {
        {"load", reader->load != nullptr},
        {"releaseDocument", reader->releaseDocument != nullptr},
        {"isLocked", reader->isLocked != nullptr},
        {"pageCount", reader->pageCount != nullptr},
        {"page", reader->page != nullptr},
        {"releasePage", reader->releasePage != nullptr},
        {"text", reader->text != nullptr},
        {"words", reader->words != nullptr},
        {"size", reader->size != nullptr},
        {"render", reader->render != nullptr},
        {"setMessageHandler", reader->setMessageHandler != nullptr},
    };
    for (const auto &[name, present] : members)
        EXPECT_TRUE(present) << name;
    EXPECT_EQ(pdfreader::functions(), reader);
}

// Whatever stands at the module's path, nothing is taken from it unless it is the module, and the problem names
// what is missing.
TEST(PdfReaderModuleTest, AModuleThatCannotBeOpenedGivesNothingAndNamesWhatIsMissing)
{
    const QString qtCore = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + u"/libQt6Core.so.6"_s;
    const struct
    {
        QString path;
        QString named;
    } cases[] = {
        {u"/nonexistent/tuvo-pdf-reader.so"_s, u"/nonexistent/tuvo-pdf-reader.so"_s},
        {QStringLiteral(TUVO_TEST_DATA_DIR) + u"/latin1.txt"_s, u"latin1.txt"_s},
        {qtCore, u"tuvo_pdf_reader_functions"_s},
    };
    for (const auto &[path, named] : cases) {
        const pdfreader::OpenedModule opened = pdfreader::open(path);
        EXPECT_EQ(opened.functions, nullptr) << path.toStdString();
        EXPECT_TRUE(opened.problem.contains(named)) << path.toStdString() << ": " << opened.problem.toStdString();
    }
}

} // namespace
} // namespace quorvel::test
