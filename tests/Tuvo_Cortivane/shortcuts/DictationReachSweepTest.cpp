// Every place that says what dictation does, found from the surfaces' own lists (each mode of the four-ways card,
// each beat and stage of the coach, each phase of the first run's try-outs, each task and paragraph of the welcome
// note, the sign-in screen, each control of the island, the dictation history's intro), drawn twice: where dictated
// words reach other programs and where they do not (TextInsertionService::typesIntoOtherPrograms). A sentence of a
// dictation item that stays the same where nothing types is one of the few that say nothing of where the words go
// (how to start it, what else the paragraph names); any other sentence is a promise left ungated until listed.
#include "CommandsOnlyRegistry.h"
#include "ManualClock.h"

#include "SignInView.h"
#include "capture/island/face/IslandControlsState.h"
#include "dashboard/FourWaysCardViewState.h"
#include "dictation/DictationHistoryView.h"
#include "onboarding/IslandOnboardingCopy.h"
#include "onboarding/KeyCoachState.h"
#include "onboarding/ModeUsageTracker.h"
#include "onboarding/OnboardingWalk.h"
#include "onboarding/WelcomeCopy.h"
#include "onboarding/island/IslandOnboardingCardState.h"
#include "onboarding/trials/DictationTrial.h"
#include "onboarding/trials/DictationTrialStepState.h"
#include "onboarding/trials/OnboardingTrials.h"
#include "onboarding/trials/QuickNoteStepState.h"
#include "onboarding/wizard/OnboardingViewServices.h"
#include "preferences/InMemoryPreferences.h"
#include "shortcuts/DesktopOffers.h"
#include "shortcuts/ShortcutActions.h"
#include "support/NotificationCenter.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test::dictationreach {
namespace {

struct Desktop
{
    explicit Desktop(bool keys)
        : shortcuts(keys ? static_cast<GlobalShortcutRegistry &>(keysReach) : commandsOnly)
    {
    }
    InMemoryPreferences preferences;
    CommandsOnlyRegistry commandsOnly{preferences};
    KeysReachRegistry keysReach{preferences};
    GlobalShortcutRegistry &shortcuts;
};

// One thing a surface shows as a unit (a column, a beat's lines, a task); an item it hides has no texts.
struct Item
{
    QString where;
    QStringList texts;
};

using Surface = std::function<QList<Item>(Desktop &, bool types)>;

QList<Item> fourWaysCard(Desktop &desktop, bool types)
{
    QList<Item> items;
    const bool commands = !DesktopOffers::systemWideKeys(desktop.shortcuts);
    for (FourWaysMode mode : allFourWaysModes()) {
        const FourWaysCardViewState::ModeContent content = FourWaysCardViewState::content(mode, commands, types);
        items.append({u"the four-ways column "_s + content.symbol, {content.title, content.description}});
    }
    return items;
}

QList<Item> coach(Desktop &desktop, bool types)
{
    const IslandOnboardingCardState::Labels labels =
        IslandOnboardingCardState::labelsFor(desktop.preferences, desktop.shortcuts, true);
    const bool command = ShortcutActions::isSwitchText(labels.startDictation);
    const QList<KeyCoachStage> stages{KeyCoachStage::waiting(), KeyCoachStage::pressed(), KeyCoachStage::reacting(2),
                                      KeyCoachStage::working(), KeyCoachStage::delivered(), KeyCoachStage::failed(u"x"_s)};
    QList<Item> items;
    for (OnboardingBeat onboardingBeat : allOnboardingBeats())
        for (bool hold : {false, true}) {
            const KeyCoachBeat beat = KeyCoachBeat::from(onboardingBeat, hold);
            Item item{u"the coach's beat "_s + rawValue(onboardingBeat) + (hold ? u" (held)"_s : u""_s), {}};
            for (const KeyCoachStage &stage : stages)
                item.texts << IslandOnboardingCopy::line(beat, stage, command, types);
            items.append(item);
        }
    return items;
}

QList<Item> signIn(Desktop &, bool types)
{
    SignInActions actions;
    actions.typesIntoOtherPrograms = [types] { return types; };
    SignInView view(std::move(actions));
    return {{u"the sign-in screen"_s, {view.title(), view.subtitle()}}};
}

// The welcome note the first run writes at its end: its tasks, and each paragraph of its message and summary.
QList<Item> welcomeNote(Desktop &desktop, bool types)
{
    const WelcomeCopy copy = WelcomeCopy::make(
        welcomePlatform(desktop.shortcuts, dictationTriggerLabel(desktop.preferences, desktop.shortcuts),
                        quickNoteShortcutLabel(desktop.preferences, desktop.shortcuts), types));
    QList<Item> items;
    for (const WelcomeCopy::TaskCopy &task : copy.tasks)
        items.append({u"the welcome note's task"_s, {task.title, task.description}});
    for (const auto &[name, text] : {std::pair{u"message"_s, copy.message}, std::pair{u"summary"_s, copy.summary}}) {
        const QStringList paragraphs = text.split(u'\n');
        for (qsizetype index = 0; index < paragraphs.size(); ++index)
            items.append({u"the welcome note's %1, paragraph %2"_s.arg(name).arg(index), {paragraphs.at(index)}});
    }
    return items;
}

QList<Item> firstRunTryOuts(Desktop &desktop, bool types)
{
    NotificationCenter notifications;
    OnboardingViewServices services{.preferences = desktop.preferences, .shortcuts = desktop.shortcuts,
                                    .notifications = notifications};
    services.typesIntoOtherPrograms = [types] { return types; };
    QList<Item> items;
    DictationTrialStepState dictation(services);
    for (const DictationTrialPhase &phase : {DictationTrialPhase::idle(), DictationTrialPhase::listening(2),
                                             DictationTrialPhase::transcribing(), DictationTrialPhase::inserted(u"x"_s)})
        for (bool trusted : {true, false})
            items.append({u"the dictation try-out's phase "_s + DictationTrialStepState::phaseName(phase),
                          {DictationTrialStepState::closingSentence(phase, trusted, typesIntoOtherPrograms(services))}});
    QuickNoteStepState quickNote(services);
    for (const QuickNoteTrialPhase &phase :
         {QuickNoteTrialPhase::idle(), QuickNoteTrialPhase::processing(QUuid::createUuid()),
          QuickNoteTrialPhase::ready(QUuid::createUuid(), {})})
        for (bool offersOpen : {true, false})
            items.append({u"the quick-note try-out"_s,
                          {QuickNoteStepState::statusText(phase, quickNote.shortcutLabel(), offersOpen,
                                                          typesIntoOtherPrograms(services))}});
    return items;
}

QList<Item> islandControls(Desktop &desktop, bool types)
{
    IslandControlsState::TextInputs inputs;
    inputs.typesIntoOtherPrograms = types;
    inputs.shortcut = [&desktop](GlobalShortcutName name) {
        const QString text = DesktopOffers::reachableShortcut(desktop.shortcuts, name);
        return text.isEmpty() ? IslandControlsState::noShortcut : text;
    };
    const IslandInputs rest;
    QList<Item> items;
    for (IslandControl control : IslandControls::all)
        items.append({u"an island control"_s,
                      {IslandControlsState::hint(control, rest, inputs), IslandControlsState::tooltip(control, rest, inputs)}});
    return items;
}

QList<Item> dictationHistory(Desktop &desktop, bool types)
{
    ManualClock clock;
    NotificationCenter notifications;
    DictationHistoryView view(DictationHistoryView::Collaborators{nullptr, nullptr, desktop.shortcuts, notifications, clock,
                                                                  [] { return false; }, {}, {}, {}, nullptr, {}, {},
                                                                  [types] { return types; }});
    return {{u"the dictation history's intro"_s, {view.introTitle(), view.introLine(), view.emptyInstruction()}}};
}

const std::pair<const char *, Surface> surfaces[] = {
    {"the dashboard's four-ways card", fourWaysCard},
    {"the island's coach", coach},
    {"the sign-in screen", signIn},
    {"the welcome note", welcomeNote},
    {"the first run's try-outs", firstRunTryOuts},
    {"the island's controls", islandControls},
    {"the dictation history", dictationHistory},
};

bool speaksOfDictation(const QStringList &texts)
{
    return std::any_of(texts.begin(), texts.end(), [](const QString &text) {
        return text.contains(u"dictat"_s, Qt::CaseInsensitive);
    });
}

// The sentences of `texts`, the desktop's dictation key and quick-note shortcut written as "<key>" and "<note>".
QSet<QString> sentencesOf(const QStringList &texts, Desktop &desktop)
{
    static const QRegularExpression end(u"(?<=[.!?…])\\s+"_s);
    const QString key = dictationTriggerLabel(desktop.preferences, desktop.shortcuts);
    const QString note = quickNoteShortcutLabel(desktop.preferences, desktop.shortcuts);
    QSet<QString> sentences;
    for (QString text : texts) {
        text.replace(key, u"<key>"_s).replace(note, u"<note>"_s);
        for (const QString &sentence : text.split(end, Qt::SkipEmptyParts))
            sentences.insert(sentence.trimmed());
    }
    return sentences;
}

// Sentences of a dictation item that say nothing of where the words go, so they stay where nothing types.
const QSet<QString> &sayNothingOfWhereWordsGo()
{
    static const QSet<QString> sentences{
        u"Transcribing…"_s,                           // the coach while the backend works
        u"Starting…"_s,                               // the coach on a press
        u"Try once more."_s,                          // the coach after a failure
        u"Nothing was saved."_s,                      // the coach's end: dictation keeps nothing in the notes
        u"Or press and hold the button while you speak."_s, // the try-out's own button, in its own window
        u"Listening."_s,                              // the coach while the microphone is open
        u"That's dictation."_s,                       // the coach's end, naming what was tried
        u"That's dictation, and nothing was saved to your notes."_s, // the try-out's end, the same
        u"That's a quick note: it's in Notes, tasks pulled out."_s,  // the quick note's own place
        u"Welcome to Tuvo"_s,                         // the sign-in screen's title
        u"Your Cortivane on the desktop."_s,          // the sign-in screen's first words
        u"There are three ways to talk to me."_s,     // the welcome note, before it names them
        // The welcome note's meeting and quick-note sentences, beside the dictation's in one paragraph.
        u"And when a call starts in Zoom, Meet or Teams, a card appears: click Record and I capture both sides here "
        "on this computer, with nothing joining the call."_s,
        u"Record a meeting from the card that appears when a call starts, or send the notetaker from your calendar."_s,
        // How to start and end it, with its key or command.
        u"Hold the key, talk, let go."_s,
        u"Run its command, talk, run it again."_s,
        u"Hold it and speak."_s,
        u"Let go when you're done."_s,
        u"Keep holding, and speak."_s,
        u"Press it and speak."_s,
        u"Press again when you're done."_s,
        u"Run it and speak."_s,
        u"Run it again when you're done."_s,
        u"Run <key> and dictate"_s,
        u"Run it, talk, and run it again when you're done."_s,
        u"Run <key> and speak, and run it again when you're done: your words come punctuated and spelled your way, and "
        "nothing is saved."_s,
        u"Run <key> to dictate (not saved)."_s,
        // The quick note's sentences, beside the dictation's in one paragraph.
        u"Run <note> anywhere and tell me a thought: I transcribe it, write the summary, pull out the tasks and file it "
        "into a project."_s,
        u"Press <note> anywhere and tell me a thought: I transcribe it, write the summary, pull out the tasks and file "
        "it into a project."_s,
        u"Run <note> to capture a quick note (transcribed, summarized, tasks pulled out, filed into a project)."_s,
        u"Press <note> to capture a quick note (transcribed, summarized, tasks pulled out, filed into a project)."_s,
    };
    return sentences;
}

// What a surface's dictation items keep where nothing types and no key, command or rewording explains.
QStringList ungatedSentences(const Surface &surface)
{
    QStringList found;
    for (bool keys : {false, true}) {
        Desktop desktop(keys), typing(keys);
        const QList<Item> shownWhereNothingTypes = surface(desktop, false);
        const QList<Item> shownWhereWordsReach = surface(typing, true);
        EXPECT_EQ(shownWhereNothingTypes.size(), shownWhereWordsReach.size()) << "the items do not line up";
        for (qsizetype index = 0; index < shownWhereNothingTypes.size(); ++index) {
            const Item &item = shownWhereNothingTypes.at(index);
            const QStringList withTyping = index < shownWhereWordsReach.size() ? shownWhereWordsReach.at(index).texts
                                                                              : QStringList{};
            if (!speaksOfDictation(item.texts) && !speaksOfDictation(withTyping))
                continue;
            const QSet<QString> reworded = sentencesOf(withTyping, typing);
            for (const QString &sentence : sentencesOf(item.texts, desktop)) {
                if (reworded.contains(sentence) && !sayNothingOfWhereWordsGo().contains(sentence))
                    found << item.where + u": "_s + sentence;
            }
        }
    }
    found.removeDuplicates();
    return found;
}

TEST(DictationReachSweepTest, WhereNothingTypesEveryDictationItemIsHiddenOrReworded)
{
    for (const auto &[where, surface] : surfaces) {
        SCOPED_TRACE(where);
        Desktop desktop(true);
        const QList<Item> items = surface(desktop, true);
        EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const Item &item) { return speaksOfDictation(item.texts); }))
            << "shows no dictation item";
        const QStringList ungated = ungatedSentences(surface);
        EXPECT_TRUE(ungated.isEmpty()) << "kept where nothing types:\n  " << ungated.join(u"\n  "_s).toStdString();
    }
}

// A promise placed in a dictation item without asking the service is caught, whatever its phrasing; the same
// sentence asked of the service is not.
TEST(DictationReachSweepTest, APromiseInAnyWordsLeftUngatedIsCaught)
{
    const QString promise = u"Words go straight into the program in front."_s;
    const Surface ungated = [promise](Desktop &desktop, bool types) {
        QList<Item> items = fourWaysCard(desktop, types);
        items.first().texts.last() += u' ' + promise;
        return items;
    };
    const Surface gated = [promise](Desktop &desktop, bool types) {
        QList<Item> items = fourWaysCard(desktop, types);
        if (types)
            items.first().texts.last() += u' ' + promise;
        return items;
    };
    const Surface hidden = [](Desktop &desktop, bool types) {
        QList<Item> items = fourWaysCard(desktop, types);
        if (!types)
            items.first().texts.clear();
        return items;
    };
    ASSERT_TRUE(speaksOfDictation(fourWaysCard(*std::make_unique<Desktop>(true), true).first().texts));
    const QStringList caught = ungatedSentences(ungated);
    ASSERT_EQ(caught.size(), 1);
    EXPECT_TRUE(caught.first().endsWith(promise)) << caught.first().toStdString();
    EXPECT_TRUE(ungatedSentences(gated).isEmpty());
    EXPECT_TRUE(ungatedSentences(hidden).isEmpty());
}

} // namespace
} // namespace quorvel::test::dictationreach
