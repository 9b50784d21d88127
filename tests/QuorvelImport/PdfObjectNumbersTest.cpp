/*
 * Checks that raw PDF bytes naming object numbers out of proportion to their size are refused. A
 * table of byte strings goes through pdfobjectnumbers::plausible; then a fixture on disk goes
 * through plausibleFile and the readers built on PDFs, where refusal shows as false, an empty list
 * or an exception, depending on the call.
 */
#include "DocumentTextExtractor.h"
#include "PdfObjectNumbers.h"
#include "ScannedPDF.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(PdfObjectNumbersTest, ObjectNumbersBeyondWhatTheFileCouldHoldAreRefused)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
        bool plausible;
    };
    // The verdict weighs a number against the byte count: 150000 passes among some 200,000 bytes,
    // while 20000009 fails among a few dozen. Bulk is no excuse past the format's limit: 8388608
    // fails although 9,000,000 bytes surround it.
    const Case cases[] = {
        {"small objects", "1 0 obj << >> endobj 2 0 obj << >> endobj", true},
        {"an object numbered 20,000,009", "1 0 obj << >> endobj\n20000009 0 obj << >> endobj", false},
        {"endobj is no object", "99999999endobj", true},
        {"an xref section at 0", "xref\n0 3\n0000000000 65535 f \n", true},
        {"an xref section far out", "xref\n20000000 5\n0000000000 65535 f \n", false},
        {"a huge xref count", "xref\n0 90000000\n", false},
        {"a trailer's /Size", "trailer << /Size 3 /Root 1 0 R >>", true},
        {"a huge /Size", "trailer << /Size 20000000 /Root 1 0 R >>", false},
        {"a sampled function's /Size array", "<< /FunctionType 0 /Size [ 256 ] >>", true},
        {"startxref is a byte offset", "startxref\n900000000\n%%EOF", true},
        {"past the format's limit in a large file", QByteArray(9'000'000, ' ') + "8388608 0 obj", false},
        {"within a large file's size", QByteArray(200'000, ' ') + "150000 0 obj", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pdfobjectnumbers::plausible(c.bytes), c.plausible) << c.what;
}

// A few hundred bytes that made Poppler fill a table for twenty million objects: refused at once, and both
// readers treat the file as unreadable.
TEST(PdfObjectNumbersTest, ATinyFileNamingAHugeObjectIsNeverOpened)
{
    const QString path = QStringLiteral(TUVO_TEST_DATA_DIR) + u"/huge-object-number.pdf"_s;
    // Fatal on purpose: a missing fixture would also give false from isScanned, so the checks
    // below could pass without testing anything.
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(pdfobjectnumbers::plausibleFile(path));
    QElapsedTimer timer;
    // Started after plausibleFile, so the elapsed time covers the three reader calls together.
    timer.start();
    EXPECT_FALSE(ScannedPDF::isScanned(QUrl::fromLocalFile(path)));
    EXPECT_TRUE(ScannedPDF::pageImages(QUrl::fromLocalFile(path), 2, 200).isEmpty());
    EXPECT_THROW(DocumentTextExtractor::extract(QUrl::fromLocalFile(path)), DocumentTextExtractor::ExtractionError);
    EXPECT_LT(timer.elapsed(), 1000) << "a ceiling against opening the file: refused at once, in under 10 ms on a quiet machine";
    // The readable fixtures still open.
    EXPECT_TRUE(pdfobjectnumbers::plausibleFile(QStringLiteral(TUVO_TEST_DATA_DIR) + u"/text.pdf"_s));
    EXPECT_TRUE(pdfobjectnumbers::plausibleFile(QStringLiteral(TUVO_TEST_DATA_DIR) + u"/scan-three-pages.pdf"_s));
}

} // namespace
} // namespace quorvel::test
