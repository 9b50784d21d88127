#include "EventWait.h"
#include "ManualClock.h"
#include "PrivateSessionBus.h"
#include "WaylandPortalStandIn.h"

#include "accessibility/AccessibilityTrust.h"
#include "accessibility/SelectionOwner.h"
#include "accessibility/SelectionReader.h"
#include "dictation/DictationTriggerService.h"
#include "dictation/PortalDictationKeyWatch.h"
#include "desktoptext/PortalKeyboardTyper.h"
#include "desktoptext/TextInsertionService.h"
#include "preferences/InMemoryPreferences.h"
#include "secrets/InMemorySecretStore.h"
#include "shortcuts/PortalShortcutRegistry.h"

#include <QtGui/QClipboard>
#include <QtTest/QSignalSpy>
#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Phase = DictationCoordinator::Phase;

// Shortcuts and typing of a Wayland session against stand-in portals on a private bus (never the user's).
class WaylandPortalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shortcut list is a custom D-Bus type, and Qt can marshal one only after its
        // registration, so this comes before a message could carry it.
        registerPortalShortcutTypes();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with
        // connections that were never made.
        ASSERT_TRUE(bus.running()) << "no dbus-daemon could start";
        portalSide = bus.connect(u"wayland-portal-stand-in"_s);
        client = bus.connect(u"wayland-portal-client"_s);
        portal = std::make_unique<WaylandPortalStandIn>(*portalSide);
        // The unique name the bus gave this connection (of the form :1.7), which exists only once
        // the connection is up.
        portal->client = client->baseService();
        // Both adaptors are children of the portal object, which deletes them. The raw pointers
        // serve to set answers and read records, and are valid as long as portal is.
        shortcuts = new GlobalShortcutsAdaptor(portal.get());
        remote = new RemoteDesktopAdaptor(portal.get());
    }

    void offerPortal()
    {
        // The object is exported before the name is claimed: a client that sees the name appear
        // already finds the interfaces there. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        ASSERT_TRUE(portalSide->registerObject(u"/org/freedesktop/portal/desktop"_s, portal.get(),
                                               QDBusConnection::ExportAdaptors));
        ASSERT_TRUE(portalSide->registerService(u"org.freedesktop.portal.Desktop"_s));
    }

    // Gives the properties of the first entry with this id. For an absent id the map is empty, so
    // a lookup in it yields an empty string and the comparison fails instead of crashing.
    static QVariantMap shortcutNamed(const PortalShortcutList &list, const QString &id)
    {
        for (const PortalShortcut &shortcut : list)
            if (shortcut.id == id)
                return shortcut.properties;
        return {};
    }
    // Keeps the order of the list, so a comparison with the result checks the order of the
    // shortcuts as well as their names.
    static QStringList idsOf(const PortalShortcutList &list)
    {
        QStringList ids;
        for (const PortalShortcut &shortcut : list)
            ids << shortcut.id;
        return ids;
    }

    // Builds a service that types through the portal on the client connection. It is given
    // pointers to the fixture's preferences and clock, so a test can change either after the
    // service exists.
    TextInsertionService makeInsertion(std::shared_ptr<InMemorySecretStore> secrets,
                                       std::function<bool(const QString &)> clipboardHolds = {})
    {
        TextInsertionService::Setup setup;
        setup.clipboardHolds = std::move(clipboardHolds);
        setup.trust = std::make_unique<InMemoryAccessibilityTrust>();
        setup.clipboard = QGuiApplication::clipboard();
        setup.preferences = &preferences;
        setup.clock = &clock;
        setup.typer = std::make_unique<PortalKeyboardTyper>(*client, std::move(secrets));
        // An unnamed temporary is constructed directly in the caller's variable. The service is a
        // QObject, which can be neither copied nor moved, so returning a named local would not
        // compile.
        return TextInsertionService(std::move(setup));
    }

    // Keeps the presses (state 1) and drops the releases. A typed character leaves two records, so
    // "ok" adds four entries to keysyms and two to this list.
    QList<int> pressedKeysyms() const
    {
        QList<int> pressed;
        for (const auto &[keysym, state] : remote->keysyms)
            if (state == 1)
                pressed << keysym;
        return pressed;
    }

    // Members are destroyed from last to first: the portal goes before the connections it is
    // exported on, and those before the bus. Keep this order when adding members.
    PrivateSessionBus bus;
    std::unique_ptr<QDBusConnection> portalSide;
    std::unique_ptr<QDBusConnection> client;
    std::unique_ptr<WaylandPortalStandIn> portal;
    GlobalShortcutsAdaptor *shortcuts = nullptr;
    RemoteDesktopAdaptor *remote = nullptr;
    InMemoryPreferences preferences;
    ManualClock clock;
};

TEST_F(WaylandPortalTest, TheAppsActionsAreBoundWithTheirCombinationsAndAnActivationRunsTheirHandlers)
{
    offerPortal();
    PortalShortcutRegistry registry(preferences, *client);
    int dictations = 0;
    int meetings = 0;
    int cancels = 0;
    registry.onKeyDown(GlobalShortcutName::startDictation, [&] { ++dictations; });
    registry.onKeyDown(GlobalShortcutName::startMeetingRecording, [&] { ++meetings; });
    registry.onKeyDown(GlobalShortcutName::cancelDictation, [&] { ++cancels; });
    registry.start();
    ASSERT_TRUE(waitUntil([&] { return !shortcuts->binds.isEmpty() && registry.state() == PortalShortcutRegistry::State::bound
                                       && !registry.triggerDescription(GlobalShortcutName::startDictation).isEmpty(); }));
    EXPECT_FALSE(registry.commandsOnly());

    // Only names that something answers; Escape (cancel) never becomes a desktop-wide key.
    const PortalShortcutList bound = shortcuts->binds.constLast();
    // The order is not that of the onKeyDown calls above, where dictation came first.
    EXPECT_EQ(idsOf(bound), (QStringList{u"startMeetingRecording"_s, u"startDictation"_s}));
    // The portal has its own spelling: Meta becomes LOGO and a letter is written small, so the
    // default Meta+Shift+D is sent as SHIFT+LOGO+d.
    EXPECT_EQ(shortcutNamed(bound, u"startDictation"_s).value(u"preferred_trigger"_s).toString(), u"SHIFT+LOGO+d"_s);
    EXPECT_EQ(shortcutNamed(bound, u"startMeetingRecording"_s).value(u"preferred_trigger"_s).toString(), u"SHIFT+LOGO+m"_s);
    EXPECT_FALSE(shortcutNamed(bound, u"startDictation"_s).value(u"description"_s).toString().isEmpty());
    EXPECT_EQ(registry.triggerDescription(GlobalShortcutName::startDictation), u"SHIFT+LOGO+d"_s);

    portal->emitShortcut(u"Activated"_s, shortcuts->session, u"startDictation"_s);
    ASSERT_TRUE(waitUntil([&] { return dictations == 1; }));
    // Another session's activation, and a release, start nothing.
    portal->emitShortcut(u"Activated"_s, u"/org/freedesktop/portal/desktop/session/other/x"_s, u"startMeetingRecording"_s);
    portal->emitShortcut(u"Deactivated"_s, shortcuts->session, u"startDictation"_s);
    // Messages from one connection arrive in the order they were sent. Once this last activation
    // has run its handler, the release before it has been delivered too, and the dictation count
    // can be checked.
    portal->emitShortcut(u"Activated"_s, shortcuts->session, u"startMeetingRecording"_s);
    ASSERT_TRUE(waitUntil([&] { return meetings == 1; }));
    EXPECT_EQ(dictations, 1);
    EXPECT_EQ(cancels, 0);

    // A changed combination is offered again; an unchanged list is not (some desktops ask at each binding).
    const qsizetype bindsBefore = shortcuts->binds.size();
    registry.setShortcut(GlobalShortcutName::startDictation, QKeySequence(u"Ctrl+Alt+F5"_s));
    ASSERT_TRUE(waitUntil([&] { return shortcuts->binds.size() == bindsBefore + 1; }));
    EXPECT_EQ(shortcutNamed(shortcuts->binds.constLast(), u"startDictation"_s).value(u"preferred_trigger"_s).toString(),
              u"CTRL+ALT+F5"_s);
    registry.setShortcut(GlobalShortcutName::startDictation, QKeySequence(u"Ctrl+Alt+F5"_s));
    // When no binding is made there is no event to wait for. Two turns of the loop give a deferred
    // binding the chance to show up in the count.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(shortcuts->binds.size(), bindsBefore + 1);
}

TEST_F(WaylandPortalTest, WithoutTheShortcutsPortalOnlyTheBoundCommandsReachTheHandlers)
{
    // No portal on the bus at all.
    PortalShortcutRegistry registry(preferences, *client);
    // The spy is attached before start(), so a change announced during that call is counted too.
    QSignalSpy listening(&registry, &GlobalShortcutRegistry::listeningChanged);
    int polishes = 0;
    registry.onKeyDown(GlobalShortcutName::polishSelection, [&] { ++polishes; });
    registry.start();
    ASSERT_TRUE(waitUntil([&] { return registry.state() == PortalShortcutRegistry::State::unavailable; }));
    EXPECT_TRUE(registry.commandsOnly());
    EXPECT_EQ(listening.count(), 1);
    // Without a portal this call is the way to the handler installed above. The handler may run on
    // a later turn, hence the wait.
    registry.activate(GlobalShortcutName::polishSelection);
    ASSERT_TRUE(waitUntil([&] { return polishes == 1; }));
}

TEST_F(WaylandPortalTest, ThePortalsPressAndReleaseOfTheDictationKeyHoldAndStopADictation)
{
    offerPortal();
    PortalShortcutRegistry registry(preferences, *client);
    registry.start();
    preferences.setString(u"dictation.triggerKey"_s, DictationTriggerKeys::rawValue(DictationTriggerKey::rightCommand));

    DictationTriggerService service;
    Phase phase = Phase::idle;
    QStringList toggles;
    DictationTriggerService::Setup setup;
    setup.preferences = &preferences;
    setup.clock = &clock;
    // The callback refers to the service that ends up owning this watch. It is called from within
    // the service's own lifetime, so the service must stay where it is.
    setup.watch = std::make_unique<PortalDictationKeyWatch>(registry, preferences, [&service] { service.arm(); });
    setup.phase = [&] { return phase; };
    // Plays the coordinator. The first call has a hint and takes idle to listening; the second has
    // none, is noted as "(stop)" and takes listening to transcribing.
    setup.toggle = [&](std::optional<QString> hint) {
        toggles << hint.value_or(u"(stop)"_s);
        phase = phase == Phase::listening ? Phase::transcribing : Phase::listening;
    };
    setup.cancel = [&] { phase = Phase::idle; };
    service.configure(std::move(setup));
    service.arm();
    // The key counts as armed as soon as arm() returns, before the portal has answered; the wait
    // below is for the binding itself.
    EXPECT_EQ(service.armedKey(), DictationTriggerKey::rightCommand);

    ASSERT_TRUE(waitUntil([&] { return registry.dictationKeyBound(); }));
    EXPECT_EQ(shortcutNamed(shortcuts->binds.constLast(), u"dictationKey"_s).value(u"preferred_trigger"_s).toString(),
              u"Super_R"_s);

    // One signal reports both edges of the key: the count is 1 after the press and 2 after the
    // release.
    QSignalSpy key(&registry, &PortalShortcutRegistry::dictationKey);
    portal->emitShortcut(u"Activated"_s, shortcuts->session, u"dictationKey"_s);
    ASSERT_TRUE(waitUntil([&] { return key.count() == 1; }));
    // The press must have been handled before time moves. Otherwise its hold delay would start
    // after this advance and no toggle would come. Exactly holdDelay is enough to count as a hold.
    clock.advance(DictationTriggerService::holdDelay);
    ASSERT_EQ(toggles, QStringList{DictationTriggerService::holdHint()});
    portal->emitShortcut(u"Deactivated"_s, shortcuts->session, u"dictationKey"_s);
    ASSERT_TRUE(waitUntil([&] { return key.count() == 2; }));
    EXPECT_EQ(toggles, (QStringList{DictationTriggerService::holdHint(), u"(stop)"_s}));
    EXPECT_EQ(phase, Phase::transcribing);
}

TEST_F(WaylandPortalTest, ADesktopThatTakesNoLoneModifierLeavesTheKeyUnarmedAndIsNotAskedAgain)
{
    offerPortal();
    // Set before the registry starts, so the very first request for the key meets the refusal.
    shortcuts->refuseLoneModifiers = true;
    PortalShortcutRegistry registry(preferences, *client);
    registry.start();
    preferences.setString(u"dictation.triggerKey"_s, DictationTriggerKeys::rawValue(DictationTriggerKey::leftOption));

    DictationTriggerService service;
    DictationTriggerService::Setup setup;
    setup.preferences = &preferences;
    setup.clock = &clock;
    setup.watch = std::make_unique<PortalDictationKeyWatch>(registry, preferences, [&service] { service.arm(); });
    // The phase stays idle and the two actions do nothing, since this test looks at arming alone.
    setup.phase = [] { return Phase::idle; };
    setup.toggle = [](std::optional<QString>) {};
    setup.cancel = [] {};
    service.configure(std::move(setup));
    service.arm();
    // The refusal comes back over the bus, so the key is given up some turns after arm() has
    // returned.
    ASSERT_TRUE(waitUntil([&] { return service.armedKey() == DictationTriggerKey::none; }));
    // The refusal is looked up by the portal's name for the key: leftOption is Alt_L here, as
    // rightCommand is Super_R.
    EXPECT_TRUE(registry.dictationKeyRefused(u"Alt_L"_s));
    const qsizetype binds = shortcuts->binds.size();
    service.refreshArming();
    service.arm();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(service.armedKey(), DictationTriggerKey::none);
    // Further bindings are allowed as long as they leave the dictation key out, so the check
    // covers the lists sent since the refusal and passes when there are none.
    for (qsizetype i = binds; i < shortcuts->binds.size(); ++i)
        EXPECT_FALSE(idsOf(shortcuts->binds[i]).contains(u"dictationKey"_s));
}

TEST_F(WaylandPortalTest, OneLineIsTypedAsKeysymsAndSeveralLinesAreNeverTyped)
{
    offerPortal();
    auto secrets = std::make_shared<InMemorySecretStore>();
    TextInsertionService insertion = makeInsertion(secrets);

    // The line break at the very end does not make this several lines: it is dropped and the rest
    // is typed.
    const DictationInsertOutcome typed = QCoro::waitFor(insertion.insert(u"Hi é€\n"_s, std::nullopt, false));
    EXPECT_TRUE(typed.isPaste());
    // A Latin-1 character is its own keysym (é is 0xe9). Others are the code point plus
    // 0x01000000, so € at U+20AC becomes 0x010020ac.
    EXPECT_EQ(pressedKeysyms(), (QList<int>{'H', 'i', ' ', 0xe9, 0x010020ac}));
    // Five characters, each pressed and released.
    EXPECT_EQ(remote->keysyms.size(), 10);
    // 0xff0d is Return, which could send a message or run a command in the program that gets the
    // words.
    EXPECT_FALSE(pressedKeysyms().contains(0xff0d));
    // Asked once, with the keyboard only and a token kept until the user revokes it.
    ASSERT_EQ(remote->selections.size(), 1);
    EXPECT_EQ(remote->selections[0].value(u"types"_s).toUInt(), 1u);
    EXPECT_EQ(remote->selections[0].value(u"persist_mode"_s).toUInt(), 2u);
    EXPECT_EQ(secrets->contents().value(PortalKeyboardTyper::restoreTokenKey), QByteArray("token-1"));

    // Here the break stands between words, so the whole text goes to the clipboard with its break
    // kept, and the count of key events stays at 10.
    const DictationInsertOutcome lines = QCoro::waitFor(insertion.insert(u"ls\nrm -rf x"_s, std::nullopt, false));
    EXPECT_EQ(lines, DictationInsertOutcome::copyOnly(DictationFallbackReason::severalLines));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"ls\nrm -rf x"_s);
    EXPECT_EQ(remote->keysyms.size(), 10);
    EXPECT_FALSE(insertion.copiedPasteChord().has_value());

    // The session stays: a second line asks nothing.
    EXPECT_TRUE(QCoro::waitFor(insertion.insert(u"ok"_s, std::nullopt, false)).isPaste());
    EXPECT_EQ(remote->sessions, 1);
    // Two more characters, pressed and released: 10 + 4.
    EXPECT_EQ(remote->keysyms.size(), 14);
}

TEST_F(WaylandPortalTest, ARefusedConsentCopiesWithTheReasonAndAStoredTokenIsReused)
{
    offerPortal();
    // In a portal's response 0 means success and 1 that the user cancelled.
    remote->startResponse = 1;
    auto secrets = std::make_shared<InMemorySecretStore>();
    // The token must be stored before the first insertion, which is when the session is requested
    // and the token sent along.
    QCoro::waitFor(secrets->write(PortalKeyboardTyper::restoreTokenKey, "stored-token"));
    TextInsertionService insertion = makeInsertion(secrets);

    const DictationInsertOutcome refused = QCoro::waitFor(insertion.insert(u"hello"_s, std::nullopt, false));
    EXPECT_EQ(refused, DictationInsertOutcome::copyOnly(DictationFallbackReason::noAccessibility));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"hello"_s);
    EXPECT_TRUE(remote->keysyms.isEmpty());
    ASSERT_EQ(remote->selections.size(), 1);
    EXPECT_EQ(remote->selections[0].value(u"restore_token"_s).toString(), u"stored-token"_s);
    // Said no: not asked again while the app runs.
    EXPECT_EQ(QCoro::waitFor(insertion.insert(u"again"_s, std::nullopt, false)),
              DictationInsertOutcome::copyOnly(DictationFallbackReason::noAccessibility));
    // The count is still that of the first insertion: the second one was answered from the
    // remembered refusal without opening a session.
    EXPECT_EQ(remote->sessions, 1);
}

TEST_F(WaylandPortalTest, WithoutTheRemoteDesktopPortalWordsAreCopiedWithTheReason)
{
    // The portal is not offered here. The outcome is the same as after a refused consent;
    // portalTyping() is what tells the two apart.
    TextInsertionService insertion = makeInsertion(std::make_shared<InMemorySecretStore>());
    EXPECT_EQ(QCoro::waitFor(insertion.insert(u"hello"_s, std::nullopt, false)),
              DictationInsertOutcome::copyOnly(DictationFallbackReason::noAccessibility));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"hello"_s);
}

// A native Wayland client in the background cannot set the clipboard: when it does not hold the words, the
// outcome says so, whichever reason they were copied for, and never that they were copied.
TEST_F(WaylandPortalTest, WordsTheClipboardDidNotTakeAreNeverReportedCopied)
{
    // One row for each reason to copy. No portal is offered, so the first row cannot type; the
    // second is stopped by its line break and the third by the preference.
    const struct
    {
        const char *name;
        QString text;
        bool clipboardMode;
        DictationFallbackReason reason;
    } cases[] = {{"no typing portal", u"hello"_s, false, DictationFallbackReason::noAccessibility},
                 {"several lines", u"one\ntwo"_s, false, DictationFallbackReason::severalLines},
                 {"clipboard only", u"hello"_s, true, DictationFallbackReason::byPreference}};
    for (const auto &c : cases) {
        preferences.setString(QString::fromUtf16(TextInsertionService::insertionModeKey),
                              c.clipboardMode ? u"clipboardOnly"_s : u"autoPaste"_s);
        // Declared outside the inner loop so that it gathers the questions of both runs, held and
        // not held.
        QStringList asked;
        for (const bool holds : {true, false}) {
            // A new service for each run, so nothing one run learned about the portal carries over
            // to the next.
            TextInsertionService insertion = makeInsertion(std::make_shared<InMemorySecretStore>(), [&](const QString &text) {
                asked << text;
                return holds;
            });
            // For "one\ntwo" the outcome is severalLines when the clipboard holds the words and
            // notCopied when it does not: the failed copy outranks the reason for copying.
            EXPECT_EQ(QCoro::waitFor(insertion.insert(c.text, std::nullopt, false)),
                      DictationInsertOutcome::copyOnly(holds ? c.reason : DictationFallbackReason::notCopied))
                << c.name << (holds ? ", held" : ", not held");
        }
        EXPECT_EQ(asked, (QStringList{c.text, c.text})) << c.name << ": asked after each copy, of the words copied";
    }
    preferences.remove(QString::fromUtf16(TextInsertionService::insertionModeKey));
}

// A line that says where dictated words go reads the answer in a binding: an answer the typer knows at once (after
// a no, or with the bus gone) comes on a later turn of the loop, never inside the read that asked, which would
// change the property while it is being read (a binding loop).
TEST_F(WaylandPortalTest, AnAnswerKnownAtOnceIsToldOnALaterTurnNotInsideTheCheck)
{
    // Both coroutines finish without suspending, so the caller has the result within the same
    // call, with no bus message in between.
    struct AnswersAtOnce final : TextTyper
    {
        QCoro::Task<Result> typeLine(QString) override { co_return Result::refused; }
        QCoro::Task<Result> availability() override { co_return Result::refused; }
    };
    // Filled in by hand because makeInsertion always puts in the portal typer.
    TextInsertionService::Setup setup;
    setup.trust = std::make_unique<InMemoryAccessibilityTrust>();
    setup.clipboard = QGuiApplication::clipboard();
    setup.preferences = &preferences;
    setup.clock = &clock;
    setup.typer = std::make_unique<AnswersAtOnce>();
    TextInsertionService insertion(std::move(setup));
    QSignalSpy told(&insertion, &TextInsertionService::portalTypingChanged);
    insertion.checkPortalTyping();
    // The event loop has not turned since the check, so a signal counted here could only have been
    // sent from inside it.
    EXPECT_EQ(told.count(), 0) << "the answer changed the state inside the check that asked for it";
    EXPECT_EQ(insertion.portalTyping(), TextInsertionService::PortalTyping::unknown);
    ASSERT_TRUE(waitUntil([&] { return told.count() == 1; }));
    EXPECT_EQ(insertion.portalTyping(), TextInsertionService::PortalTyping::refused);
}

// What Settings says of words for other programs follows the portal: asked without a prompt, it is offered
// where the portal has the interface and missing where not; a no at the desktop's question turns it to refused.
TEST_F(WaylandPortalTest, HowWordsReachOtherProgramsFollowsThePortalAndTheUsersAnswer)
{
    using Typing = TextInsertionService::PortalTyping;
    {
        // Lives in its own block, while the bus has no portal, and is gone before offerPortal
        // changes that.
        TextInsertionService missing = makeInsertion(std::make_shared<InMemorySecretStore>());
        // True even with no portal on the bus: it does not say that typing would work, which is
        // what portalTyping() answers after a check.
        EXPECT_TRUE(missing.typesThroughPortal());
        EXPECT_EQ(missing.portalTyping(), Typing::unknown);
        missing.checkPortalTyping();
        ASSERT_TRUE(waitUntil([&] { return missing.portalTyping() != Typing::unknown; }));
        EXPECT_EQ(missing.portalTyping(), Typing::unavailable);
    }

    offerPortal();
    remote->startResponse = 1;
    TextInsertionService insertion = makeInsertion(std::make_shared<InMemorySecretStore>());
    insertion.checkPortalTyping();
    ASSERT_TRUE(waitUntil([&] { return insertion.portalTyping() != Typing::unknown; }));
    EXPECT_EQ(insertion.portalTyping(), Typing::offered);
    EXPECT_EQ(remote->sessions, 0) << "asking whether it can type starts nothing the desktop would ask about";
    QCoro::waitFor(insertion.insert(u"hello"_s, std::nullopt, false));
    EXPECT_EQ(insertion.portalTyping(), Typing::refused);
    insertion.checkPortalTyping();
    // The portal still has the interface, so a check that forgot the refusal would turn the state
    // back to offered. The turns let such a late answer arrive before the state is read.
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(insertion.portalTyping(), Typing::refused) << "a no stands for the run";

    // Adjacent literals are joined into one, so the u of the first piece and the _s of the last
    // apply to the whole sentence.
    const QList<std::pair<Typing, QString>> sentences = {
        {Typing::offered, u"Typed through the desktop's portal, one line at a time (the desktop asks you once). Several "
                          "lines are copied: paste them with Ctrl+V, or Ctrl+Shift+V in a terminal."_s},
        {Typing::refused, u"Copied only: you said no when the desktop asked to let Tuvo type. Paste with Ctrl+V, or "
                          "Ctrl+Shift+V in a terminal; Tuvo asks again the next time it starts."_s},
        {Typing::unavailable, u"Copied only: this desktop has no portal through which Tuvo could type into other apps. "
                              "Paste with Ctrl+V, or Ctrl+Shift+V in a terminal."_s},
    };
    // The wording is compared in full, so a change to one of these sentences has to be made here
    // as well.
    for (const auto &[typing, sentence] : sentences)
        EXPECT_EQ(TextInsertionService::portalTypingText(typing, true), sentence);
}

} // namespace
} // namespace quorvel::test
