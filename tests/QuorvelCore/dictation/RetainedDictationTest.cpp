/*
 * Checks three sets of rules by plain calls, with no fixture, clock or event loop: which failed
 * dictations are kept, what happens to a kept one when the account changes, and how dictation
 * errors read and compare. The first rule picks what to keep from the error, and the later ones
 * depend on whether the dictation waits for its owner to sign in.
 */
#include "dictation/DictationError.h"
#include "dictation/RetainedDictation.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace quorvel {
namespace {

using RetainedDictation::AccountChange;
using RetainedDictation::Keep;

TEST(RetainedDictationRules, whichFailuresAreKept)
{
    EXPECT_EQ(RetainedDictation::keep(DictationError::server(u"Transcription failed"_s)), Keep::forRetry);
    EXPECT_EQ(RetainedDictation::keep(DictationError::network()), Keep::forRetry);
    EXPECT_EQ(RetainedDictation::keep(DictationError::fileTooLarge()), Keep::forRetry);
    EXPECT_EQ(RetainedDictation::keep(DictationError::notAuthenticated()), Keep::untilSignedIn);
    // An error of the kind "other" leaves nothing worth sending again, so the dictation is
    // dropped.
    EXPECT_EQ(RetainedDictation::keep(DictationError::other(u"The recording is empty."_s)), Keep::nothing);
}

TEST(RetainedDictationRules, aKeptDictationNeverCrossesAccounts)
{
    const QUuid owner = QUuid::fromString(u"6a1d3f20-8c4b-4e57-9a10-2b3c4d5e6f70");
    const QUuid someoneElse = QUuid::fromString(u"6a1d3f20-8c4b-4e57-9a10-000000000001");
    // Both values give the same answer: without a known owner, or with a different one, waiting
    // for a sign-in does not save the dictation.
    for (const bool awaits : {false, true}) {
        EXPECT_EQ(RetainedDictation::accountChange(std::nullopt, owner, awaits), AccountChange::discard);
        EXPECT_EQ(RetainedDictation::accountChange(owner, someoneElse, awaits), AccountChange::discard);
    }
    EXPECT_EQ(RetainedDictation::accountChange(owner, owner, false), AccountChange::keep);
    // The owner is back, so a dictation that was waiting can now be offered again.
    EXPECT_EQ(RetainedDictation::accountChange(owner, owner, true), AccountChange::offerRetry);
    // Signing out keeps only what waits for its owner's sign-in.
    EXPECT_EQ(RetainedDictation::accountChange(owner, std::nullopt, true), AccountChange::keep);
    EXPECT_EQ(RetainedDictation::accountChange(owner, std::nullopt, false), AccountChange::discard);
    // The argument says whether a sign-in is awaited; a retry before it is not offered.
    EXPECT_TRUE(RetainedDictation::offersRetry(false));
    EXPECT_FALSE(RetainedDictation::offersRetry(true));
}

TEST(DictationErrorCases, sentencesAndEquality)
{
    EXPECT_STREQ(DictationError::notAuthenticated().what(), "Sign in to Quorvel to dictate.");
    EXPECT_EQ(DictationError::fileTooLarge().sentence(), u"That dictation is too long to transcribe."_s);
    EXPECT_EQ(DictationError::network().sentence(), u"Couldn't reach the transcription service."_s);
    EXPECT_EQ(DictationError::server(u"Quota exceeded"_s).sentence(), u"Quota exceeded"_s);
    EXPECT_EQ(DictationError::server(u"a"_s), DictationError::server(u"a"_s));
    EXPECT_FALSE(DictationError::server(u"a"_s) == DictationError::server(u"b"_s));
    // Equal text is not enough, since the kind is compared as well.
    EXPECT_FALSE(DictationError::server(u""_s) == DictationError::other(u""_s));
    EXPECT_EQ(DictationError::network().kind(), DictationErrorKind::network);
}

} // namespace
} // namespace quorvel
