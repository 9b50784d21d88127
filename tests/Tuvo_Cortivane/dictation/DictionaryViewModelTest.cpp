/*
 * Drives a dictionary view model against a scripted backend and a hand-moved clock, and checks the
 * lists it shows, the entries it refuses and the profile writes it sends. A typical test signs in,
 * loads the profile with a GET, edits the lists, moves virtual time past the save delay and then
 * reads the recorded PATCH requests. Signing in has to come before the load, because a load that
 * fails leaves the model in its error state and holds writes back. Timers follow the virtual clock
 * while replies arrive in real time, so a test first advances the clock and then waits for the
 * outcome.
 */
#include "SignedInGatewayFixture.h"

#include "account/ProfileGateway.h"
#include "dictation/DictionaryViewModel.h"
#include "support/ExitWork.h"
#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

class DictionaryViewModelTest : public SignedInGatewayTest
{
protected:
    DictionaryViewModelTest()
    {
        // Gives writes a successful answer by default. A later registration for the same method
        // and path takes its place, which is how one test below turns the writes into failures.
        backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::oneRowChanged());
    }

    // The fields in `extra` go into the profile row that the load reads; without them the row is
    // the plain one.
    void signInAndLoad(Json extra = Json::object())
    {
        signIn();
        backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, profileRow(extra)));
        runTask(model.load());
        // Forgets the requests made so far, so that a test's counts start after the load.
        backend.clearRequests();
    }
    QList<RecordedRequest> writes() const { return backend.requestsTo("PATCH", "/rest/v1/profiles"); }
    // Advances virtual time, then lets the local double answer what the timers sent.
    void advance(std::chrono::milliseconds by)
    {
        // Moving the clock fires the timers that are due. The turns of the event loop are bounded,
        // so a reply may still be on its way afterwards; tests that need the reply wait for it
        // separately.
        clock.advance(by);
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
    }
    bool waitForState(const QString &name)
    {
        // The 5000 ms are real time. The virtual clock stands still during this wait, so no delay
        // of the model can run out in it.
        return test::waitUntil([&] { return model.saveStateName() == name; }, 5000);
    }
    // A revision that was never stored reads as 0, so 0 means that no write has succeeded yet.
    int revision() const { return standard.intValue(u"dictationVocabRev"_s).value_or(0); }

    // Declared before the model, which is built from it and has to be destroyed first.
    ProfileGateway profiles{service};
    DictionaryViewModel model{{service, profiles, clock}};
};

TEST_F(DictionaryViewModelTest, LoadSortsTheWordsAndSanitizesTheReplacements)
{
    // Of the four pairs two survive: "TAH VEE" repeats "tah vee" in other letters, so the first
    // one stays, and "ab" has nothing but spaces as its replacement. The remaining two come out
    // sorted by their left side.
    signInAndLoad({{"custom_vocabulary", {"zeta", "Alpha", "beta"}},
                   {"vocabulary_replacements",
                    Json::array({{{"from", "tah vee"}, {"to", "Tavi"}}, {{"from", "TAH VEE"}, {"to", "x"}},
                                 {{"from", "ab"}, {"to", "  "}}, {{"from", "Kubernetes"}, {"to", "k8s"}}})}});
    EXPECT_EQ(model.words(), (QStringList{u"Alpha"_s, u"beta"_s, u"zeta"_s}));
    ASSERT_EQ(model.replacements().size(), 2);
    EXPECT_EQ(model.replacements()[0], (VocabularyReplacement{u"Kubernetes"_s, u"k8s"_s}));
    EXPECT_EQ(model.replacements()[1], (VocabularyReplacement{u"tah vee"_s, u"Tavi"_s}));
    EXPECT_EQ(model.saveStateName(), u"idle"_s);

    // A query of spaces filters nothing out. "ET" is found inside "beta" and "zeta" whatever the
    // case, and "tavi" is found in the right side of a pair whose left side is "tah vee".
    EXPECT_EQ(model.filteredWords(u"  "_s).size(), 3);
    EXPECT_EQ(model.filteredWords(u"ET"_s), (QStringList{u"beta"_s, u"zeta"_s}));
    EXPECT_EQ(model.filteredReplacements(u"tavi"_s).size(), 1);
}

TEST_F(DictionaryViewModelTest, AdditionsAreRefusedWithTheirSentence)
{
    signInAndLoad();
    QStringList hundred;
    for (int i = 0; i < 100; ++i)
        hundred.append(u"word%1"_s.arg(i, 3, 10, QLatin1Char('0')));
    QList<VocabularyReplacement> fifty;
    for (int i = 0; i < 50; ++i)
        fifty.append({u"term%1"_s.arg(i, 2, 10, QLatin1Char('0')), u"text"_s});

    // An empty replacement makes the entry a word, otherwise it is a pair, and each kind has its
    // own limit: 100 words or 50 replacements. The length limit lies between 60, accepted, and 61,
    // refused, and spaces and line ends at the sides do not count towards the minimum of 2. A full
    // list still accepts an entry it already holds, since its size does not grow.
    const struct
    {
        const char *name;
        QString term;
        QString replacement;
        bool full;
        bool accepted;
        QString error;
    } cases[] = {
        {"one character", u"x"_s, {}, false, false, u"Terms need at least 2 characters."_s},
        {"one character in spaces", u"  x \n"_s, {}, false, false, u"Terms need at least 2 characters."_s},
        {"61-character term", QString(61, u'a'), {}, false, false, u"Entries are limited to 60 characters."_s},
        {"61-character text", u"ok"_s, QString(61, u'b'), false, false, u"Entries are limited to 60 characters."_s},
        {"60-character text", u"ok"_s, QString(60, u'b'), false, true, {}},
        {"sides equal ignoring case", u"Tavi"_s, u"tAVI"_s, false, false, u"The two sides are identical — add it as a word instead."_s},
        {"a hundred and first word", u"fresh"_s, {}, true, false, u"Dictionary is full (100 words)."_s},
        {"a fifty-first replacement", u"fresh"_s, u"new"_s, true, false, u"Dictionary is full (50 replacements)."_s},
        {"a held word in other letters when full", u"WORD042"_s, {}, true, true, {}},
        {"new text for a held term when full", u"TERM07"_s, u"better"_s, true, true, {}},
    };
    for (const auto &c : cases) {
        // Both lists are set again for each row, so an entry accepted in one row cannot affect the
        // next.
        model.setWords(c.full ? hundred : QStringList());
        model.setReplacements(c.full ? fifty : QList<VocabularyReplacement>());
        EXPECT_EQ(model.addEntry(c.term, c.replacement), c.accepted) << c.name;
        // An accepted entry also has to clear the sentence left by an earlier refusal: the
        // 60-character row follows a refused one and expects no text.
        EXPECT_EQ(model.inputErrorText(), c.error) << c.name;
    }
    // The held term got its new text (in the letters typed) and kept its single place.
    EXPECT_EQ(model.replacements().size(), 50);
    // These checks read what the last row left behind, so a row added after the "TERM07" one would
    // change what they see.
    EXPECT_EQ(model.words().size(), 100);
    EXPECT_TRUE(model.replacements().contains(VocabularyReplacement{u"TERM07"_s, u"better"_s}));
}

TEST_F(DictionaryViewModelTest, ABurstOfAdditionsIsWrittenOnceAndTheRevisionRisesOnSuccessOnly)
{
    signInAndLoad();
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, profileRow()));
    // The additions fall at 0, 400 and 800 ms, and each one starts the 900 ms wait again. Nothing
    // is sent up to 1699 ms and the single write goes out at 1700 ms; a wait counted from the
    // first addition would have ended at 900 ms, inside the 899 ms step.
    EXPECT_TRUE(model.addEntry(u"Quorvel"_s, {}));
    advance(400ms);
    EXPECT_TRUE(model.addEntry(u"tuvo"_s, {}));
    advance(400ms);
    EXPECT_TRUE(model.addEntry(u"Cortivane"_s, {}));
    EXPECT_TRUE(model.addEntry(u"quorvel"_s, {})) << "already there: nothing changes";
    advance(899ms);
    EXPECT_TRUE(writes().isEmpty());
    advance(1ms);
    ASSERT_TRUE(waitForState(u"saved"_s));
    ASSERT_EQ(writes().size(), 1);
    EXPECT_EQ(writes()[0].json()["custom_vocabulary"], Json::array({"Cortivane", "Quorvel", "tuvo"}));
    // One successful write raises the revision by one, however many additions it carries.
    EXPECT_EQ(revision(), 1);

    // "saved" is shown for 2000 ms of virtual time. The wait for the state above moved no virtual
    // time, so the boundary can be checked to the millisecond.
    advance(1999ms);
    EXPECT_EQ(model.saveStateName(), u"saved"_s);
    advance(1ms);
    EXPECT_EQ(model.saveStateName(), u"idle"_s);

    backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::json(500, {{"message", "profiles are read-only"}}));
    // Deleting ignores case: "TUVO" removes the held "tuvo".
    model.deleteWord(u"TUVO"_s);
    EXPECT_EQ(model.words(), (QStringList{u"Cortivane"_s, u"Quorvel"_s}));
    advance(900ms);
    ASSERT_TRUE(waitForState(u"error"_s));
    EXPECT_FALSE(model.saveStateMessage().isEmpty());
    // The failed write leaves the revision at the 1 it got from the first write.
    EXPECT_EQ(revision(), 1);
    EXPECT_EQ(model.words().size(), 2) << "the lists stay as edited";
}

TEST_F(DictionaryViewModelTest, ReplacementsAreWrittenSanitizedOnTheirOwnSchedule)
{
    // A word is present from the start, so its absence from the write below shows that an
    // unchanged list is left out of the body, not that there was nothing to send.
    signInAndLoad({{"custom_vocabulary", {"Alpha"}}});
    // Both sides are trimmed, as the body of the write shows.
    EXPECT_TRUE(model.addEntry(u" tah vee "_s, u" Tavi "_s));
    advance(900ms);
    ASSERT_TRUE(waitForState(u"saved"_s));
    ASSERT_EQ(writes().size(), 1);
    const Json body = writes()[0].json();
    EXPECT_EQ(body["vocabulary_replacements"], Json::array({{{"from", "tah vee"}, {"to", "Tavi"}}}));
    EXPECT_FALSE(body.contains("custom_vocabulary"));

    model.deleteReplacement(u"tah vee"_s, u"Tavi"_s);
    advance(900ms);
    // Waits for the number of writes instead of the state, which could still be showing the
    // "saved" of the first write: that lasts 2000 ms and only 900 have passed.
    ASSERT_TRUE(test::waitUntil([&] { return writes().size() == 2; }, 5000));
    // A list that has become empty is sent as an empty array, so that the stored one is cleared.
    EXPECT_EQ(writes()[1].json()["vocabulary_replacements"], Json::array());
}

TEST_F(DictionaryViewModelTest, NothingIsWrittenUntilTheSignedInUsersProfileHasLoaded)
{
    signIn();
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(503, {{"message", "unavailable"}}));
    runTask(model.load());
    EXPECT_EQ(model.saveStateName(), u"error"_s);
    EXPECT_TRUE(model.saveStateMessage().startsWith(u"Couldn't load your dictionary: "_s))
        << model.saveStateMessage().toStdString();

    // After a failed load an addition is still accepted into the list on screen; what is held back
    // is the write, even once its wait has passed.
    EXPECT_TRUE(model.addEntry(u"Quorvel"_s, {}));
    advance(900ms);
    EXPECT_TRUE(writes().isEmpty()) << "a write now would replace the backend's list with one word";
    EXPECT_EQ(model.saveStateName(), u"error"_s);
    EXPECT_EQ(revision(), 0);

    // Once the profile loads, the lists come from it and writes go out again.
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, profileRow({{"custom_vocabulary", {"Tuvo"}}})));
    runTask(model.load());
    EXPECT_EQ(model.saveStateName(), u"idle"_s);
    // The word added after the failed load is gone: its write never went out and the loaded list
    // took its place. It has to be added again below.
    EXPECT_EQ(model.words(), QStringList{u"Tuvo"_s});
    EXPECT_TRUE(model.addEntry(u"Quorvel"_s, {}));
    advance(900ms);
    ASSERT_TRUE(test::waitUntil([&] { return writes().size() == 1; }, 5000));
    EXPECT_EQ(writes()[0].json()["custom_vocabulary"], Json::array({"Tuvo", "Quorvel"}));
}

TEST_F(DictionaryViewModelTest, SignedOutTheLoadFailsAndNothingIsSent)
{
    // There is no sign-in here, so the load ends in an error without asking the backend.
    runTask(model.load());
    EXPECT_EQ(model.saveStateName(), u"error"_s);
    EXPECT_TRUE(model.addEntry(u"Quorvel"_s, {}));
    advance(900ms);
    // Looks at requests of all kinds, so a profile read would fail the test as much as a write.
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(DictionaryViewModelTest, AWordDeleteShowsTheReplacementsStoredNowNotTheOnesReadBefore)
{
    signIn();
    // Plays the stored profile row. Both handlers hold it by reference, so a change made later in
    // the test shows in the next read.
    Json stored = profileRow({{"custom_vocabulary", {"alpha", "beta"}},
                              {"vocabulary_replacements", Json::array({{{"from", "tah vee"}, {"to", "Tavi"}}})}});
    backend.on("GET", "/rest/v1/profiles", [&](const RecordedRequest &) { return ScriptedReply::json(200, stored); });
    backend.on("PATCH", "/rest/v1/profiles", [&](const RecordedRequest &request) {
        const Json body = request.json();
        // A write changes just the list it carries, so a read after it returns the new words
        // beside whatever replacements are stored by then.
        if (body.contains("custom_vocabulary"))
            stored["custom_vocabulary"] = body["custom_vocabulary"];
        return ScriptedReply::oneRowChanged();
    });
    runTask(model.load());
    ASSERT_EQ(model.replacements().size(), 1);

    // Another device adds a replacement; then a word is deleted here.
    stored["vocabulary_replacements"].push_back({{"from", "kube"}, {"to", "Kubernetes"}});
    model.deleteWord(u"alpha"_s);
    advance(DictionaryViewModel::saveDelay);
    ASSERT_TRUE(waitForState(u"saved"_s));
    EXPECT_EQ(model.words(), QStringList{u"beta"_s});
    EXPECT_EQ(model.replacements(),
              (QList<VocabularyReplacement>{{u"kube"_s, u"Kubernetes"_s}, {u"tah vee"_s, u"Tavi"_s}}))
        << "the words' write read the profile again, replacements and all";
    ASSERT_EQ(writes().size(), 1);
    // Sending the replacements read earlier along with the words would have erased the pair the
    // other device added.
    EXPECT_FALSE(writes()[0].json().contains("vocabulary_replacements"));
}

TEST_F(DictionaryViewModelTest, DeletingAWordTakesEverySpellingButAReplacementOnlyItsExactPair)
{
    signInAndLoad({{"custom_vocabulary", {"Tuvo", "tuvo", "TUVO", "Tuvon"}},
                   {"vocabulary_replacements",
                    Json::array({{{"from", "tah vee"}, {"to", "Tavi"}}, {{"from", "kay eight"}, {"to", "k8s"}}})}});
    // The order of the rows matters: the two near misses have to run while both pairs are still
    // there, and the exact pair comes last.
    const struct
    {
        const char *name;
        QString from;
        QString to;
        int replacementsLeft;
    } replacementCases[] = {
        {"other case on the left", u"TAH VEE"_s, u"Tavi"_s, 2},
        {"other case on the right", u"tah vee"_s, u"tavi"_s, 2},
        {"the exact pair", u"tah vee"_s, u"Tavi"_s, 1},
    };
    for (const auto &c : replacementCases) {
        model.deleteReplacement(c.from, c.to);
        EXPECT_EQ(model.replacements().size(), c.replacementsLeft) << c.name;
    }
    model.deleteWord(u"tUVO"_s);
    EXPECT_EQ(model.words(), QStringList{u"Tuvon"_s}) << "every spelling of the word, nothing that only contains it";
    advance(900ms);
    // The two deletions touch different lists, and each list is written by a request of its own.
    ASSERT_TRUE(test::waitUntil([&] { return writes().size() == 2; }, 5000));
}

TEST_F(DictionaryViewModelTest, EditsWaitForTheLoadAndAReloadKeepsAnEditNotYetWritten)
{
    signIn();
    backend.on("GET", "/rest/v1/profiles",
               ScriptedReply::heldUntilReleased(ScriptedReply::json(200, profileRow({{"custom_vocabulary", {"Tuvo"}}}))));
    EXPECT_FALSE(model.editable()) << "nothing loaded yet";
    // Started without waiting for its end, because the reply is held and the load cannot finish
    // until it is released.
    model.startLoad();
    ASSERT_TRUE(test::waitUntil([&] { return !backend.requestsTo("GET", "/rest/v1/profiles").isEmpty(); }, 5000));
    EXPECT_FALSE(model.addEntry(u"Quorvel"_s, {})) << "the load's answer would overwrite it";
    model.deleteWord(u"Tuvo"_s);
    EXPECT_TRUE(model.words().isEmpty());
    // A refusal during the load gives no sentence, unlike the refusals for an entry that is itself
    // at fault.
    EXPECT_TRUE(model.inputErrorText().isEmpty());
    backend.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return model.editable(); }, 5000));
    EXPECT_EQ(model.words(), QStringList{u"Tuvo"_s});

    // An edit still in its wait survives a reload (the tab shown again) and is then written as edited.
    EXPECT_TRUE(model.addEntry(u"Quorvel"_s, {}));
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, profileRow({{"custom_vocabulary", {"Tuvo"}}})));
    // No virtual time has passed since the addition, so its 900 ms wait is still running when this
    // reload replies with a list that lacks the word.
    runTask(model.load());
    EXPECT_EQ(model.words(), (QStringList{u"Quorvel"_s, u"Tuvo"_s}));
    advance(900ms);
    ASSERT_TRUE(test::waitUntil([&] { return writes().size() == 1; }, 5000));
    EXPECT_EQ(writes()[0].json()["custom_vocabulary"], Json::array({"Tuvo", "Quorvel"}));
}

TEST_F(DictionaryViewModelTest, AnEditStillWaitingIsWrittenWhenThePageGoes)
{
    signIn();
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, profileRow({{"custom_vocabulary", {"Tuvo"}}})));
    // Made on the heap so that the test can destroy it in the middle of a wait. The fixture's own
    // model stays alive but is not edited, so the writes counted here come from this one.
    auto page = std::make_unique<DictionaryViewModel>(DictionaryViewModel::Collaborators{service, profiles, clock});
    runTask(page->load());
    EXPECT_TRUE(page->addEntry(u"tah vee"_s, u"Tavi"_s));
    EXPECT_TRUE(page->addEntry(u"Quorvel"_s, {}));
    // Well short of the 900 ms, so the writes that follow come from the destruction and not from
    // the timer.
    advance(400ms);
    page.reset();
    ASSERT_TRUE(test::waitUntil([&] { return writes().size() == 2; }, 5000)) << "both lists, at once";
    QList<Json> bodies{writes()[0].json(), writes()[1].json()};
    // The two writes may arrive in either order, so each is found by the list it carries.
    const auto words = std::find_if(bodies.begin(), bodies.end(), [](const Json &b) { return b.contains("custom_vocabulary"); });
    const auto replacements =
        std::find_if(bodies.begin(), bodies.end(), [](const Json &b) { return b.contains("vocabulary_replacements"); });
    ASSERT_TRUE(words != bodies.end() && replacements != bodies.end());
    EXPECT_EQ((*words)["custom_vocabulary"], Json::array({"Tuvo", "Quorvel"}));
    EXPECT_EQ((*replacements)["vocabulary_replacements"], Json::array({{{"from", "tah vee"}, {"to", "Tavi"}}}));
    // Brings the time since the additions to 1300 ms, past the end of the original wait.
    advance(900ms);
    EXPECT_EQ(writes().size(), 2) << "nothing more once the wait would have ended";
}

TEST_F(DictionaryViewModelTest, QuittingWaitsForAnEditStillInItsWait)
{
    signIn();
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, profileRow({{"custom_vocabulary", {"Tuvo"}}})));
    // Declared before the page, which keeps a pointer to it, so that it is destroyed after the
    // page.
    ExitWork exitWork{clock};
    DictionaryViewModel page{{service, profiles, clock, &exitWork}};
    runTask(page.load());
    EXPECT_TRUE(page.addEntry(u"Quorvel"_s, {}));
    // The clock is not advanced, so the save delay cannot have ended by itself; finishing the exit
    // work has to bring the write forward. An empty result means that no work was cut short within
    // the five seconds.
    const QMap<ExitWork::Kind, int> cutShort = runTask(exitWork.finish(std::chrono::seconds(5)));
    EXPECT_TRUE(cutShort.isEmpty());
    ASSERT_EQ(writes().size(), 1) << "written before the process ends, not 0.9 s later";
    EXPECT_EQ(writes()[0].json()["custom_vocabulary"], Json::array({"Tuvo", "Quorvel"}));
}

} // namespace
} // namespace quorvel::test
