/*
 * Checks how a chat export is recognised in three ways: from the text of a transcript, from the
 * name of an attached file, and from the members of a zip archive. The text and name checks are
 * tables of inputs with the expected answer. The archive checks write real zip files to a
 * temporary folder and open them through the reader.
 */
#include "ChatDetector.h"
#include "ZipReader.h"

#include "TempFolderTest.h"
#include "ZipArchiveBuilder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test::chatdetection {
namespace {

QString lines(QStringList list)
{
    return list.join(u'\n');
}

TEST(ChatDetectorTest, TwoMessageHeadersMakeAChat)
{
    struct Case
    {
        const char *name;
        QString text;
        bool chat;
    };
    const QString filler = u"just some words"_s;
    // A header is a date and time in either order, a sender and a colon, and two are needed. The
    // formats may differ within one text. Direction marks and special no-break spaces must not
    // hide a header.
    const QList<Case> cases{
        {"bracketed date and time", lines({u"[12/03/2024, 09:15:02] Ana: hi"_s, u"[12/03/2024, 09:16:10] Bo: hello"_s}), true},
        {"only one header", lines({u"[12/03/2024, 09:15:02] Ana: hi"_s, filler, filler}), false},
        {"a system line has no colon after the sender",
         lines({u"[12/03/2024, 09:15:02] Ana: hi"_s, u"[12/03/2024, 09:15:30] Messages are end-to-end encrypted"_s}), false},
        {"date first with a hyphen, 12-hour with dots",
         lines({u"3.12.24, 9:15 p.m. - Ana: hi"_s, u"3-12-2024 21:16 - Bo: hey"_s}), true},
        {"date first with an en dash", lines({u"12/3/24, 21:15 – Ana: hi"_s, u"12/3/24, 21:16 – Bo: ok"_s}), true},
        {"time first in brackets", lines({u"[9:15, 12.03.2024] Ana: hi"_s, u"[9:16:01 PM, 12.03.2024] Bo: yo"_s}), true},
        {"narrow no-break space before PM and a leading mark",
         lines({u"[12/3/24, 9:15\u202FPM] Ana: hi"_s, u"\u200E[12/3/24, 9:16\u00A0PM] Bo: hey"_s}), true},
        {"CR LF line ends", u"[12/03/2024, 09:15] Ana: hi\r\n[12/03/2024, 09:16] Bo: hey"_s, true},
        {"empty text", QString(), false},
        {"a link", u"https://example.com/a"_s, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChatDetector::looksLikeChat(c.text), c.chat) << c.name;
}

TEST(ChatDetectorTest, OnlyTheFirst400LinesCount)
{
    const QString header = u"[12/03/2024, 09:15] Ana: hi"_s;
    // Builds 402 lines with headers at two positions, counted from 1. With 400 and 401 only the
    // first lies inside the limit, and one header is not enough.
    auto withHeadersAt = [&](int first, int second) {
        QStringList text;
        for (int line = 1; line <= 402; ++line)
            text << (line == first || line == second ? header : u"more"_s);
        return lines(text);
    };
    EXPECT_TRUE(ChatDetector::looksLikeChat(withHeadersAt(399, 400)));
    EXPECT_FALSE(ChatDetector::looksLikeChat(withHeadersAt(400, 401)));
}


TEST(ChatDetectorTest, MediaAttachmentsByExtensionThenByName)
{
    // A known extension decides first, in any case: "anything.HEIC" is media, while "PHOTO-1.webp"
    // is not, despite its name. With an unknown extension or none, the start of the name decides,
    // so "img-0001.xyz" counts, but "STICKER-PHOTO-1" and "Chat/IMG-1" do not, as the prefix comes
    // later.
    const struct
    {
        const char *name;
        bool attachment;
    } cases[] = {
        {"00000012-PHOTO-2024-03-12.jpg", true}, {"voice.opus", true},     {"anything.HEIC", true},
        {"PHOTO-1.webp", false},                 {"PHOTO-2.gif", false},   {"PHOTO-3.mp4", false},
        {"notes.pdf", false},                    {"PHOTO-2024-03-12", true}, {"PTT-20240312-WA0001", true},
        {"STICKER-PHOTO-1", false},              {"VID-20240312", false},  {"img-0001.xyz", true},
        {"AUD-0001", true},                      {"something-else.bin", false}, {"Chat/IMG-1", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChatDetector::isMediaAttachment(QString::fromUtf8(c.name)), c.attachment) << c.name;
    // Pins the size of the list, so adding or removing an extension has to be matched here.
    EXPECT_EQ(ChatDetector::otherExtensions().size(), 28);
    EXPECT_EQ(ChatDetector::chatFileName, u"_chat.txt"_s);
}

class ChatArchiveTest : public TempFolderTest
{
protected:
    // The reader is opened on a path, so the archive has to be on disk first. The counter gives
    // each archive of a test its own file name.
    bool isChat(const ZipArchiveBuilder &builder)
    {
        const QString path = pathTo(u"export-%1.zip"_s.arg(++m_count));
        EXPECT_TRUE(ZipArchiveBuilder::write(path, builder.build()));
        return ChatDetector::isChatArchive(ZipReader(path));
    }

private:
    int m_count = 0;
};

TEST_F(ChatArchiveTest, AChatExportHoldsATranscriptInAnyFolderAndCase)
{
    EXPECT_TRUE(isChat(ZipArchiveBuilder().stored("_chat.txt", "[1/2/24, 09:00] A: hi").stored("IMG-1.jpg", "x")));
    EXPECT_TRUE(isChat(ZipArchiveBuilder().stored("Chat/_CHAT.TXT", "hi")));
    // The member's file name has to be the transcript's as a whole; merely starting with it is not
    // enough.
    EXPECT_FALSE(isChat(ZipArchiveBuilder().stored("_chat.txt.zip", "hi")));
    EXPECT_FALSE(isChat(ZipArchiveBuilder().stored("notes.txt", "hi")));
}

} // namespace
} // namespace quorvel::test::chatdetection
