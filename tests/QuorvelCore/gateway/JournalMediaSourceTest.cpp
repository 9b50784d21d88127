/*
 * Checks how a stored media reference is sorted into one of three outcomes: a path in the app's
 * own recordings bucket, an outside address kept as it is, or a refusal thrown as UrlError. The
 * parser is given the reference and the project's address, and it is the match between the two
 * that decides whether a full URL counts as the bucket's. A helper turns a refusal into an empty
 * optional, so the accepting and refusing tests share one form. The last test repeats the sorting
 * with a project served over plain http.
 */
#include "gateway/JournalMediaSource.h"
#include "support/UrlError.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// The https project that most tests measure references against; its scheme, host and implied port
// 443 all matter to the cases below.
const QUrl project(u"https://abc.backend.example"_s);

// Gives an empty optional for a refusal and checks on the way that its kind is badUrl. An
// exception of another type is not caught, so it fails the test instead of passing as a refusal.
std::optional<JournalMediaSource> classify(const QString &reference)
{
    try {
        return JournalMediaSource::parse(reference, project);
    } catch (const UrlError &error) {
        EXPECT_EQ(error.kind(), UrlErrorKind::badUrl);
        return std::nullopt;
    }
}

TEST(JournalMediaSource, StoragePathsAndBucketAddresses)
{
    struct Case { QString reference; QString path; };
    // A bare path comes back as written. A bucket URL is cut down to what follows the bucket name,
    // percent-decoded and without query or fragment: "u1/a%20b.m4a?token=xyz" becomes "u1/a
    // b.m4a". An upper-case host and an explicit port 443 still count as the project's own.
    const QList<Case> cases = {
        {u"USER-1/ENTRY-1.m4a"_s, u"USER-1/ENTRY-1.m4a"_s},
        {u"user/images/e-r.jpg"_s, u"user/images/e-r.jpg"_s},
        {u"https://abc.backend.example/storage/v1/object/sign/journal-recordings/u1/a%20b.m4a?token=xyz"_s, u"u1/a b.m4a"_s},
        {u"https://ABC.Backend.Example:443/storage/v1/object/public/journal-recordings/u1/f.m4a"_s, u"u1/f.m4a"_s},
        {u"https://abc.backend.example/storage/v1/object/authenticated/journal-recordings/u1/f.m4a#t=3"_s, u"u1/f.m4a"_s},
    };
    for (const Case &c : cases) {
        const auto source = classify(c.reference);
        ASSERT_TRUE(source) << c.reference.toStdString();
        EXPECT_EQ(*source, JournalMediaSource::storage(c.path)) << c.reference.toStdString();
    }
}

TEST(JournalMediaSource, OutsideAddressesStayUnchanged)
{
    // The second address has the project's host and a bucket path but port 8443, so it is a
    // different origin and stays remote.
    const QList<QString> remotes = {
        u"https://cdn.example.org/rec/1.mp4?sig=a#x"_s,
        u"https://abc.backend.example:8443/storage/v1/object/public/journal-recordings/u1/f.m4a"_s,
    };
    for (const QString &reference : remotes) {
        const auto source = classify(reference);
        ASSERT_TRUE(source) << reference.toStdString();
        EXPECT_EQ(source->kind(), JournalMediaSource::Kind::remote);
        // Comparing the fully encoded text shows that query and fragment survive, which a signed
        // outside link such as "?sig=a#x" depends on.
        EXPECT_EQ(source->url().toString(QUrl::FullyEncoded), reference);
    }
}

TEST(JournalMediaSource, RefusesEverythingElse)
{
    // Covers bare paths with empty, "." or ".." segments, backslashes, queries, fragments or
    // invisible characters; then URLs with plain http, another scheme or user info; then project
    // URLs outside the bucket. Escapes are judged after decoding: "u1%2Ff.m4a" hides a slash,
    // "%2E%2E" is a parent step, and "%FF" is not valid UTF-8.
    const QList<QString> refused = {
        u""_s,
        u"/u1/f.m4a"_s,
        u"u1//f.m4a"_s,
        u"u1/f.m4a/"_s,
        u"u1/../other/f.m4a"_s,
        u"u1/./f.m4a"_s,
        u"u1\\f.m4a"_s,
        u"u1/f.m4a?x=1"_s,
        u"u1/f.m4a#frag"_s,
        u"//host/u1/f.m4a"_s,
        u"u1/f\t.m4a"_s,
        u"u1/f\n.m4a"_s,
        u"u1/f\u200B.m4a"_s,
        u"http://cdn.example.org/rec.mp4"_s,
        u"http://abc.backend.example/storage/v1/object/public/journal-recordings/u1/f.m4a"_s,
        u"ftp://cdn.example.org/rec.mp4"_s,
        u"https://user:pw@cdn.example.org/rec.mp4"_s,
        u"https://user@cdn.example.org/rec.mp4"_s,
        u"https://abc.backend.example/storage/v1/object/public/avatars/u1/f.png"_s,
        u"https://abc.backend.example/rest/v1/journal_entries"_s,
        u"https://abc.backend.example/storage/v1/object/public/journal-recordings/u1%2Ff.m4a"_s,
        u"https://abc.backend.example/storage/v1/object/public/journal-recordings/u1%5Cf.m4a"_s,
        u"https://abc.backend.example/storage/v1/object/public/journal-recordings/u1/%2E%2E/f.m4a"_s,
        u"https://abc.backend.example/storage/v1/object/public/journal-recordings/u1//f.m4a"_s,
        u"https://abc.backend.example/storage/v1/object/public/journal-recordings/"_s,
        u"https://abc.backend.example/storage/v1/object/public/journal-recordings/u1/%FF.m4a"_s,
    };
    for (const QString &reference : refused)
        EXPECT_FALSE(classify(reference)) << reference.toStdString();
}

TEST(JournalMediaSource, ABackendOnPlainHttpKeepsItsOwnAddresses)
{
    // The port is part of the match here: the same host on 9999 is refused below, and so is
    // "localhost" in place of 127.0.0.1.
    const QUrl plainProject(u"http://127.0.0.1:54321"_s);
    const auto classifyUnder = [&](const QString &reference) -> std::optional<JournalMediaSource> {
        try {
            return JournalMediaSource::parse(reference, plainProject);
        } catch (const UrlError &) {
            return std::nullopt;
        }
    };
    const auto own = classifyUnder(u"http://127.0.0.1:54321/storage/v1/object/sign/journal-recordings/u1/p.png?token=t"_s);
    ASSERT_TRUE(own);
    EXPECT_EQ(*own, JournalMediaSource::storage(u"u1/p.png"_s));
    // An outside https address is still accepted as remote although the project itself uses http.
    const auto outside = classifyUnder(u"https://cdn.example.org/p.png"_s);
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->kind(), JournalMediaSource::Kind::remote);
    // Plain http stays the backend's own privilege, and only for its storage.
    for (const QString &refused : {u"http://127.0.0.1:9999/storage/v1/object/public/journal-recordings/u1/p.png"_s,
                                   u"http://localhost:54321/storage/v1/object/public/journal-recordings/u1/p.png"_s,
                                   u"http://cdn.example.org/p.png"_s, u"http://127.0.0.1:54321/rest/v1/journal_entries"_s})
        EXPECT_FALSE(classifyUnder(refused)) << refused.toStdString();
}

} // namespace
} // namespace quorvel
