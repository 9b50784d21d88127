/*
 * Checks a shortcut registry kept in memory, from stored text to running handler. A registry built
 * over preferences fills in default combinations under "shortcuts/" plus the name, and a second
 * registry built over the same preferences plays the part of the next start. ShortcutText turns a
 * binding into two wordings, a compact one and a spoken-style one. A press only queues the
 * handlers of the matching name, so a test has to run the event loop before it counts their
 * effects.
 */
#include "GlobalShortcutName.h"
#include "HotKeyHandlers.h"
#include "InMemoryShortcutRegistry.h"
#include "ShortcutText.h"
#include "preferences/InMemoryPreferences.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// One row of expectations for a name, as it stands in a registry that nobody has changed yet.
struct ShortcutDefaultCase
{
    GlobalShortcutName name;
    // Serves as the name's text form, the end of its preference key and the suffix of the test's
    // name, so it has to be unique and keep to letters, digits and underscores.
    const char *nameText;
    const char16_t *stored;   // portable text, empty for none
    const char16_t *display;  // native text, Qt's Meta written Super
    // Words joined by " + " with Super last among the modifiers, so Meta+Shift+M reads "Shift +
    // Super + M" although the display text puts Super first.
    const char16_t *readable;
};

class ShortcutDefaultsTable : public ::testing::TestWithParam<ShortcutDefaultCase>
{
};

TEST_P(ShortcutDefaultsTable, DefaultsAreStoredAsPortableTextAndShownNatively)
{
    InMemoryPreferences preferences;
    // Construction alone has to store the defaults: nothing sets a shortcut between here and the
    // read of the preferences below.
    InMemoryShortcutRegistry registry(preferences);
    const ShortcutDefaultCase &c = GetParam();

    EXPECT_EQ(GlobalShortcutNames::toString(c.name), QString::fromLatin1(c.nameText));
    EXPECT_EQ(GlobalShortcutNames::parse(QString::fromLatin1(c.nameText)), c.name);
    const QString stored = QString::fromUtf16(c.stored);
    // A name without a default must have no entry at all. An empty string would mean something
    // else, a default that was cleared.
    EXPECT_EQ(preferences.stringValue(u"shortcuts/"_s + QString::fromLatin1(c.nameText)),
              stored.isEmpty() ? std::nullopt : std::optional(stored));
    EXPECT_EQ(ShortcutText::displayText(registry.shortcut(c.name)), QString::fromUtf16(c.display));
    EXPECT_EQ(ShortcutText::readableShortcutText(registry, c.name), QString::fromUtf16(c.readable));
}

// Names each run after its row, so a failure shows the shortcut's name instead of an index.
INSTANTIATE_TEST_SUITE_P(
    Names, ShortcutDefaultsTable,
    ::testing::Values(
        ShortcutDefaultCase{GlobalShortcutName::startRecording, "startRecording", u"", u"", u"no shortcut set"},
        ShortcutDefaultCase{GlobalShortcutName::startMeetingRecording, "startMeetingRecording", u"Meta+Shift+M", u"Super+Shift+M", u"Shift + Super + M"},
        ShortcutDefaultCase{GlobalShortcutName::toggleFocusTimer, "toggleFocusTimer", u"Meta+Shift+T", u"Super+Shift+T", u"Shift + Super + T"},
        ShortcutDefaultCase{GlobalShortcutName::startDictation, "startDictation", u"Meta+Shift+D", u"Super+Shift+D", u"Shift + Super + D"},
        ShortcutDefaultCase{GlobalShortcutName::readAloud, "readAloud", u"Meta+Shift+R", u"Super+Shift+R", u"Shift + Super + R"},
        ShortcutDefaultCase{GlobalShortcutName::polishSelection, "polishSelection", u"Meta+Shift+P", u"Super+Shift+P", u"Shift + Super + P"},
        ShortcutDefaultCase{GlobalShortcutName::saveCopiedLink, "saveCopiedLink", u"Meta+Shift+S", u"Super+Shift+S", u"Shift + Super + S"},
        ShortcutDefaultCase{GlobalShortcutName::callTuvo, "callTuvo", u"Meta+Shift+C", u"Super+Shift+C", u"Shift + Super + C"},
        ShortcutDefaultCase{GlobalShortcutName::cancelDictation, "cancelDictation", u"", u"", u"no shortcut set"}),
    [](const auto &info) { return std::string(info.param.nameText); });

// The desktop's name for the logo key in every text; the rest of Qt's own wording stays.
TEST(ShortcutTextTest, TheLogoKeyIsSuperInTheDisplayText)
{
    // The awkward rows are "Super++", where the plus sign is both separator and key, and the
    // two-step sequence, where the comma must survive the renaming of Meta.
    const QList<QPair<QKeySequence, QString>> cases = {
        {QKeySequence(Qt::MetaModifier | Qt::ShiftModifier | Qt::Key_M), u"Super+Shift+M"_s},
        {QKeySequence(Qt::MetaModifier | Qt::ControlModifier | Qt::AltModifier | Qt::Key_K), u"Super+Ctrl+Alt+K"_s},
        {QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_D), u"Ctrl+Shift+D"_s},
        {QKeySequence(Qt::MetaModifier | Qt::Key_Plus), u"Super++"_s},
        {QKeySequence(Qt::MetaModifier | Qt::Key_F5, Qt::ControlModifier | Qt::Key_M), u"Super+F5, Ctrl+M"_s},
        {QKeySequence(QKeyCombination(Qt::Key_F5)), u"F5"_s},
    };
    for (const auto &[sequence, text] : cases)
        EXPECT_EQ(ShortcutText::displayText(sequence), text) << sequence.toString().toStdString();
    // No binding gives empty text here, while the readable form says so in words.
    EXPECT_EQ(ShortcutText::displayText(std::nullopt), QString());
}

TEST(ShortcutTextTest, ModifierWordsComeInAFixedOrderBeforeTheKey)
{
    const auto readable = [](QKeyCombination combination) { return ShortcutText::readable(QKeySequence(combination)); };
    EXPECT_EQ(readable(Qt::AltModifier | Qt::Key_M), u"Alt + M"_s);
    EXPECT_EQ(readable(Qt::MetaModifier | Qt::ControlModifier | Qt::Key_K), u"Ctrl + Super + K"_s);
    // Holds all four modifiers at once and so fixes the whole order: Ctrl, Alt, Shift, Super, then
    // the key.
    EXPECT_EQ(readable(Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier | Qt::Key_F5),
              u"Ctrl + Alt + Shift + Super + F5"_s);
    EXPECT_EQ(readable(QKeyCombination(Qt::Key_Escape)), u"Esc"_s);
    EXPECT_EQ(ShortcutText::readable(std::nullopt), u"no shortcut set"_s);
}

TEST(GlobalShortcutRegistryTest, AClearedDefaultStaysClearedAcrossStartsAndANameWithoutOneLosesItsValue)
{
    // Outlives the registries in the blocks below, so what one of them stores is all the next one
    // has to go on.
    InMemoryPreferences preferences;
    {
        InMemoryShortcutRegistry registry(preferences);
        QSignalSpy changed(&registry, &GlobalShortcutRegistry::shortcutChanged);
        // readAloud has a default and startRecording has none, which is why clearing each leaves a
        // different trace in the preferences.
        registry.setShortcut(GlobalShortcutName::readAloud, std::nullopt);
        registry.setShortcut(GlobalShortcutName::startRecording, QKeySequence(u"Meta+Shift+N"_s));
        EXPECT_EQ(changed.size(), 2);
        // The list holds just these two, in call order, so filling in defaults during construction
        // does not count as a change.
        EXPECT_EQ(registry.bindingChanges(),
                  (QList{GlobalShortcutName::readAloud, GlobalShortcutName::startRecording}));
    }
    {
        // The new registry must take the stored empty string as a choice and not put Meta+Shift+R
        // back.
        InMemoryShortcutRegistry restarted(preferences);
        EXPECT_EQ(restarted.shortcut(GlobalShortcutName::readAloud), std::nullopt);
        EXPECT_EQ(restarted.shortcut(GlobalShortcutName::startRecording), QKeySequence(u"Meta+Shift+N"_s));
        restarted.setShortcut(GlobalShortcutName::startRecording, std::nullopt);
    }
    EXPECT_FALSE(preferences.contains(u"shortcuts/startRecording"_s));
    // The empty value has to stay: without an entry, the next start could not tell a cleared
    // default from one never stored.
    EXPECT_EQ(preferences.stringValue(u"shortcuts/readAloud"_s), u""_s);

    // Damaged stored text reads as none rather than as a surprise combination.
    preferences.setString(u"shortcuts/callTuvo"_s, u"Hyper+Nonsense+"_s);
    // Built after the damaged text is written, so it meets that text at start. The result is no
    // binding, not the default Meta+Shift+C.
    InMemoryShortcutRegistry damaged(preferences);
    EXPECT_EQ(damaged.shortcut(GlobalShortcutName::callTuvo), std::nullopt);
}

TEST(GlobalShortcutRegistryTest, APressRunsEveryHandlerOfItsNameOnALaterTurnEachTime)
{
    InMemoryPreferences preferences;
    InMemoryShortcutRegistry registry(preferences);
    int focusToggles = 0;
    int calls = 0;
    registry.onKeyDown(GlobalShortcutName::toggleFocusTimer, [&] { ++focusToggles; });
    registry.onKeyDown(GlobalShortcutName::callTuvo, [&] { ++calls; });

    // The result tells whether the combination belongs to a name, not whether a handler ran.
    EXPECT_TRUE(registry.press(QKeySequence(u"Meta+Shift+T"_s)));
    EXPECT_TRUE(registry.press(QKeySequence(u"Meta+Shift+T"_s)));
    EXPECT_EQ(focusToggles, 0); // not inside the key callback
    QCoreApplication::processEvents();
    EXPECT_EQ(focusToggles, 2); // two presses, two runs, nothing merged
    EXPECT_EQ(calls, 0);

    // Unbound combinations, and a name whose default was cleared, do nothing.
    EXPECT_FALSE(registry.press(QKeySequence(u"Ctrl+Shift+T"_s)));
    // The handler of callTuvo is still registered; without a combination no press can reach it.
    registry.setShortcut(GlobalShortcutName::callTuvo, std::nullopt);
    EXPECT_FALSE(registry.press(QKeySequence(u"Meta+Shift+C"_s)));
    // Removing handlers leaves the binding alone, so the next press is still recognised but the
    // count stays at 2.
    registry.removeHandlers(GlobalShortcutName::toggleFocusTimer);
    EXPECT_TRUE(registry.press(QKeySequence(u"Meta+Shift+T"_s)));
    // Without this turn the counts below would hold even if a run had been queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(focusToggles, 2);
    EXPECT_EQ(calls, 0);
}

// Start-up gives a handler only to names this build can answer; the others keep their stored keys but hold no
// grab (the X11 registry grabs only names with handlers).
TEST(HotKeyHandlersTest, OnlyTheNamesWithSomethingToDoGetAHandler)
{
    InMemoryPreferences preferences;
    InMemoryShortcutRegistry registry(preferences);
    HotKeyHandlers::install(registry);
    for (GlobalShortcutName name : GlobalShortcutNames::all()) {
        // A name that gains or loses its handler in install must be changed here too.
        const bool answered = name == GlobalShortcutName::startRecording || name == GlobalShortcutName::startMeetingRecording
                              || name == GlobalShortcutName::toggleFocusTimer || name == GlobalShortcutName::startDictation
                              || name == GlobalShortcutName::cancelDictation || name == GlobalShortcutName::polishSelection
                              || name == GlobalShortcutName::saveCopiedLink || name == GlobalShortcutName::readAloud
                              || name == GlobalShortcutName::callTuvo;
        // The count is exact, so a name given two handlers fails as well as one given none.
        EXPECT_EQ(registry.handlerCount(name), answered ? 1 : 0) << GlobalShortcutNames::toString(name).toStdString();
    }
    EXPECT_EQ(registry.shortcut(GlobalShortcutName::startDictation), QKeySequence(u"Meta+Shift+D"_s));
    // The call key waits for the call coordinator to see someone signed in.
    EXPECT_FALSE(registry.isEnabled(GlobalShortcutName::callTuvo));
}

// A disabled name keeps its combination and handler but a press runs nothing until it is enabled again.
TEST(GlobalShortcutRegistryTest, ADisabledNameRunsNothingUntilEnabled)
{
    InMemoryPreferences preferences;
    InMemoryShortcutRegistry registry(preferences);
    int calls = 0;
    registry.onKeyDown(GlobalShortcutName::callTuvo, [&] { ++calls; });
    const QKeySequence keys(u"Meta+Shift+C"_s);
    // Taken as a baseline so that only the two setEnabled calls are measured at the end.
    const qsizetype changesBefore = registry.bindingChanges().count(GlobalShortcutName::callTuvo);

    registry.setEnabled(GlobalShortcutName::callTuvo, false);
    // A disabled name still claims its combination, so the press reports true although nothing
    // runs.
    EXPECT_TRUE(registry.press(keys));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(registry.shortcut(GlobalShortcutName::callTuvo), keys);

    registry.setEnabled(GlobalShortcutName::callTuvo, true);
    registry.press(keys);
    QCoreApplication::processEvents();
    // One and not two: the press made while disabled is dropped, not kept for later.
    EXPECT_EQ(calls, 1);
    // The listener hears of both changes (the X11 registry ungrabs and grabs again there).
    EXPECT_EQ(registry.bindingChanges().count(GlobalShortcutName::callTuvo) - changesBefore, 2);
}

} // namespace
} // namespace quorvel
