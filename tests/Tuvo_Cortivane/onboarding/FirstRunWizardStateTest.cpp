/*
 * Checks when the first-run wizard is due, what each way out of it writes, and how its footer,
 * launch switches, analytics and polling behave. The gate test calls FirstRunWizard's functions on
 * plain preferences; the others make a FirstRunWizardFixture, start the wizard with appear(), move
 * it through its state or a switch, and read the fixture's recorders. Closing starts tasks, so
 * events are processed before those recorders are read. Anything delayed, such as polls, moves and
 * open requests, needs the fixture's clock to be advanced.
 */
#include "FirstRunWizardFixture.h"
#include "LogCapture.h"
#include "TaskRunner.h"

#include "onboarding/FirstRunSetupGate.h"
#include "onboarding/wizard/FirstRunWizard.h"
#include "onboarding/OnboardingQuestionCatalog.h"
#include "onboarding/steps/ReadyStepState.h"
#include "shell/EntryOpenRequest.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The fixture's user id in lower case, the form that the completion list and the consent are
// expected to hold.
const QString userLower = u"7d1a5c3e-0000-4000-8000-0000000000ab"_s;
// This key and the two below are written out, so changing the name under which a value is stored
// makes these tests fail.
const QString axDismissed = u"dictation.axSetupDismissed"_s;
const QString consentAnswered = u"mac.analyticsConsent.answered"_s;
const QString languageAsked = u"macRecordingLanguageAsked"_s;

TEST(FirstRunWizardGateTest, DueUnlessThisUserCompletedItAndOlderAccountsAreAdopted)
{
    // A fixed moment in UTC keeps the account ages below exact to the second.
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    BackendUser user;
    user.id = u"7D1A5C3E-0000-4000-8000-0000000000AB"_s;
    struct Case
    {
        const char *name;
        bool withUser;
        // For the flag and the list, nullopt means the key is not stored at all, which the gate
        // tells apart from a stored value.
        std::optional<bool> flag;
        std::optional<QStringList> list;
        QDateTime createdAt;
        QStringList arguments;
        bool shows;
        // shouldShow() can write as well as read: it adds the user it adopts, so the list is
        // compared after the call.
        std::optional<QStringList> listAfter;
    };
    // Adoption needs the flag, no stored list and an account more than 1800 seconds old: at 1801
    // the user is listed and the wizard stays away, at 1800 it shows and nothing is written. Once
    // a list exists, even one with other users, age no longer helps and the account of 90 days
    // gets the wizard. An unknown creation time counts as new, and ids match whatever their case.
    const QList<Case> cases{
        {"forced", true, true, QStringList{userLower}, now, {u"--force-first-run"_s}, true, QStringList{userLower}},
        {"no user, no flag", false, std::nullopt, std::nullopt, {}, {}, true, std::nullopt},
        {"no user, flag", false, true, std::nullopt, {}, {}, false, std::nullopt},
        {"listed in another case", true, true, QStringList{userLower.toUpper()}, now, {}, false, QStringList{userLower.toUpper()}},
        {"flag unset", true, std::nullopt, QStringList{u"someone-else"_s}, now.addDays(-90), {}, true, QStringList{u"someone-else"_s}},
        {"flag set, others listed", true, true, QStringList{u"someone-else"_s}, now.addDays(-90), {}, true,
         QStringList{u"someone-else"_s}},
        {"flag set, old account adopted", true, true, std::nullopt, now.addSecs(-1801), {}, false, QStringList{userLower}},
        {"flag set, new account", true, true, std::nullopt, now.addSecs(-1800), {}, true, std::nullopt},
        {"flag set, creation unknown", true, true, std::nullopt, {}, {}, true, std::nullopt},
    };
    for (const Case &c : cases) {
        // New preferences for each case, because an adoption in one would change the answer in the
        // next.
        InMemoryPreferences defaults;
        if (c.flag)
            defaults.setBool(FirstRunSetupGate::completedKey, *c.flag);
        if (c.list)
            defaults.setStringList(FirstRunSetupGate::completedUserIDsKey, *c.list);
        user.createdAt = c.createdAt;
        const std::optional<BackendUser> signedIn = c.withUser ? std::optional(user) : std::nullopt;
        EXPECT_EQ(FirstRunWizard::shouldShow(signedIn, defaults, c.arguments, now), c.shows) << c.name;
        EXPECT_EQ(defaults.stringListValue(FirstRunSetupGate::completedUserIDsKey), c.listAfter) << c.name;
    }

    InMemoryPreferences defaults;
    defaults.setStringList(FirstRunSetupGate::completedUserIDsKey, {u"ABC"_s});
    FirstRunWizard::recordCompletion(std::nullopt, defaults);
    EXPECT_EQ(defaults.boolValue(FirstRunSetupGate::completedKey), true);
    EXPECT_EQ(defaults.stringListValue(FirstRunSetupGate::completedUserIDsKey), QStringList{u"ABC"_s})
        << "without a user only the flag is stored";
    // Recorded twice to show that the user is listed once. The write also puts the entries already
    // there in lower case: ABC and the user's id become abc and userLower.
    FirstRunWizard::recordCompletion(user, defaults);
    FirstRunWizard::recordCompletion(user, defaults);
    EXPECT_EQ(defaults.stringListValue(FirstRunSetupGate::completedUserIDsKey), (QStringList{u"abc"_s, userLower}));
}

// Every way out of the wizard, over temporary preferences: what is written, whether the choices are applied,
// the completion event and the note's open requests.
TEST(FirstRunWizardStateTest, EveryExitPathRecordsCompletionAndOnlyTheLastStepAppliesTheChoices)
{
    const QUuid triedNote = QUuid::fromString(u"{0b7e2a10-0000-4000-8000-000000000042}"_s);
    struct Case
    {
        const char *name;
        int start;
        bool accessibility, microphone;
        // Leaves the wizard in the way under test; everything before and after it is the same for
        // all cases.
        std::function<void(FirstRunWizardFixture &, FirstRunWizardState &)> leave;
        // Expected for "Skip anyway" from step 4 and for closes from the later steps 5, 6 and 12.
        // It is not expected from step 0, nor from step 4 when nothing is missing.
        bool dismissesAxSetup;
        bool applies;
        // The starting index plus one: a close from step 4 reports 5 steps, although the switch
        // opened the wizard there directly.
        int stepsSeen;
        bool opensNote;
    };
    // Only the finish on step 12 applies the choices. "Skip setup" closes at once when both
    // permissions are granted and otherwise shows the notice first, which takes a second press.
    // The last case closes with an id that is no note: the close goes through, but no open request
    // follows.
    const QList<Case> cases{
        {"skip anyway from the notice", 4, false, false,
         [](FirstRunWizardFixture &, FirstRunWizardState &w) {
             w.secondaryAction(); // "Skip setup": the notice, since both are missing
             EXPECT_TRUE(w.showingSkipNotice());
             EXPECT_EQ(w.secondaryTitle(), u"Skip anyway"_s);
             EXPECT_EQ(w.primaryTitle(), u"Set up now"_s);
             w.secondaryAction();
         },
         true, false, 5, false},
        {"skip setup with nothing missing, microphone step", 5, true, true,
         [](FirstRunWizardFixture &, FirstRunWizardState &w) { w.skipSetup(); }, true, false, 6, false},
        {"skip setup with nothing missing, accessibility step", 4, true, true,
         [](FirstRunWizardFixture &, FirstRunWizardState &w) { w.skipSetup(); }, false, false, 5, false},
        {"open-entry on step 0", 0, false, false,
         [triedNote](FirstRunWizardFixture &f, FirstRunWizardState &) {
             // The wizard is not called directly here; it has to hear the notification, close
             // itself and carry the note's id into its open requests.
             f.notifications.post(ReadyStepState::openEntryNotification, nullptr,
                                  {{u"object"_s, QVariant::fromValue(triedNote)}});
         },
         false, false, 1, true},
        {"finish on the last step", 12, false, false,
         [](FirstRunWizardFixture &, FirstRunWizardState &w) {
             EXPECT_EQ(w.primaryTitle(), u"Start using Tuvo"_s);
             w.primaryAction();
         },
         true, true, 13, false},
        {"close past the accessibility step, a note id that is none", 6, false, false,
         [](FirstRunWizardFixture &, FirstRunWizardState &w) { w.openEntry(u"not-a-note"_s); }, true, false, 7, false},
    };
    for (const Case &c : cases) {
        // Each case has its own fixture, so recorders, preferences and clock start empty.
        FirstRunWizardFixture f;
        f.setPermissions(c.accessibility, c.microphone);
        auto wizard = f.makeWizard({u"--wizard-step"_s, QString::number(c.start)});
        wizard->appear();
        const auto &role = OnboardingQuestionCatalog::role();
        // Every case has an answer that could be sent, so an empty merges list shows that the exit
        // held it back. The clock does not move, so the delayed step after an answer does not come
        // due.
        wizard->state()->answer(role, role.options.at(1));
        wizard->state()->setIndex(c.start);
        ASSERT_EQ(wizard->index(), c.start) << c.name;
        c.leave(f, *wizard);
        // The writes of the close are tasks; without this their recorders could be read too early.
        QCoreApplication::processEvents();

        EXPECT_EQ(f.finishedCount, 1) << c.name;
        EXPECT_TRUE(wizard->isClosed()) << c.name;
        EXPECT_FALSE(wizard->isPolling()) << c.name;
        EXPECT_EQ(f.preferences.boolValue(FirstRunSetupGate::completedKey), true) << c.name;
        EXPECT_EQ(f.preferences.stringListValue(FirstRunSetupGate::completedUserIDsKey), QStringList{userLower}) << c.name;
        // An unset key and a stored false count the same here.
        EXPECT_EQ(f.preferences.boolValue(axDismissed).value_or(false), c.dismissesAxSetup) << c.name;
        EXPECT_EQ(f.preferences.boolValue(consentAnswered).value_or(false), c.applies) << c.name;
        // The test touches neither the login item nor the consent, so true and a grant are what
        // the wizard applies by default.
        EXPECT_EQ(f.loginItems, c.applies ? QList<bool>{true} : QList<bool>{}) << c.name;
        EXPECT_EQ(f.consent, c.applies ? QStringList{u"grant:"_s + userLower} : QStringList{}) << c.name;
        EXPECT_EQ(f.merges.size(), c.applies ? 1 : 0) << c.name;
        EXPECT_EQ(f.preferences.boolValue(languageAsked).value_or(false), c.applies) << c.name;
        EXPECT_EQ(f.seeds.size(), 1) << c.name << ": every close seeds the welcome note";

        const QVariantMap event = f.completedEvent();
        // The exact count catches a property that was added or lost, and an event that was never
        // sent.
        EXPECT_EQ(event.size(), 8) << c.name;
        EXPECT_EQ(event.value(u"completed"_s).toBool(), c.applies) << c.name;
        EXPECT_EQ(event.value(u"steps_seen"_s).toInt(), c.stepsSeen) << c.name;
        EXPECT_EQ(event.value(u"accessibility"_s).toBool(), c.accessibility) << c.name;
        EXPECT_EQ(event.value(u"calendar_connected"_s), QVariant(false)) << c.name;

        EXPECT_TRUE(f.openRequests.isEmpty()) << c.name << ": nothing is asked before 0.6 s";
        // The first request is due 600 ms after the close: nothing at 599, one at 600. The wizard
        // is then destroyed, and 1000 ms later the second goes out, so the requests cannot depend
        // on the wizard still being there.
        f.clock.advance(599ms);
        EXPECT_TRUE(f.openRequests.isEmpty()) << c.name;
        f.clock.advance(1ms);
        EXPECT_EQ(f.openRequests.size(), c.opensNote ? 1 : 0) << c.name;
        wizard.reset(); // the presenter removes the view; the second request still goes out
        f.clock.advance(1000ms);
        EXPECT_EQ(f.openRequests.size(), c.opensNote ? 2 : 0) << c.name << ": again at 1.6 s";
        for (const QVariant &request : f.openRequests)
            EXPECT_EQ(request.value<EntryOpenRequest>(), (EntryOpenRequest{triedNote, std::nullopt})) << c.name;

        // Five more seconds must bring no further step view, so nothing of the closed wizard keeps
        // walking.
        const qsizetype views = f.analytics.tracked(u"onboarding_step_viewed"_s).size();
        f.clock.advance(5s);
        EXPECT_EQ(f.analytics.tracked(u"onboarding_step_viewed"_s).size(), views) << c.name;
    }
}

TEST(FirstRunWizardStateTest, SetUpNowLandsOnTheFirstPermissionStillMissing)
{
    struct Case
    {
        bool accessibility, microphone;
        int lands;
    };
    // With only the microphone missing, step 4 is satisfied and the wizard lands on 5. With
    // Accessibility missing it lands on 4 whatever the microphone says, and with nothing missing
    // on the language step at 6.
    for (const Case &c : QList<Case>{{false, false, 4}, {true, false, 5}, {false, true, 4}, {true, true, 6}}) {
        FirstRunWizardFixture f;
        f.setPermissions(c.accessibility, c.microphone);
        // The two switches open the wizard on step 2 with the notice already showing, so no button
        // has to be pressed to get there.
        auto wizard = f.makeWizard({u"--wizard-step"_s, u"2"_s, u"--wizard-skipped"_s});
        wizard->appear();
        ASSERT_TRUE(wizard->showingSkipNotice());
        EXPECT_EQ(wizard->index(), 2);
        // On the notice this button is "Set up now": it goes to the missing permission, not to
        // step 3 after the current one.
        wizard->primaryAction();
        EXPECT_FALSE(wizard->showingSkipNotice());
        EXPECT_EQ(wizard->index(), c.lands) << c.accessibility << c.microphone;
        EXPECT_FALSE(wizard->isClosed());
    }
}

TEST(FirstRunWizardStateTest, FooterTitlesLaunchSwitchesAndTheWalksAnalytics)
{
    FirstRunWizardFixture f;
    f.setPermissions(false, false);
    struct Switch
    {
        QStringList arguments;
        int index;
    };
    // A number outside the walk is moved to its nearest end, 99 to 12 and -3 to 0. A word, or a
    // switch without a value, starts at 0.
    for (const Switch &s : QList<Switch>{{{u"--wizard-step"_s, u"99"_s}, 12},
                                          {{u"--wizard-step"_s, u"-3"_s}, 0},
                                          {{u"--wizard-step"_s, u"two"_s}, 0},
                                          {{u"--wizard-step"_s}, 0}}) {
        auto wizard = f.makeWizard(s.arguments);
        wizard->appear();
        EXPECT_EQ(wizard->index(), s.index) << s.arguments.join(u' ').toStdString();
    }

    // Drops the events of the four wizards above, so the counts below belong to the next one
    // alone.
    f.analytics.clear();
    auto wizard = f.makeWizard();
    wizard->appear();
    // A second appear() on the same wizard must repeat neither the start event nor the view of the
    // first step.
    wizard->appear();
    EXPECT_EQ(f.analytics.tracked(u"onboarding_started"_s).size(), 1) << "reported once for a wizard";
    ASSERT_EQ(f.analytics.tracked(u"onboarding_step_viewed"_s).size(), 1);
    EXPECT_EQ(f.analytics.tracked(u"onboarding_step_viewed"_s).first().properties.value(u"step"_s), u"island_hover"_s);

    struct Footer
    {
        int index;
        QString view, secondary, primary;
        bool primaryLink;
    };
    // The primary button is a link where it passes over something not yet done, as "Skip" and
    // "Later" do, and a full button for "Continue" and the finish. "Later" appears because both
    // permissions are missing here.
    const QList<Footer> footers{
        {0, u"islandBeat"_s, u"Back"_s, u"Skip"_s, true},        {4, u"accessibility"_s, u"Skip setup"_s, u"Later"_s, true},
        {5, u"microphone"_s, u"Skip setup"_s, u"Later"_s, true},  {6, u"language"_s, u"Back"_s, u"Continue"_s, false},
        {8, u"question"_s, u"Back"_s, u"Skip"_s, true},          {11, u"preferences"_s, u"Back"_s, u"Continue"_s, false},
        {12, u"ready"_s, u"Back"_s, u"Start using Tuvo"_s, false},
    };
    for (const Footer &footer : footers) {
        wizard->state()->setIndex(footer.index);
        EXPECT_EQ(wizard->stepView(), footer.view);
        EXPECT_EQ(wizard->secondaryTitle(), footer.secondary) << footer.index;
        EXPECT_EQ(wizard->secondaryShown(), footer.index != 0) << footer.index << ": Back only where it goes back";
        EXPECT_EQ(wizard->primaryTitle(), footer.primary) << footer.index;
        EXPECT_EQ(wizard->primaryIsLink(), footer.primaryLink) << footer.index;
    }
    // The loop ended on step 12, which is no question, so there is no question index. Questions
    // begin at step 7, which makes step 8 number 1, counted from 0.
    EXPECT_EQ(wizard->questionIndex(), -1);
    wizard->state()->setIndex(8);
    EXPECT_EQ(wizard->questionIndex(), 1);
    const QList<InMemoryAnalyticsService::Call> viewed = f.analytics.tracked(u"onboarding_step_viewed"_s);
    EXPECT_EQ(viewed.constLast().properties.value(u"step"_s), u"question_1"_s);
    wizard->secondaryAction();
    EXPECT_EQ(wizard->index(), 7) << "Back goes one step";
    EXPECT_EQ(f.analytics.tracked(u"onboarding_step_viewed"_s).constLast().properties.value(u"step"_s), u"question_0"_s);
    wizard->state()->setIndex(0);
    // The button is hidden on step 0, but its action can still be called and must not leave the
    // walk.
    wizard->secondaryAction();
    EXPECT_EQ(wizard->index(), 0) << "Back on the first step does nothing";

    // No shortcuts are set yet, so the notice speaks only of the permission. Once both are set, it
    // first says that they are ready.
    EXPECT_EQ(wizard->skipNoticeMessage(), u"What's missing is a permission on this computer, and only you can give it:"_s);
    f.shortcuts.setShortcut(GlobalShortcutName::startDictation, QKeySequence(u"Ctrl+Alt+D"_s));
    f.shortcuts.setShortcut(GlobalShortcutName::startRecording, QKeySequence(u"Ctrl+Alt+N"_s));
    EXPECT_TRUE(wizard->skipNoticeMessage().startsWith(u"The shortcuts are already set — "_s));
    EXPECT_TRUE(wizard->skipNoticeMessage().contains(u" to dictate, "_s));

    // The poll reads the permissions every second while the wizard shows; granting on its own step moves on.
    wizard->state()->setIndex(5);
    // The count so far is the base, because the checks made before this point also counted.
    const int checks = f.microphoneChecks;
    f.clock.advance(3s);
    EXPECT_EQ(f.microphoneChecks, checks + 3);
    f.microphone = true;
    // This second brings the poll that finds the microphone; the 600 ms after it are the wait
    // before the move. Changing the field alone moves nothing.
    f.clock.advance(1s);
    f.clock.advance(600ms);
    EXPECT_EQ(wizard->index(), 6) << "the microphone granted on its own step moves on 0.6 s later";
    // Hiding the wizard stops its poll without closing it, so three more seconds must add no
    // check.
    wizard->disappear();
    EXPECT_FALSE(wizard->isPolling());
    const int after = f.microphoneChecks;
    f.clock.advance(3s);
    EXPECT_EQ(f.microphoneChecks, after);
}

TEST(FirstRunWizardStateTest, AppliedChoicesFollowThePreferencesStepAndFailuresAreLoggedByStepOnly)
{
    FirstRunWizardFixture f;
    f.setPermissions(true, true);
    // Three steps of the close fail at once, to show that one failure keeps neither the others nor
    // the close itself from happening.
    f.loginItemFails = f.mergeFails = f.seedFails = true;
    // Without a shortcut and with the chord off there is no quick-note key to name, so the welcome
    // note gets a dash.
    f.preferences.setBool(u"quickNote.chordEnabled"_s, false);
    // Made before the wizard, so it catches what the wizard logs from its start.
    LogCapture log;
    auto wizard = f.makeWizard({u"--wizard-step"_s, u"12"_s});
    wizard->appear();
    const auto &capture = OnboardingQuestionCatalog::captureMethod();
    const auto &goal = OnboardingQuestionCatalog::goal();
    wizard->state()->answer(capture, capture.options.at(2));
    wizard->state()->answer(goal, goal.options.at(0));
    // Refusing analytics turns the consent step into a revoke and holds back the user properties,
    // but not the merge of the answers.
    wizard->state()->analyticsAllowed = false;
    wizard->state()->launchAtLogin = false;
    wizard->state()->setIndex(12);
    wizard->primaryAction();
    QCoreApplication::processEvents();

    EXPECT_EQ(f.finishedCount, 1) << "failures do not stop the close";
    EXPECT_EQ(f.loginItems, QList<bool>{false});
    EXPECT_EQ(f.consent, QStringList{u"revoke"_s});
    ASSERT_EQ(f.merges.size(), 1) << "refused analytics still sends the answers";
    EXPECT_EQ(f.merges.first().size(), 2);
    bool peopleSet = false;
    for (const auto &call : f.analytics.calls())
        peopleSet = peopleSet || call.kind == u"people";
    EXPECT_FALSE(peopleSet) << "no onboarding user properties without consent";
    ASSERT_EQ(f.seeds.size(), 1);
    EXPECT_EQ(f.seeds.first().second, u"—"_s) << "no quick-note shortcut and the chord off";

    // Each failure is logged under the name of its step; these three names are what a maintainer
    // can search the log for.
    for (const char *step : {"login item", "answers merge", "welcome seeding"})
        EXPECT_TRUE(log.contains(u"Step \""_s + QString::fromLatin1(step) + u"\" failed"_s)) << step << log.lines().join(u'\n').toStdString();
    // The word comes from the error thrown by the fixture's merge, so this also shows that the
    // error's own text stays out of the log.
    EXPECT_FALSE(log.contains(u"founder"_s)) << "the answers never reach the log";
    EXPECT_FALSE(log.contains(capture.options.at(2).value));

    // With consent one property per answered question.
    FirstRunWizardFixture allowed;
    // Nothing fails in this second fixture and analytics stays allowed, which is the wizard's
    // default.
    allowed.setPermissions(true, true);
    auto second = allowed.makeWizard();
    second->appear();
    second->state()->answer(capture, capture.options.at(2));
    second->state()->answer(goal, goal.options.at(0));
    second->state()->setIndex(12);
    second->primaryAction();
    QCoreApplication::processEvents();
    // Keeps the properties of the last such call. Each name is the question's key behind
    // "onboarding_", so two answers give exactly two properties.
    QVariantMap people;
    for (const auto &call : allowed.analytics.calls()) {
        if (call.kind == u"people")
            people = call.properties;
    }
    EXPECT_EQ(people, (QVariantMap{{u"onboarding_capture_method"_s, capture.options.at(2).value},
                                   {u"onboarding_goal"_s, goal.options.at(0).value}}));
    // Here the chord's preference is unset, which counts as on, so its keys are named although no
    // shortcut is set.
    EXPECT_EQ(allowed.seeds.first().second, u"Super+Ctrl"_s) << "the chord stands in for a missing shortcut";
}

// The welcome note is written after the first dashboard loaded its figures: once written it is announced
// as a saved note is, so the dashboard and the notes list load again.
TEST(FirstRunWizardStateTest, TheWelcomeNoteOnceWrittenIsAnnouncedAsASavedNoteIs)
{
    FirstRunWizardFixture f;
    f.setPermissions(true, true);
    int refreshes = 0;
    QObject listener;
    // Listens before the wizard is closed, so an announcement made too early would be counted by
    // the check for 0 below.
    f.notifications.addObserver(u"JournalEntriesRefreshed"_s, &listener, [&](const Notification &) { ++refreshes; });
    auto wizard = f.makeWizard();
    wizard->appear();
    wizard->state()->setIndex(12);
    wizard->primaryAction();
    QCoreApplication::processEvents();
    ASSERT_EQ(f.seeds.size(), 1);
    // Has to hold before the call below, because calling an empty std::function throws.
    ASSERT_TRUE(f.announceWelcome) << "the seeding is told how to announce the note";
    EXPECT_EQ(refreshes, 0) << "nothing is announced before the note exists";
    // The fixture's seeding only kept this callback; running it here stands for the moment the
    // note has been written, and exactly one refresh must follow.
    runTask(f.announceWelcome());
    EXPECT_EQ(refreshes, 1);
}

} // namespace
} // namespace quorvel::test
