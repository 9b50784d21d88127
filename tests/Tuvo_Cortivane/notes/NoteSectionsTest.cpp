// The note page's read-only sections: their texts, the signed pictures and the links they open.
#include "NoteSectionRows.h"
#include "SafeLinkOpener.h"
#include "SignedImageState.h"

#include "Gate.h"

#include "notes/JournalEntry.h"
#include "support/CancellationError.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

TEST(NoteSections, shortAddressesAndHeadings)
{
    const struct
    {
        const char *url;
        const char *shown;
    } addresses[] = {{"https://www.example.com/path/", "example.com/path"},
                     {"http://www.example.com/", "example.com"},
                     {"https://docs.example.org/a?q=1", "docs.example.org/a?q=1"},
                     {"https://example.com//", "example.com/"},
                     {"ftp://www.example.com/", "ftp://www.example.com"}};
    for (const auto &a : addresses)
        EXPECT_EQ(shortDisplayURL(QUrl(QString::fromLatin1(a.url))), QString::fromLatin1(a.shown)) << a.url;

    // A count of one gives a singular heading without a number. The meeting links heading has no
    // number in the plural either.
    EXPECT_EQ(imagesHeading(1), u"Image"_s);
    EXPECT_EQ(imagesHeading(3), u"3 images"_s);
    EXPECT_EQ(documentsHeading(1), u"Document"_s);
    EXPECT_EQ(documentsHeading(3), u"3 documents"_s);
    EXPECT_EQ(meetingLinksHeading(1), u"Link from the meeting"_s);
    EXPECT_EQ(meetingLinksHeading(2), u"Links from the meeting"_s);
}

TEST(NoteSections, documentRowsNameSizeAndTextState)
{
    JournalEntry entry;
    EXPECT_TRUE(NoteSectionRows::documentsOf(entry).isEmpty()) << "no documents, no section";
    EntryDocumentAttachment named{u"u/1/report.pdf"_s};
    named.name = u"Quarterly report.pdf"_s;
    named.byteSize = 1'500'000;
    named.charCount = 420;
    // This attachment has neither name nor size, so its title must come from the last segment of
    // the path and its size text must be empty. Zero extracted characters counts as having no
    // text, unlike the 420 above.
    EntryDocumentAttachment bare{u"u/1/scan-004.png"_s};
    bare.charCount = 0;
    entry.documentAttachments = {named, bare};
    const QVariantMap section = NoteSectionRows::documentsOf(entry);
    EXPECT_EQ(section.value(u"heading"_s).toString(), u"2 documents"_s);
    const QVariantList rows = section.value(u"rows"_s).toList();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value(u"title"_s).toString(), u"Quarterly report.pdf"_s);
    // The expected text comes from the same default locale, so the check holds whatever decimal
    // sign or unit spelling the machine uses. In English, 1'500'000 bytes read as 1.5 MB.
    EXPECT_EQ(rows[0].toMap().value(u"size"_s).toString(), QLocale().formattedDataSize(1'500'000, 1, QLocale::DataSizeSIFormat));
    EXPECT_TRUE(rows[0].toMap().value(u"hasText"_s).toBool());
    EXPECT_EQ(rows[1].toMap().value(u"title"_s).toString(), u"scan-004.png"_s);
    EXPECT_EQ(rows[1].toMap().value(u"size"_s).toString(), QString());
    EXPECT_FALSE(rows[1].toMap().value(u"hasText"_s).toBool());
}

TEST(NoteSections, meetingLinksCountUnreadableOnesAndOpenOnlyWebAddresses)
{
    JournalEntry entry;
    // One ordinary address, one that cannot be parsed because its bracket never closes, and one
    // that parses but is no web address. The second loses its row. The third keeps it, since
    // showing a link and opening it are decided separately.
    entry.linkAttachments = {{u"https://www.example.com/agenda/"_s, std::nullopt, std::nullopt},
                             {u"http://[bad"_s, std::nullopt, std::nullopt},
                             {u"file:///etc/passwd"_s, u"Notes"_s, std::nullopt}};
    const QVariantMap section = NoteSectionRows::meetingLinksOf(entry);
    EXPECT_EQ(section.value(u"heading"_s).toString(), u"Links from the meeting"_s);
    const QVariantList rows = section.value(u"rows"_s).toList();
    ASSERT_EQ(rows.size(), 2) << "the unreadable address shows no row";
    EXPECT_EQ(rows[0].toMap().value(u"title"_s).toString(), u"www.example.com"_s);
    EXPECT_EQ(rows[0].toMap().value(u"address"_s).toString(), u"example.com/agenda"_s);
    EXPECT_EQ(rows[1].toMap().value(u"url"_s).toString(), u"file:///etc/passwd"_s) << "the row still shows";

    QList<QUrl> opened;
    // The opener is given a function that records the address instead of launching anything, so an
    // empty list proves that a refused address never got as far as the launch.
    SafeLinkOpener opener([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    EXPECT_FALSE(openWebLinkText(u"file:///etc/passwd"_s, opener));
    EXPECT_FALSE(openWebLinkText(u"javascript:alert(1)"_s, opener));
    EXPECT_FALSE(openWebLinkText(u"quorvel://open"_s, opener));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(openWebLinkText(u"https://www.example.com/agenda/"_s, opener));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://www.example.com/agenda/"_s)});
}

TEST(NoteSections, captureNoteAndTranscripts)
{
    JournalEntry entry;
    // The note is trimmed at both ends before it is shown, and one made of white space alone
    // counts as no note.
    entry.captureNote = u"  \n remember the tent \n"_s;
    EXPECT_EQ(captureNoteText(entry), u"remember the tent"_s);
    // An entry that someone else shared hides the note even though its text is still set.
    entry.isSharedWithMe = true;
    EXPECT_EQ(captureNoteText(entry), QString());
    entry.isSharedWithMe = false;
    entry.captureNote = u" \n\t"_s;
    EXPECT_EQ(captureNoteText(entry), QString());

    // The first item is the typed text and is skipped by position. The others are trimmed and
    // blank ones dropped, so four items give two transcripts, and a lone first item gives none.
    entry.allRawContent = {u"typed"_s, u"  first take \n"_s, u"   "_s, u"second"_s};
    EXPECT_EQ(voiceTranscripts(entry), (QStringList{u"first take"_s, u"second"_s}));
    entry.allRawContent = {u"typed"_s};
    EXPECT_TRUE(voiceTranscripts(entry).isEmpty());
}

// Signing answers only when the test opens its gate, as the given account or failing.
struct ScriptedSigning
{
    std::optional<QUuid> user = QUuid::createUuid();
    // One gate is added per signing request, in the order of the requests, so gates[n] belongs to
    // request n and tests can answer them in any order.
    QList<test::Gate> gates;
    bool cancelOnAccountChange = false;
    bool refuse = false;

    SignedImageState::Collaborators collaborators()
    {
        // Both functions hold a pointer to this script, so it has to outlive the image state. The
        // tests declare it first for that reason.
        return {[this](QString path) { return sign(this, path); }, [this] { return user; }};
    }
    // The path is taken by value because the coroutine suspends at the gate, and a reference could
    // dangle by the time it resumes.
    static QCoro::Task<QUrl> sign(ScriptedSigning *script, QString path)
    {
        test::Gate gate;
        script->gates.append(gate);
        // The account is noted before the wait, so a switch made while the gate is closed can be
        // told apart afterwards. The two flags are read after the wait and may still be changed
        // until the release.
        const std::optional<QUuid> asked = script->user;
        co_await gate;
        if (script->cancelOnAccountChange && script->user != asked)
            throw CancellationError();
        if (script->refuse)
            throw std::runtime_error("refused");
        co_return QUrl(u"https://media.example.com/signed/"_s + path);
    }
};

// Runs a fixed number of event loop turns so that coroutines resumed by a released gate can
// finish. It waits for no condition, so it also suits checks that nothing happened.
void settle()
{
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
}

TEST(SignedImage, anAddressForAnotherAccountOrAnOlderPathIsDropped)
{
    ScriptedSigning script;
    SignedImageState image(script.collaborators());
    image.setPath(u"u/1/a.jpg"_s);
    ASSERT_EQ(script.gates.size(), 1);
    script.gates[0].release();
    settle();
    EXPECT_EQ(image.url(), QUrl(u"https://media.example.com/signed/u/1/a.jpg"_s));

    // The account switches while the next address is being signed.
    image.load();
    EXPECT_TRUE(image.url().isEmpty()) << "each load starts without an address";
    // The script still returns a proper address here, because cancelOnAccountChange is off. The
    // image itself has to discard it.
    script.user = QUuid::createUuid();
    image.accountChanged();
    script.gates[1].release();
    settle();
    EXPECT_TRUE(image.url().isEmpty());

    // The gateway itself refuses with a cancellation: nothing shown, nothing thrown.
    script.cancelOnAccountChange = true;
    image.load();
    // This time accountChanged() is not called. The signing sees that the account differs from the
    // one that asked and throws a cancellation.
    script.user = QUuid::createUuid();
    script.gates[2].release();
    settle();
    EXPECT_TRUE(image.url().isEmpty());

    // A newer path wins over a slower older one.
    image.setPath(u"u/1/b.jpg"_s);
    // These two paths are requests 3 and 4. Request 4 is answered first, so the late answer for
    // b.jpg arrives when c.jpg is already shown and must not replace it.
    image.setPath(u"u/1/c.jpg"_s);
    script.gates[4].release();
    settle();
    script.gates[3].release();
    settle();
    EXPECT_EQ(image.url(), QUrl(u"https://media.example.com/signed/u/1/c.jpg"_s));
}

// A picture whose address is refused (not stored, offline) says it failed: its view stops its spinner.
TEST(SignedImage, aRefusedAddressEndsTheSigningAsAFailureAndTheNextLoadStartsAgain)
{
    ScriptedSigning script;
    SignedImageState image(script.collaborators());
    script.refuse = true;
    image.setPath(u"u/1/a.jpg"_s);
    EXPECT_TRUE(image.signing());
    EXPECT_FALSE(image.failed());
    script.gates[0].release();
    settle();
    EXPECT_FALSE(image.signing()) << "nothing is on its way";
    EXPECT_TRUE(image.failed());
    EXPECT_TRUE(image.url().isEmpty());

    script.refuse = false;
    // load() signs the path already set, so a retry needs no second setPath().
    image.load();
    EXPECT_TRUE(image.signing());
    EXPECT_FALSE(image.failed()) << "a new load starts afresh";
    script.gates[1].release();
    settle();
    EXPECT_FALSE(image.signing());
    EXPECT_FALSE(image.failed());
    EXPECT_EQ(image.url(), QUrl(u"https://media.example.com/signed/u/1/a.jpg"_s));
}

TEST(SignedImage, lightboxStartsClampedAndWrapsBothWays)
{
    ImageLightboxState box;
    box.setPaths({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s});
    // The index counts from 0 and the counter from 1, so index 2 of seven pictures reads "3 of 7".
    // start() clamps, taking -4 to 0 and 99 to 6, whereas step() wraps round.
    box.start(2);
    EXPECT_EQ(box.counter(), u"3 of 7"_s);
    box.start(-4);
    EXPECT_EQ(box.index(), 0);
    box.step(-1);
    EXPECT_EQ(box.index(), 6) << "back from the first shows the last";
    box.step(+1);
    EXPECT_EQ(box.index(), 0);
    box.start(99);
    EXPECT_EQ(box.path(), u"g"_s);

    box.setPaths({u"only"_s});
    box.start(0);
    box.step(+1);
    EXPECT_EQ(box.index(), 0);
    EXPECT_EQ(box.counter(), QString()) << "one picture has no counter";
}

} // namespace
} // namespace quorvel
