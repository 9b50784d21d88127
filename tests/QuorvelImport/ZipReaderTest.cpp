/*
 * Builds zip archives piece by piece, writes them into a temporary folder and checks what
 * ZipReader makes of them: which files it refuses on opening, how it lists and finds entries, and
 * how it reads members into memory or extracts them to disk. Two helpers turn a thrown ZipError
 * into an optional value, so that success and each kind of failure can be compared in one line.
 * The tests of failed extraction also check that nothing is left at the destination path.
 */
#include "ZipReader.h"

#include "ZipArchiveBuilder.h"

#include "TempFolderTest.h"

#include "support/FileWriteError.h"

#include <QtCore/QFile>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

class ZipReaderTest : public TempFolderTest
{
protected:
    // The counter gives each call its own file, archive-1.zip, then archive-2.zip, so a test can
    // open many archives without overwriting an earlier one. A failed write is reported here, and
    // the path is returned all the same.
    QString archive(const QByteArray &bytes)
    {
        const QString path = pathTo(u"archive-%1.zip"_s.arg(++m_count));
        EXPECT_TRUE(ZipArchiveBuilder::write(path, bytes));
        return path;
    }

    // An empty result means that the constructor accepted the file. Only ZipError is caught:
    // another exception type escapes and fails the test.
    std::optional<ZipErrorKind> openingError(const QByteArray &bytes)
    {
        try {
            ZipReader reader(archive(bytes));
        } catch (const ZipError &error) {
            return error.kind();
        }
        return std::nullopt;
    }

    // Returns a copy of the whole error rather than its kind, so a test can also compare the
    // number that goes with unsupportedMethod.
    template<typename Call>
    static std::optional<ZipError> zipErrorOf(Call call)
    {
        try {
            call();
        } catch (const ZipError &error) {
            return error;
        }
        return std::nullopt;
    }

private:
    int m_count = 0;
};

TEST_F(ZipReaderTest, FindsTheEndRecordOrRefusesTheFile)
{
    // An end record without a comment takes 22 bytes, so 21 bytes are one too few to hold it.
    EXPECT_EQ(openingError(QByteArray(21, 'x')), ZipErrorKind::notAZip);
    EXPECT_TRUE(ZipReader(archive(ZipArchiveBuilder::endRecord(0, 0, 0))).entries().isEmpty());
    // The longest comment still finds the record; a record further back than that is not searched for.
    const QByteArray comment(65535, 'c');
    // 65535 is the largest length that the record's 16-bit comment field can state, which puts the
    // start of the record at most 65557 bytes before the end of the file.
    EXPECT_EQ(openingError(ZipArchiveBuilder::endRecord(0, 0, 0, comment)), std::nullopt);
    EXPECT_EQ(openingError(ZipArchiveBuilder::endRecord(0, 0, 0) + QByteArray(65536, 'c')), ZipErrorKind::notAZip);

    struct Case
    {
        const char *name;
        QByteArray bytes;
        ZipErrorKind kind;
    };
    ZipArchiveBuilder one;
    one.stored("a.txt", "alpha");
    const QByteArray sound = one.build();
    QByteArray withoutSignature = sound;
    // This signature opens a directory record. Four bytes replace four, so sizes and offsets stay
    // right and the signature is the only thing wrong.
    withoutSignature.replace(sound.indexOf(QByteArray("PK\x01\x02", 4)), 4, "XXXX");
    // In the zip format 0xFFFF entries or an offset of 0xFFFFFFFF say that the real value stands
    // in a zip64 record. In the third case 46 bytes from offset 10 would reach byte 56 of a file
    // that holds just the 22-byte end record. In the fourth, two entries are announced and one is
    // there.
    const QList<Case> cases = {
        {"zip64 entry count", one.build(0xFFFF), ZipErrorKind::zip64Unsupported},
        {"zip64 directory offset", ZipArchiveBuilder::endRecord(1, 0, 0xFFFFFFFF), ZipErrorKind::zip64Unsupported},
        {"directory past the end", ZipArchiveBuilder::endRecord(1, 46, 10), ZipErrorKind::corrupt},
        {"more entries than records", one.build(2), ZipErrorKind::corrupt},
        {"record without signature", withoutSignature, ZipErrorKind::corrupt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openingError(c.bytes), c.kind);
    }
}

TEST_F(ZipReaderTest, ListsEntriesAndFindsThemByLastComponent)
{
    ZipArchiveBuilder builder;
    // A folder named like the member comes first and is passed over.
    builder.stored("Old/_chat.txt/", {}).stored("Export/", {}).stored("Export/_Chat.txt", "one")
        .stored("_CHAT.TXT", "two").stored("_chat.txt.bak", "three").stored("caf\xE9.txt", "four");
    const ZipReader reader(archive(builder.build()));
    // Folders are entries too, so two folders and four files make six. The checks below index up
    // to 5, hence the ASSERT.
    ASSERT_EQ(reader.entries().size(), 6);
    EXPECT_EQ(reader.entries()[1].path, u"Export/"_s);
    // A lone E9 byte is not valid UTF-8: it becomes U+FFFD and the entry stays in the list.
    EXPECT_EQ(reader.entries()[5].path, u"caf\uFFFD.txt"_s);
    // Case is ignored and the first match in archive order wins, so Export/_Chat.txt at index 2 is
    // found before _CHAT.TXT at index 3.
    const ZipEntry *found = reader.entryNamed(u"_chat.txt"_s);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->path, u"Export/_Chat.txt"_s);
    EXPECT_EQ(reader.entryNamed(u"missing.txt"_s), nullptr);
}

TEST_F(ZipReaderTest, ReadsStoredAndDeflatedMembersWithinTheirSizes)
{
    const QByteArray text = QByteArray("a line of text\n").repeated(2000);
    ZipArchiveBuilder builder;
    builder.stored("stored.txt", text).deflate("deflated.txt", text).stored("empty", {});
    const ZipReader reader(archive(builder.build()));
    const ZipEntry &stored = reader.entries()[0];
    const ZipEntry &deflated = reader.entries()[1];
    // The limit is inclusive: the exact size is enough, while one byte less is refused below.
    EXPECT_EQ(reader.readData(stored, stored.uncompressedSize), text);
    EXPECT_EQ(reader.readData(deflated, 10'000'000), text);
    // A negative limit has to stay negative in the comparison; as an unsigned number it would be
    // huge and let the member through.
    EXPECT_EQ(zipErrorOf([&] { reader.readData(deflated, -1); }), ZipError(ZipErrorKind::tooLarge));
    EXPECT_EQ(zipErrorOf([&] { reader.readData(deflated, qint64(deflated.uncompressedSize) - 1); }),
              ZipError(ZipErrorKind::tooLarge));

    reader.extract(deflated, pathTo(u"out.txt"_s), qint64(deflated.uncompressedSize));
    QFile out(pathTo(u"out.txt"_s));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), text);
    reader.extract(reader.entries()[2], pathTo(u"empty"_s), 0);
    EXPECT_EQ(QFile(pathTo(u"empty"_s)).size(), 0);

    // A member declared larger than the caller's cap is refused before a file exists.
    EXPECT_EQ(zipErrorOf([&] { reader.extract(deflated, pathTo(u"capped.txt"_s), qint64(deflated.uncompressedSize) - 1); }),
              ZipError(ZipErrorKind::tooLarge));
    EXPECT_FALSE(QFile::exists(pathTo(u"capped.txt"_s)));
}

// A disk that fills while the member is written, as the process's file size limit (the write fails
// with EFBIG where a full disk gives ENOSPC).
class FileSizeLimit
{
public:
    // A write past the limit raises SIGXFSZ, which by default ends the process, so the signal is
    // ignored before the limit drops. Only the soft limit is lowered, since an unprivileged
    // process could not raise the hard one again.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_previous;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Both settings belong to the whole process, so they are put back in reverse order: the signal
    // stays ignored until the old limit is in force.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousSignal);
    }

private:
    rlimit m_previous{};
    void (*m_previousSignal)(int) = nullptr;
};

TEST_F(ZipReaderTest, AFullDiskIsAnErrorAndLeavesNoTruncatedFile)
{
    // The small member fits the file's write buffer, so only the final flush meets the full disk.
    ZipArchiveBuilder builder;
    // The members hold 3,000 and 260,000 bytes, both over the limit of 1,000 set below. The second
    // is far larger than the write buffer and fails while data is still coming.
    builder.deflate("small.txt", QByteArray("a line of text\n").repeated(200))
        .stored("large.txt", QByteArray("another line\n").repeated(20000));
    const ZipReader reader(archive(builder.build()));
    for (const ZipEntry &entry : reader.entries()) {
        SCOPED_TRACE(entry.path.toStdString());
        const QString destination = pathTo(u"out-"_s + entry.path);
        bool refused = false;
        {
            // The limit covers the extraction alone. The archive is already on disk, and the
            // checks after this block run under the old limit.
            const FileSizeLimit diskFull(1000);
            try {
                reader.extract(entry, destination, 10'000'000);
            } catch (const FileWriteError &) {
                refused = true;
            }
        }
        EXPECT_TRUE(refused);
        EXPECT_FALSE(QFile::exists(destination));
    }
}

TEST_F(ZipReaderTest, MembersThatLieAboutTheirSizeStopWithoutLeavingFiles)
{
    // A bomb: a few kilobytes that inflate to 20 MB while the record declares 100 bytes.
    const QByteArray zeros(20'000'000, '\0');
    ZipArchiveBuilder builder;
    // The number is the size the record declares: short.xml holds 13 bytes and declares 500,
    // stored-long.txt holds 24 and declares 4.
    builder.deflate("bomb.xml", zeros, 100)
        .deflate("short.xml", "only a little", 500)
        .stored("stored-long.txt", "more bytes than declared", 4)
        .stored("stored-short.txt", "four", 40)
        .withMethod("lzma.bin", "data", 12);
    QByteArray truncated = ZipArchiveBuilder::deflated(QByteArray("cut short ").repeated(500));
    truncated.chop(truncated.size() / 2);
    // Appended directly because the bytes are already deflated. The 5000 is the true size of the
    // text, so the missing half of the stream is the only fault.
    builder.members.append({"cut.txt", truncated, 8, 5000});
    const ZipReader reader(archive(builder.build()));
    ASSERT_LT(QFile(reader.filePath()).size(), 200'000);

    // The two ways of reading are listed separately because they differ when a member yields more
    // than it declares: extract reports corrupt, readData tooLarge. The entry number follows the
    // order in which the members were added.
    struct Case
    {
        int entry;
        ZipError extracting;
        ZipError reading;
    };
    const QList<Case> cases = {
        {0, ZipError(ZipErrorKind::corrupt), ZipError(ZipErrorKind::tooLarge)},
        {1, ZipError(ZipErrorKind::corrupt), ZipError(ZipErrorKind::corrupt)},
        {2, ZipError(ZipErrorKind::corrupt), ZipError(ZipErrorKind::tooLarge)},
        {3, ZipError(ZipErrorKind::corrupt), ZipError(ZipErrorKind::corrupt)},
        {4, ZipError(ZipErrorKind::unsupportedMethod, 12), ZipError(ZipErrorKind::unsupportedMethod, 12)},
        {5, ZipError(ZipErrorKind::corrupt), ZipError(ZipErrorKind::corrupt)},
    };
    for (const Case &c : cases) {
        const ZipEntry &entry = reader.entries()[c.entry];
        SCOPED_TRACE(entry.path.toStdString());
        const QString destination = pathTo(u"out-%1"_s.arg(c.entry));
        // The cap lies above each declared size, so no member is turned away for what its record
        // says; the error has to come from the data or the method.
        EXPECT_EQ(zipErrorOf([&] { reader.extract(entry, destination, 10'000'000); }), c.extracting);
        EXPECT_FALSE(QFile::exists(destination));
        EXPECT_EQ(zipErrorOf([&] { reader.readData(entry, 10'000'000); }), c.reading);
    }
}

} // namespace
} // namespace quorvel::test
