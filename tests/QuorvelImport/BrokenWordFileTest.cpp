// Damaged and hostile Word documents attached to the capture box, through the importer's real reader and
// the real composer: each is refused as the file the user picked, never as an error's type.
#include "DocumentTextExtractor.h"
#include "ZipArchiveBuilder.h"

#include "LogCapture.h"
#include "ManualClock.h"
#include "TaskRunner.h"
#include "TempFolderTest.h"

#include "capture/CaptureComposer.h"
#include "notes/InMemoryEntryDataStore.h"
#include "support/UuidSource.h"
#include "tasks/InMemoryTaskDataStore.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QByteArray documentXml = "<w:document><w:body><w:p><w:r><w:t>Quarterly plan</w:t></w:r></w:p></w:body></w:document>";

class BrokenWordFileTest : public TempFolderTest
{
protected:
    BrokenWordFileTest()
    {
        entries.userId = userId;
        tasks.userId = userId;
    }

    QUrl written(const QString &name, const QByteArray &bytes)
    {
        EXPECT_TRUE(ZipArchiveBuilder::write(pathTo(name), bytes));
        return QUrl::fromLocalFile(pathTo(name));
    }

    bool addDocument(const QUrl &file) { return runTask(composer.addDocument(file)); }

    static inline const QUuid userId = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000AB"_s);
    ManualClock clock{QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC)};
    SequentialUuidSource uuids;
    InMemoryEntryDataStore entries{clock, uuids};
    InMemoryTaskDataStore tasks{clock, &uuids};
    DocumentTextReader reader;
    CaptureComposer composer{{.entryStore = entries, .taskStore = tasks, .imageTextExtractor = nullptr,
                              .documentReader = reader, .clock = clock, .uuids = uuids}};
};

TEST_F(BrokenWordFileTest, EachBrokenWordFileIsCouldntReadItsName)
{
    ZipArchiveBuilder sound;
    sound.deflate("[Content_Types].xml", "<Types/>").deflate("word/document.xml", documentXml);
    const QByteArray whole = sound.build();

    // A bomb announced as such: the record declares more than the document may be, so nothing is inflated.
    ZipArchiveBuilder bomb;
    bomb.deflate("word/document.xml", QByteArray(12'000'000, ' '));
    // A member that lies about its size: it declares 2 KB and inflates to 12 MB, and stops at the 2 KB.
    ZipArchiveBuilder liar;
    liar.deflate("word/document.xml", QByteArray(12'000'000, ' '), 2048);
    // A DEFLATE stream that is not one.
    ZipArchiveBuilder garbled;
    garbled.members.append({"word/document.xml", QByteArray(64, '\xFF'), 8, 500});
    // A member packed with a method nobody reads.
    ZipArchiveBuilder packed;
    packed.withMethod("word/document.xml", documentXml, 14);
    // Word 97–2003: an OLE compound file, only renamed.
    QByteArray oldWord = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(1536, '\0');

    const struct
    {
        const char *name;
        QString file;
        QByteArray bytes;
    } cases[] = {
        {"zip bomb", u"Bomb.docx"_s, bomb.build()},
        {"member lying about its size", u"Liar.docx"_s, liar.build()},
        {"cut off halfway", u"Quarterly plan (1).docx"_s, whole.left(whole.size() / 2)},
        {"cut off in its end record", u"Cut.docx"_s, whole.left(whole.size() - 4)},
        {"empty file", u"Empty.docx"_s, QByteArray()},
        {"old .doc renamed", u"Minutes.docx"_s, oldWord},
        {"garbled stream", u"Garbled.docx"_s, garbled.build()},
        {"unknown packing", u"Packed.docx"_s, packed.build()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(addDocument(written(c.file, c.bytes)));
        const QString shown = composer.errorMessage().value_or(u"<none>"_s);
        EXPECT_EQ(shown, u"Couldn't read "_s + c.file + u'.');
        EXPECT_FALSE(shown.contains(u"Error"_s)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(u"unexpected"_s)) << shown.toStdString();
        EXPECT_TRUE(composer.attachments().isEmpty());
        EXPECT_TRUE(log.contains(u"A Word document could not be read: "_s)) << "what went wrong is in the log";
    }

    // The sound document reads, and the box goes on as before.
    EXPECT_TRUE(addDocument(written(u"Quarterly plan.docx"_s, whole)));
    ASSERT_EQ(composer.attachments().size(), 1);
    EXPECT_EQ(composer.attachments().first().documentText, u"Quarterly plan"_s);
    EXPECT_EQ(composer.errorMessage(), std::nullopt);
}

TEST_F(BrokenWordFileTest, AFileThatCannotBeOpenedIsCouldntReadItsNameToo)
{
    // An RTF file that disappeared between the choice and the read: the file system's own error.
    LogCapture log;
    EXPECT_FALSE(addDocument(QUrl::fromLocalFile(pathTo(u"Gone.rtf"_s))));
    EXPECT_EQ(composer.errorMessage(), u"Couldn't read Gone.rtf."_s);
    EXPECT_TRUE(log.contains(u"A document could not be read: "_s));
}

} // namespace
} // namespace quorvel::test
