/*
 * Checks the textual actions that stand for global shortcuts: names convert both ways, a
 * dispatched message runs the same handler as the key, and the command line quotes its program
 * path where a shell needs it.
 */
#include "EventWait.h"

#include "preferences/InMemoryPreferences.h"
#include "shortcuts/InMemoryShortcutRegistry.h"
#include "shortcuts/ShortcutActions.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(ShortcutActionsTest, EveryShortcutHasOneActionAndItsMessageRunsWhatItsKeyRuns)
{
    InMemoryPreferences preferences;
    InMemoryShortcutRegistry registry(preferences);
    QList<GlobalShortcutName> ran;
    for (GlobalShortcutName name : GlobalShortcutNames::all())
        registry.onKeyDown(name, [&ran, name] { ran << name; });

    // Each handler appends its own name and takeFirst empties the list again, so the next wait can
    // end only through its own dispatch.
    for (GlobalShortcutName name : GlobalShortcutNames::all()) {
        const QString action = ShortcutActions::nameOf(name);
        ASSERT_FALSE(action.isEmpty()) << GlobalShortcutNames::toString(name).toStdString();
        EXPECT_EQ(ShortcutActions::parse(action), name);
        EXPECT_TRUE(ShortcutActions::dispatch(QString::fromUtf8(ShortcutActions::message(name)), registry));
        ASSERT_TRUE(waitUntil([&] { return !ran.isEmpty(); }));
        EXPECT_EQ(ran.takeFirst(), name);
    }
    // The round trip above would hold for any consistent spelling; these two pin the literal
    // words.
    EXPECT_EQ(ShortcutActions::parse(u"dictate"_s), GlobalShortcutName::startDictation);
    EXPECT_EQ(ShortcutActions::parse(u"quick-note"_s), GlobalShortcutName::startRecording);

    // A link or an unknown action runs nothing; the latter is still ours, not a link.
    EXPECT_FALSE(ShortcutActions::dispatch(u"quorvel://open/note/x"_s, registry));
    EXPECT_TRUE(ShortcutActions::dispatch(u"action explode"_s, registry));
    // Pending events run first, so a handler queued by mistake would show up in the list.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty());
}

TEST(ShortcutActionsTest, TheCommandQuotesOnlyAPathThatNeedsIt)
{
    EXPECT_EQ(ShortcutActions::command(u"/usr/bin/tuvo-cortivane"_s, GlobalShortcutName::startDictation),
              u"/usr/bin/tuvo-cortivane --action dictate"_s);
    // Inside single quotes a quote is written as close, escaped quote, reopen: it's becomes
    // it'\''s.
    EXPECT_EQ(ShortcutActions::command(u"/home/a b/it's/tuvo"_s, GlobalShortcutName::callTuvo),
              u"'/home/a b/it'\\''s/tuvo' --action call"_s);
}

} // namespace
} // namespace quorvel::test
