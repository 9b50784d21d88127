/*
 * Checks how documents become plain text, from whole files down to the parsers for Word and RTF
 * markup. The extractor tests go through real files, either fixtures or ones written to a
 * temporary folder, and look at the text, the kind of error and the memory used. The parser tests
 * pass markup in directly, which lets them cover entities, code pages and damaged input one at a
 * time. Failures arrive as two exception types, the extractor's own error and the zip reader's,
 * and each has a helper that catches it.
 */
#include "DocumentTextExtractor.h"
#include "DocxText.h"
#include "RtfText.h"
#include "ZipReader.h"

#include "ZipArchiveBuilder.h"

#include "TempFolderTest.h"

#include "capture/CaptureComposerError.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QString dataDir = QStringLiteral(TUVO_TEST_DATA_DIR);

QUrl fixture(const QString &name)
{
    return QUrl::fromLocalFile(dataDir + u'/' + name);
}

class DocumentTextExtractorTest : public TempFolderTest
{
protected:
    QUrl written(const QString &name, const QByteArray &bytes)
    {
        EXPECT_TRUE(ZipArchiveBuilder::write(pathTo(name), bytes));
        return QUrl::fromLocalFile(pathTo(name));
    }

    // Gives nullopt when the extraction succeeds. An exception of another type is not caught here
    // and fails the test, so the helper also checks which type was thrown.
    static std::optional<DocumentTextExtractor::ExtractionError> extractionError(const QUrl &file)
    {
        try {
            DocumentTextExtractor::extract(file);
        } catch (const DocumentTextExtractor::ExtractionError &error) {
            return error;
        }
        return std::nullopt;
    }

    static std::optional<ZipErrorKind> zipError(const QUrl &file)
    {
        try {
            DocumentTextExtractor::extract(file);
        } catch (const ZipError &error) {
            return error.kind();
        }
        return std::nullopt;
    }
};

TEST_F(DocumentTextExtractorTest, ReadsEachKindOfDocument)
{
    const QString pdf = DocumentTextExtractor::extract(fixture(u"text.pdf"_s));
    EXPECT_TRUE(pdf.startsWith(u"Quarterly plan"_s)) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(u"Ship the importer"_s)) << pdf.toStdString();
    // A PDF without readable text gives an empty string and is not an error.
    EXPECT_EQ(DocumentTextExtractor::extract(fixture(u"scan.pdf"_s)), QString());

    EXPECT_EQ(DocumentTextExtractor::extract(fixture(u"tabs.docx"_s)),
              u"Hello\t world\nFish & Chips \U0001F41F A&nbsp; &amp; <b>\nCell one\nCell two"_s);
    EXPECT_EQ(DocumentTextExtractor::extract(fixture(u"escapes.rtf"_s)),
              u"Café {braces} and a back\\slash\nTab\there € euro\nnext\nLast line"_s);
    // Bytes that are not valid UTF-8 are read in a single-byte encoding instead. The line end
    // inside the text stays as it was.
    EXPECT_EQ(DocumentTextExtractor::extract(fixture(u"latin1.txt"_s)), u"Café crème brûlée\r\nnaïve"_s);

    QFile::copy(dataDir + u"/text.pdf"_s, pathTo(u"Report.PDF"_s));
    EXPECT_TRUE(DocumentTextExtractor::extract(QUrl::fromLocalFile(pathTo(u"Report.PDF"_s))).startsWith(u"Quarterly"_s));
    // White space around the text is removed: this file comes out empty, and the CSV below loses
    // its last newline.
    EXPECT_EQ(DocumentTextExtractor::extract(written(u"blank.md"_s, " \n\t\r\n")), QString());
    EXPECT_EQ(DocumentTextExtractor::extract(written(u"utf8.csv"_s, "name,city\nZoë,Kraków\n")), u"name,city\nZoë,Kraków"_s);
}

TEST_F(DocumentTextExtractorTest, RefusalsCarryTheirOwnMessage)
{
    const auto unsupported = extractionError(written(u"notes"_s, "plain"));
    ASSERT_TRUE(unsupported);
    EXPECT_EQ(unsupported->kind(), DocumentTextExtractor::ExtractionErrorKind::unsupportedType);
    // A name without an extension leaves nothing between the dot and the closing quote. An
    // extension that exists is shown in lower case.
    EXPECT_EQ(unsupported->message(), u"\".\" files aren't supported."_s);
    EXPECT_EQ(extractionError(written(u"sheet.XLS"_s, "x"))->message(), u"\".xls\" files aren't supported."_s);

    // A damaged PDF, an RTF file without its header and a missing file all give the same sentence
    // with the file's name.
    EXPECT_EQ(extractionError(written(u"broken.pdf"_s, "not a pdf at all"))->message(), u"Couldn't read broken.pdf."_s);
    EXPECT_EQ(extractionError(written(u"plain.rtf"_s, "just text"))->message(), u"Couldn't read plain.rtf."_s);
    EXPECT_EQ(extractionError(QUrl::fromLocalFile(pathTo(u"gone.txt"_s)))->message(), u"Couldn't read gone.txt."_s);

    ZipArchiveBuilder otherCase;
    // Member names are compared with their case, so this sound archive has no document part. That
    // is the extractor's error, while a file that is no archive at all gives the zip reader's.
    otherCase.deflate("word/Document.xml", "<w:p><w:t>x</w:t></w:p>");
    EXPECT_EQ(extractionError(written(u"case.docx"_s, otherCase.build()))->message(), u"Couldn't read case.docx."_s);
    EXPECT_EQ(zipError(written(u"fake.docx"_s, "PK but not really an archive")), ZipErrorKind::notAZip);
}

// The most this process has held in memory since the count was last reset, and the reset.
qint64 peakResidentKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The line looks like "VmHWM:   5120 kB". Dropping the six characters of the label and
        // taking the first word after trimming leaves 5120.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Writing 5 to clear_refs sets the peak back to the current resident size on Linux. Without it, a
// higher peak from an earlier test in the same process would hide the growth measured here.
bool resetPeakResident()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

TEST_F(DocumentTextExtractorTest, AHugeTextFileIsReadOnlyUpToTheCap)
{
    // 300 MB without using the disk: text up to just past the cap, then a sparse tail. A two-byte letter
    // straddles the cap, so the cut falls inside a character.
    constexpr qint64 cap = DocumentTextExtractor::maxPlainTextBytes;
    const QString path = pathTo(u"export.csv"_s);
    {
        // The inner block closes the file and frees the text buffer before the baseline is taken.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray row = "id,city\n";
        // Whole rows fill the file to at least 64 bytes short of the cap, so the padding length
        // cannot be negative. The padding ends at cap - 1, which puts the first byte of "ë" just
        // inside the cap and the second just outside.
        QByteArray text = row.repeated((cap - 64) / row.size());
        text.append(QByteArray(cap - 1 - text.size(), 'a'));
        text.append("ë,Kraków\n");
        ASSERT_EQ(file.write(text), text.size());
        ASSERT_TRUE(file.resize(300LL * 1000 * 1000));
    }
    if (!resetPeakResident())
        GTEST_SKIP() << "this kernel does not let a process reset its peak memory count";
    const qint64 before = peakResidentKiB();

    const QString text = DocumentTextExtractor::extract(QUrl::fromLocalFile(path));

    const qint64 grown = peakResidentKiB() - before;
    EXPECT_LT(grown, 64 * 1024) << "reading the whole file would add at least 300 MB; grew by " << grown << " KiB";
    // The kept text is all ASCII, so characters equal bytes. Falling back to a single-byte
    // encoding would turn the stray byte into a character and give cap instead of cap - 1.
    EXPECT_EQ(text.size(), cap - 1) << "UTF-8 up to the cap, the cut letter dropped";
    EXPECT_TRUE(text.startsWith(u"id,city\nid,city\n"_s));
    EXPECT_TRUE(text.endsWith(u"aaa"_s)) << "not read again as another encoding";
}

TEST_F(DocumentTextExtractorTest, AWordDocumentIsNeverInflatedBeyondItsLimit)
{
    ZipArchiveBuilder declaredLarge;
    // The content is tiny and only the declared size is one byte over the limit, so the refusal
    // rests on the declaration alone.
    declaredLarge.stored("word/document.xml", "<w:p/>", 10'000'001);
    EXPECT_EQ(zipError(written(u"declared.docx"_s, declaredLarge.build())), ZipErrorKind::tooLarge);

    // A bomb: the record declares a small document that inflates to 12 MB.
    ZipArchiveBuilder bomb;
    bomb.deflate("word/document.xml", QByteArray(12'000'000, ' '), 2048);
    EXPECT_EQ(zipError(written(u"bomb.docx"_s, bomb.build())), ZipErrorKind::tooLarge);

    // Exactly at the limit is read.
    const QByteArray paragraph = "<w:p><w:r><w:t>edge</w:t></w:r></w:p>";
    // Spaces outside a paragraph add to the size but not to the text, so the file reaches exactly
    // 10,000,000 bytes and still reads as one word.
    QByteArray xml = paragraph + QByteArray(10'000'000 - paragraph.size(), ' ');
    ZipArchiveBuilder atLimit;
    atLimit.deflate("word/document.xml", xml);
    EXPECT_EQ(DocumentTextExtractor::extract(written(u"limit.docx"_s, atLimit.build())), u"edge"_s);
}

TEST(DocxTextTest, ParagraphsKeepTextTabsAndCells)
{
    struct Case
    {
        const char *name;
        QString xml;
        QString text;
    };
    // Elements whose names merely begin like the text or tab element, such as w:tbl and w:tabs,
    // must add nothing. A run that is never closed is dropped, and what came before it is kept.
    const QList<Case> cases = {
        {"tab forms", u"<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:tab /><w:t>c</w:t></w:r></w:p>"_s, u"a\tb\tc"_s},
        {"blank paragraph is kept", u"<w:p><w:r><w:t xml:space=\"preserve\">  </w:t></w:r></w:p><w:p><w:r><w:t>x</w:t></w:r></w:p>"_s,
         u"x"_s},
        {"tables, rows and tab stops are not text", u"<w:tbl><w:tr><w:tc><w:p><w:tabs/><w:r><w:t>one</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"_s,
         u"one"_s},
        {"unterminated run", u"<w:p><w:r><w:t>kept</w:t><w:t>lost"_s, u"kept"_s},
        {"text after the last paragraph", u"<w:p><w:t>a</w:t></w:p><w:t>tail</w:t>"_s, u"a\ntail"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DocxText::paragraphsOf(c.xml), c.text);
    }
}

TEST(DocxTextTest, ReferencesDecodeOnlyWhenValid)
{
    struct Case
    {
        QString raw;
        QString decoded;
    };
    // What cannot be decoded stays as written. 0xD800 is a surrogate, 1114112 is one past the last
    // code point, and 4294967296 is 2 to the power 32, which would wrap to 0 in a 32-bit number. A
    // capital X and a plus sign are accepted.
    const QList<Case> cases = {
        {u"no references"_s, u"no references"_s},
        {u"Fish &amp; Chips &#x1F41F; &#65;&nbsp; &"_s, u"Fish & Chips \U0001F41F A&nbsp; &"_s},
        {u"&lt;&gt;&quot;&apos;"_s, u"<>\"'"_s},
        {u"&#xD800; &#1114112; &#X41; &#+66;"_s, u"&#xD800; &#1114112; A B"_s},
        {u"&#4294967296; &#x; &averyverylongname;"_s, u"&#4294967296; &#x; &averyverylongname;"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DocxText::decodeEntities(c.raw), c.decoded) << c.raw.toStdString();
    // Takes the part between the ampersand and the semicolon. Zero is a valid result, a string of
    // one null character, and must not be confused with a failure.
    EXPECT_EQ(DocxText::decodeEntity(u"#0"), QString(QChar(u'\0')));
}

TEST(RtfTextTest, OnlyRtfDocumentsAreRead)
{
    EXPECT_EQ(RtfText::plainText("plain text"), std::nullopt);
    EXPECT_EQ(RtfText::plainText("{\\rtf1 \\uc2\\u955 XYZ\\'e0}"), u"\u03BBZ\u00E0"_s);
    // Bytes follow the document's code page: 0x80 is the euro sign in Windows-1252, a Cyrillic letter in 1251.
    EXPECT_EQ(RtfText::plainText("{\\rtf1\\ansi\\'80}"), u"\u20AC"_s);
    EXPECT_EQ(RtfText::plainText("{\\rtf1\\ansi\\ansicpg1251 \\'c0}"), u"\u0410"_s);
}

// East Asian code pages write one character as two bytes; each pair is one character.
TEST(RtfTextTest, DoubleByteCodePagesReadAsPairs)
{
    struct Case
    {
        const char *rtf;
        QString text;
    };
    const QList<Case> cases = {
        {"{\\rtf1\\ansi\\ansicpg932 A\\'82\\'a0B}", u"A\u3042B"_s},
        // A trail byte may be a backslash (escaped), and a half-width kana is one byte on its own.
        {"{\\rtf1\\ansi\\ansicpg932 \\'83\\\\\\'b1}", u"\u30BD\uFF71"_s},
        {"{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0\\'ce\\'c4}", u"\u4E2D\u6587"_s},
        {"{\\rtf1\\ansi\\ansicpg949 \\'c7\\'d1}", u"\uD55C"_s},
        {"{\\rtf1\\ansi\\ansicpg950 \\'a4\\'a4}", u"\u4E2D"_s},
        // The two bytes after a Unicode character are its fallback, not text.
        {"{\\rtf1\\ansi\\ansicpg932\\uc2 \\u12354\\'82\\'a0X}", u"\u3042X"_s},
    };
    // The bytes have to be joined before decoding: in code page 932, 0x82 means nothing until 0xA0
    // follows it.
    for (const Case &c : cases)
        EXPECT_EQ(RtfText::plainText(c.rtf), c.text) << c.rtf;
}

TEST(RtfTextTest, BinaryDataIsSkippedWhateverItHolds)
{
    // The four bytes after the space are "}}{{" and must not open or close groups. The next brace
    // then closes the picture, which takes the X with it, and B is text.
    EXPECT_EQ(RtfText::plainText("{\\rtf1 A{\\pict\\bin4 }}{{ X}B}"), u"AB"_s);
    // A length beyond the end of the input skips to the end and keeps the text already read.
    EXPECT_EQ(RtfText::plainText("{\\rtf1 A\\bin99999 xx}"), u"A"_s);
}

TEST(DocumentTextExtractorTypes, ExtensionsAndMimeTypes)
{
    // The set has no fixed order, so the extensions are sorted before they are joined and
    // compared.
    QStringList extensions = DocumentTextExtractor::supportedExtensions().values();
    std::sort(extensions.begin(), extensions.end());
    // The composer's unsupported-file sentence lists this same set.
    EXPECT_EQ(extensions.join(u", "_s), CaptureComposerError::supportedDocumentExtensions);
    EXPECT_EQ(DocumentTextExtractor::mimeType(u"DOCX"_s),
              u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s);
    EXPECT_EQ(DocumentTextExtractor::mimeType(u"md"_s), u"text/markdown"_s);
    // An extension without a known type falls back to the general binary type.
    EXPECT_EQ(DocumentTextExtractor::mimeType(u"pages"_s), u"application/octet-stream"_s);
}

} // namespace
} // namespace quorvel::test
