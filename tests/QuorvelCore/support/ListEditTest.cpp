/*
 * Checks that a user's change to a list, kept as what was added and removed, can be applied to a
 * list that has changed elsewhere since. The last test does the same for vocabulary replacements,
 * where the term decides what gives way.
 */
#include "people/VocabularyReplacement.h"
#include "support/ListEdit.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(ListEditTest, AnEditAppliedToANewerListKeepsWhatItDidNotRemove)
{
    struct Case
    {
        const char *name;
        QStringList before;
        QStringList after;
        QStringList storedNow;
        QStringList expected;
    };
    // In the first case the edit from {a} to {a, b} is "add b"; applied to {a, c} it keeps c and
    // puts b at the end. An element already there is not added twice.
    const QList<Case> cases{
        {"one added while another device added one", {u"a"_s}, {u"a"_s, u"b"_s}, {u"a"_s, u"c"_s}, {u"a"_s, u"c"_s, u"b"_s}},
        {"one removed while another device added one", {u"a"_s, u"b"_s}, {u"b"_s}, {u"a"_s, u"b"_s, u"c"_s}, {u"b"_s, u"c"_s}},
        {"added here and elsewhere", {}, {u"a"_s}, {u"a"_s}, {u"a"_s}},
        {"removed here and elsewhere", {u"a"_s}, {}, {}, {}},
        {"every copy of a removed element goes", {u"a"_s, u"a"_s}, {}, {u"a"_s, u"b"_s, u"a"_s}, {u"b"_s}},
        {"nothing changed", {u"a"_s}, {u"a"_s}, {u"c"_s}, {u"c"_s}},
    };
    for (const Case &c : cases) {
        const ListEdit<QString> edit = ListEdit<QString>::between(c.before, c.after);
        EXPECT_EQ(edit.appliedTo(c.storedNow), c.expected) << c.name;
        EXPECT_EQ(edit.isEmpty(), c.before == c.after) << c.name;
    }
}

TEST(ListEditTest, TheLatestChoiceOfAnElementWins)
{
    ListEdit<QString> toggles;
    toggles.set(u"it"_s, true);
    toggles.set(u"fr"_s, false);
    // Switching "it" off takes it out of the added list and puts it at the end of the removed one.
    toggles.set(u"it"_s, false);
    EXPECT_EQ(toggles.added, QStringList());
    EXPECT_EQ(toggles.removed, (QStringList{u"fr"_s, u"it"_s}));
    EXPECT_EQ(toggles.appliedTo({u"it"_s, u"de"_s, u"fr"_s}), QStringList{u"de"_s});
}

TEST(ListEditTest, AReplacementAddedTakesItsTermsPlaceAndLeavesTheOthers)
{
    const VocabularyReplacement tavi{u"tah vee"_s, u"Tavi"_s};
    const VocabularyReplacement kube{u"kay eight"_s, u"k8s"_s};
    // Differs from tavi's term in case alone and still counts as the same term.
    const VocabularyReplacement newTavi{u"TAH VEE"_s, u"Tavi AI"_s};
    const ListEdit<VocabularyReplacement> edit{{newTavi}, {tavi}};
    EXPECT_EQ(VocabularyReplacement::edited({tavi, kube}, edit), (QList<VocabularyReplacement>{kube, newTavi}));
    // Another device gave the term another text meanwhile: the user's text for it still wins.
    const VocabularyReplacement theirs{u"tah vee"_s, u"Tavy"_s};
    // Their pair is not equal to the removed one, so it goes because its term matches the added
    // pair's.
    EXPECT_EQ(VocabularyReplacement::edited({theirs, kube}, edit), (QList<VocabularyReplacement>{kube, newTavi}));
    // Among pairs added together the first for a term wins, as sanitizing decides.
    const ListEdit<VocabularyReplacement> twice{{newTavi, {u"tah vee"_s, u"Other"_s}}, {}};
    EXPECT_EQ(VocabularyReplacement::edited({}, twice), QList<VocabularyReplacement>{newTavi});
}

} // namespace
} // namespace quorvel::test
