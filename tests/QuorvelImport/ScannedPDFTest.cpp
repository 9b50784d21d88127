/*
 * Checks how ScannedPDF tells a scan from a PDF with text, and how it renders the first pages to
 * JPEG. Fixtures go in as local URLs; the images come back as bytes and are decoded again to
 * compare their pixel sizes. Input that cannot be used gives false or an empty list, not an
 * exception.
 */
#include "ScannedPDF.h"

#include "TempFolderTest.h"

#include <QtCore/QFile>
#include <QtGui/QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QString scanDataDir = QStringLiteral(TUVO_TEST_DATA_DIR);

QUrl pdfFixture(const QString &name)
{
    return QUrl::fromLocalFile(scanDataDir + u'/' + name);
}

QSize jpegSize(const QByteArray &jpeg)
{
    // Undecodable data gives a null image of size 0 x 0, so the comparison in the test fails
    // cleanly.
    return QImage::fromData(jpeg, "JPG").size();
}

TEST(ScannedPDFTest, PagesWithoutTextAreAScan)
{
    EXPECT_FALSE(ScannedPDF::isScanned(pdfFixture(u"text.pdf"_s)));
    EXPECT_TRUE(ScannedPDF::isScanned(pdfFixture(u"scan.pdf"_s)));
    EXPECT_TRUE(ScannedPDF::isScanned(pdfFixture(u"scan-three-pages.pdf"_s)));
    // With no pages, "no page has text" would hold trivially; such a file must still not count as
    // a scan.
    EXPECT_FALSE(ScannedPDF::isScanned(pdfFixture(u"no-pages.pdf"_s)));
    EXPECT_FALSE(ScannedPDF::isScanned(pdfFixture(u"tabs.docx"_s))) << "not a PDF at all";
    EXPECT_FALSE(ScannedPDF::isScanned(QUrl::fromLocalFile(u"/nonexistent/file.pdf"_s)));
}

TEST(ScannedPDFTest, TheFirstPagesRenderAsJpegsWithTheirLongerSideAtTheSizeAsked)
{
    const QList<QByteArray> two = ScannedPDF::pageImages(pdfFixture(u"scan-three-pages.pdf"_s), 2, 2000);
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(two[0].startsWith("\xFF\xD8")) << "JPEG data";
    // A portrait page and a landscape one: the longer side is 2,000 either way.
    EXPECT_EQ(jpegSize(two[0]), QSize(1545, 2000));
    EXPECT_EQ(jpegSize(two[1]), QSize(2000, 1545));
    // The third page is portrait but turned a quarter: it renders landscape.
    const QList<QByteArray> all = ScannedPDF::pageImages(pdfFixture(u"scan-three-pages.pdf"_s), 10, 800);
    // The page count is a ceiling: asking for 10 of three pages gives 3. The size below keeps the
    // first page's proportions, 800 * 1545 / 2000 = 618.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(jpegSize(all[2]), QSize(800, 618));

    EXPECT_TRUE(ScannedPDF::pageImages(pdfFixture(u"scan-three-pages.pdf"_s), 0, 2000).isEmpty());
    EXPECT_TRUE(ScannedPDF::pageImages(pdfFixture(u"no-pages.pdf"_s), 2, 2000).isEmpty());
    EXPECT_TRUE(ScannedPDF::pageImages(pdfFixture(u"latin1.txt"_s), 2, 2000).isEmpty());
}

// A document that outlasts its time budget gives nothing rather than running on.
TEST(ScannedPDFTest, WorkPastTheTimeBudgetGivesNothing)
{
    // The same fixture renders and counts as a scan in the tests above, so the zero budget alone
    // accounts for both results here.
    EXPECT_TRUE(ScannedPDF::pageImages(pdfFixture(u"scan-three-pages.pdf"_s), 3, 2000, std::chrono::milliseconds(0)).isEmpty());
    EXPECT_FALSE(ScannedPDF::isScanned(pdfFixture(u"scan-three-pages.pdf"_s), std::chrono::milliseconds(0)));
}

} // namespace
} // namespace quorvel::test
