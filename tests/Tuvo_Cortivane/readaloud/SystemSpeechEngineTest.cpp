/*
 * Tests the way from text to spoken message: the markup with its word marks, the choice of rate
 * and voice, the language guess, and the engine that joins them. The engine runs against an
 * in-memory synthesizer that keeps each message it is given; the tests answer with begun, mark and
 * ended events by message id and compare the engine's callbacks. Messages are numbered in the
 * order they were spoken across pauses and restarts, so old numbers serve to send late events.
 * Playing needs a prior prepare().
 */
#include "SpeechMarkup.h"
#include "SystemSpeechEngine.h"
#include "SystemVoiceChoice.h"
#include "speech/InMemorySpeechSynthesizer.h"
#include "speech/LanguageGuess.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(SpeechMarkupTest, MarksEachWordByGraphemeOffsetAndEscapes)
{
    struct Case
    {
        QString unit;
        int from;
        QString ssml;
        int graphemes;
    };
    // A mark's name is the word's offset in the unit, counted in graphemes of the plain text. In
    // "a < b & c" the b is the fifth grapheme, so its mark is 4, although "<" is written as four
    // characters of markup. Symbols get no mark of their own but still count towards the total of
    // 9.
    const QList<Case> cases{
        {u"Read this."_s, 0, u"<speak><mark name=\"0\"/>Read <mark name=\"5\"/>this.<break time=\"100ms\"/></speak>"_s,
         10},
        // A thumbs-up with a skin tone is four UTF-16 units but one grapheme.
        {u"\U0001F44D\U0001F3FD ok go"_s, 0,
         u"<speak>\U0001F44D\U0001F3FD <mark name=\"2\"/>ok <mark name=\"5\"/>go<break time=\"100ms\"/></speak>"_s, 7},
        {u"a < b & c"_s, 0,
         u"<speak><mark name=\"0\"/>a &lt; <mark name=\"4\"/>b &amp; <mark name=\"8\"/>c<break time=\"100ms\"/></speak>"_s,
         9},
        // Resuming at a word keeps the whole unit's offsets.
        {u"one two three"_s, 4,
         u"<speak><mark name=\"4\"/>two <mark name=\"8\"/>three<break time=\"100ms\"/></speak>"_s, 13},
    };
    for (const Case &c : cases) {
        const MarkedSpeech marked = markedSpeech(c.unit, c.from);
        EXPECT_EQ(marked.ssml, c.ssml) << c.unit.toStdString();
        EXPECT_EQ(marked.graphemes, c.graphemes) << c.unit.toStdString();
    }
    // Plain speech is escaped too, but has neither marks nor the closing break.
    EXPECT_EQ(plainSpeech(u"<x>"_s), u"<speak>&lt;x&gt;</speak>"_s);
}

TEST(SystemVoiceChoiceTest, RateFollowsSpeedUpToTheFastest)
{
    EXPECT_EQ(systemSpeechRate(1.0), 0);
    EXPECT_EQ(systemSpeechRate(1.5), 50);
    EXPECT_EQ(systemSpeechRate(0.5), -50);
    // The rate is the distance from normal speed in percent, so 2.5 would give 150; it is held at
    // 100.
    EXPECT_EQ(systemSpeechRate(2.5), 100);
}

TEST(SystemVoiceChoiceTest, PicksAVoiceForTheTextsLanguage)
{
    const SynthesisVoice us{u"english-us"_s, u"en-US"_s, {}};
    // This tag has an underscore, yet the preferred "en-GB" finds it below, so both spellings have
    // to count as the same.
    const SynthesisVoice gb{u"english-gb"_s, u"en_GB"_s, {}};
    const SynthesisVoice de{u"german"_s, u"de"_s, {}};
    const SynthesisVoice at{u"german-at"_s, u"de-AT"_s, {}};
    struct Case
    {
        QList<SynthesisVoice> voices;
        QString identifier;
        std::optional<QString> language;
        QStringList preferred;
        std::optional<SynthesisVoice> chosen;
    };
    // The language is matched first and the region only decides among the voices that are left:
    // for German text "de-AT" is a German voice like "de", and wins only when the user prefers it.
    // No result means that the choice is left to the synthesizer.
    const QList<Case> cases{
        // German text, English voice stored: the best German voice; with none installed, the English one.
        {{us, de, at}, u"english-us"_s, u"de"_s, {u"en-US"_s}, de},
        {{us, gb}, u"english-us"_s, u"de"_s, {u"en-US"_s}, us},
        {{us, de, at}, u"english-us"_s, u"de"_s, {u"de-AT"_s}, at},
        // No stored voice: the user's preferred variant wins, else the first.
        {{us, gb}, {}, u"en"_s, {u"en-GB"_s, u"en-US"_s}, gb},
        {{us, gb}, {}, u"en"_s, {u"fr-FR"_s}, us},
        // A stored voice that suits the language, or no language known: that voice.
        {{us, gb}, u"english-gb"_s, u"en"_s, {u"en-US"_s}, gb},
        {{us, de}, u"german"_s, std::nullopt, {}, de},
        // Nothing known: the synthesizer's default.
        {{us}, {}, std::nullopt, {}, std::nullopt},
        {{us}, u"gone"_s, std::nullopt, {}, std::nullopt},
        {{us}, {}, u"ja"_s, {}, std::nullopt},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        EXPECT_EQ(chooseSystemVoice(c.voices, c.identifier, c.language, c.preferred), c.chosen) << "case " << i;
    }
}

TEST(LanguageGuessTest, TellsGermanFromEnglish)
{
    EXPECT_EQ(guessLanguage(u"Der schnelle braune Fuchs springt über den faulen Hund und läuft dann nach Hause."_s),
              u"de"_s);
    EXPECT_EQ(guessLanguage(u"The quick brown fox jumps over the lazy dog and then runs all the way home."_s),
              u"en"_s);
    EXPECT_EQ(guessLanguage(QString()), std::nullopt);
    // Digits say nothing about the language, so there is no guess instead of a default one.
    EXPECT_EQ(guessLanguage(u"12345 678"_s), std::nullopt);
}

class SystemSpeechEngineTest : public ::testing::Test
{
protected:
    // The guess is fixed to German, so a text prepared without a language gets the German voice,
    // while one prepared with "en" shows that the given language goes first. The callbacks write
    // into one list, which makes their order testable too.
    SystemSpeechEngineTest()
    {
        synthesizer->installed = {{u"english"_s, u"en"_s, {}}, {u"german"_s, u"de"_s, {}}};
        engine = std::make_unique<SystemSpeechEngine>(SystemSpeechEngine::Setup{
            .synthesizer = synthesizer,
            .voiceProvider = [this] { return voice; },
            .preferredLanguages = [] { return QStringList{u"en-GB"_s}; },
            .guessLanguage = [](const QString &) { return std::optional<QString>(u"de"_s); },
        });
        engine->onUnitChange = [this](int index) { reports << u"unit %1"_s.arg(index); };
        engine->onUnitProgress = [this](double fraction) { reports << u"progress %1"_s.arg(fraction); };
        engine->onFinish = [this] { reports << u"finish"_s; };
        engine->onFailure = [this](const QString &message) { reports << message; };
    }

    // Takes the position in the list of spoken messages and looks up the id. Cancelled messages
    // stay in that list, so a test can still report on them.
    void report(SpeechEvent::Kind kind, qsizetype message, const QString &mark = {})
    {
        synthesizer->report(kind, synthesizer->spoken.at(message).id, mark);
    }

    // Shared with the engine, so the test can script it and read what was spoken.
    std::shared_ptr<InMemorySpeechSynthesizer> synthesizer = std::make_shared<InMemorySpeechSynthesizer>();
    QString voice;
    std::unique_ptr<SystemSpeechEngine> engine;
    QStringList reports;
};

TEST_F(SystemSpeechEngineTest, QueuesEveryUnitAndReportsMarksAndTheLastEnd)
{
    engine->prepare({u"Eins zwei."_s, u"Drei vier."_s}, std::nullopt);
    engine->play(0, 1.5);
    // Both units are queued at once, not one after the other's end.
    ASSERT_EQ(synthesizer->spoken.size(), 2);
    EXPECT_EQ(synthesizer->spoken.at(0).voice, u"german"_s);
    EXPECT_EQ(synthesizer->spoken.at(0).rate, 50);
    EXPECT_TRUE(synthesizer->spoken.at(1).ssml.contains(u"Drei"_s));

    report(SpeechEvent::Kind::begun, 0);
    report(SpeechEvent::Kind::mark, 0, u"0"_s);
    report(SpeechEvent::Kind::mark, 0, u"5"_s);
    report(SpeechEvent::Kind::ended, 0);
    report(SpeechEvent::Kind::begun, 1);
    report(SpeechEvent::Kind::mark, 1, u"5"_s);
    report(SpeechEvent::Kind::ended, 1);
    // Both texts have 10 graphemes, so mark 5 is half the unit. The end of the first message
    // reports nothing, as the next one's start announces the new unit; only the last end gives
    // full progress and the finish.
    EXPECT_EQ(reports, (QStringList{u"unit 0"_s, u"progress 0"_s, u"progress 0.5"_s, u"unit 1"_s, u"progress 0.5"_s,
                                    u"progress 1"_s, u"finish"_s}));
}

TEST_F(SystemSpeechEngineTest, PauseCancelsAndResumeStartsAtTheLastWord)
{
    engine->prepare({u"one two three"_s, u"four"_s}, u"en"_s);
    engine->play(0, 1.0);
    report(SpeechEvent::Kind::begun, 0);
    report(SpeechEvent::Kind::mark, 0, u"4"_s);
    const int cancelsBefore = synthesizer->cancels;
    engine->pause();
    EXPECT_EQ(synthesizer->cancels, cancelsBefore + 1);
    // Late reports of the cancelled message change nothing.
    report(SpeechEvent::Kind::mark, 0, u"8"_s);
    reports.clear();

    engine->resume(1.0);
    // Messages 2 and 3 are new: the rest of the interrupted unit and the whole unit after it.
    ASSERT_EQ(synthesizer->spoken.size(), 4);
    // This also proves that the late mark 8 was ignored: had it counted, the speech would go on at
    // "three".
    EXPECT_EQ(synthesizer->spoken.at(2).ssml,
              u"<speak><mark name=\"4\"/>two <mark name=\"8\"/>three<break time=\"100ms\"/></speak>"_s);
    report(SpeechEvent::Kind::begun, 2);
    report(SpeechEvent::Kind::mark, 2, u"8"_s);
    // The fraction refers to the whole unit of 13 graphemes, not to the shortened message, so the
    // progress does not jump back after a pause.
    EXPECT_EQ(reports, (QStringList{u"unit 0"_s, u"progress %1"_s.arg(8.0 / 13.0)}));

    // A changed speed starts the unit again from its beginning.
    engine->pause();
    engine->resume(2.0);
    // The last mark was 8, but at the new speed the unit is read from its first word, followed by
    // the second unit again.
    ASSERT_EQ(synthesizer->spoken.size(), 6);
    EXPECT_TRUE(synthesizer->spoken.at(4).ssml.startsWith(u"<speak><mark name=\"0\"/>one"_s));
    EXPECT_EQ(synthesizer->spoken.at(4).rate, 100);
}

TEST_F(SystemSpeechEngineTest, SpeedStopAndRangeRules)
{
    engine->prepare({u"a b"_s, u"c d"_s}, u"en"_s);
    // The units are 0 and 1, so a start at 2 is out of range and speaks nothing.
    engine->play(2, 1.0);
    EXPECT_TRUE(synthesizer->spoken.isEmpty());
    engine->play(1, 1.0);
    ASSERT_EQ(synthesizer->spoken.size(), 1);
    report(SpeechEvent::Kind::begun, 0);

    // A difference of 0.005 is not worth a restart. A real change below speaks the current unit
    // again as a new message with the new rate; unit 0 is not sent again.
    engine->setSpeed(1.005);
    EXPECT_EQ(synthesizer->spoken.size(), 1);
    engine->setSpeed(1.5);
    ASSERT_EQ(synthesizer->spoken.size(), 2);
    EXPECT_EQ(synthesizer->spoken.at(1).rate, 50);
    EXPECT_TRUE(synthesizer->spoken.at(1).ssml.contains(u"c "_s));

    reports.clear();
    engine->stop();
    // These events belong to the newest message, so they are dropped because of the stop and not
    // because a later message replaced it.
    report(SpeechEvent::Kind::begun, 1);
    report(SpeechEvent::Kind::mark, 1, u"2"_s);
    report(SpeechEvent::Kind::ended, 1);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(SystemSpeechEngineTest, SampleReportsNothing)
{
    voice = u"english"_s;
    // The voice passed in wins over the stored one. The sample is sent without marks, and its
    // events must not look like a reading's progress.
    engine->speakSample(u"Hello."_s, u"german"_s, 1.0);
    ASSERT_EQ(synthesizer->spoken.size(), 1);
    EXPECT_EQ(synthesizer->spoken.at(0).voice, u"german"_s);
    EXPECT_EQ(synthesizer->spoken.at(0).ssml, u"<speak>Hello.</speak>"_s);
    report(SpeechEvent::Kind::begun, 0);
    report(SpeechEvent::Kind::ended, 0);
    engine->speakSample(u"Hello."_s, u"missing"_s, 1.0);
    // A voice that is not installed is not passed on by its name.
    EXPECT_EQ(synthesizer->spoken.at(1).voice, QString());
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(SystemSpeechEngineTest, WithoutSpeechDispatcherEveryStartFails)
{
    // An engine without a synthesizer can still be used: each start ends in the failure callback,
    // with the same message as a synthesizer that refuses.
    SystemSpeechEngine missing;
    QStringList failures;
    missing.onFailure = [&failures](const QString &message) { failures << message; };
    missing.prepare({u"a"_s}, u"en"_s);
    missing.play(0, 1.0);
    EXPECT_EQ(failures, QStringList{SystemSpeechEngine::missingMessage});

    synthesizer->refuses = true;
    engine->prepare({u"a"_s}, u"en"_s);
    engine->play(0, 1.0);
    EXPECT_EQ(reports, QStringList{SystemSpeechEngine::missingMessage});
}


// A start waits for the synthesizer's answer and its voices; what the synthesizer says meanwhile decides it.
TEST_F(SystemSpeechEngineTest, AStartWaitsForTheSynthesizersAnswer)
{
    const QString notAnswering = SystemSpeechEngine::notAnsweringMessage;
    const QString missing = SystemSpeechEngine::missingMessage;
    // Each story starts a reading while the answer is held back, may act in between, and then lets
    // the answer come. Both a stop and a pause withdraw the waiting start, so a ready synthesizer
    // afterwards speaks nothing and no failure is shown.
    const struct
    {
        const char *story;
        // Between the start and the answer.
        std::function<void(SystemSpeechEngine &)> meanwhile;
        SynthesizerAvailability answer;
        qsizetype spoken;
        QStringList reports;
    } cases[] = {
        {"answered", {}, SynthesizerAvailability::ready, 2, {}},
        {"stopped first", [](SystemSpeechEngine &e) { e.stop(); }, SynthesizerAvailability::ready, 0, {}},
        {"paused first", [](SystemSpeechEngine &e) { e.pause(); }, SynthesizerAvailability::ready, 0, {}},
        {"not answering", {}, SynthesizerAvailability::notAnswering, 0, {notAnswering}},
        {"unavailable", {}, SynthesizerAvailability::unavailable, 0, {missing}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.story);
        // Every story gets a fresh synthesizer and engine, so the counts start at zero. The
        // fixture's member is replaced so that report() talks to the new one.
        synthesizer = std::make_shared<InMemorySpeechSynthesizer>();
        synthesizer->installed = {{u"english"_s, u"en"_s, {}}, {u"german"_s, u"de"_s, {}}};
        synthesizer->holdsAnswer = true;
        engine = std::make_unique<SystemSpeechEngine>(SystemSpeechEngine::Setup{.synthesizer = synthesizer});
        reports.clear();
        engine->onFailure = [this](const QString &message) { reports << message; };
        // The language is given because this engine is set up without a guesser.
        engine->prepare({u"Eins."_s, u"Zwei."_s}, u"de"_s);
        engine->play(0, 1.0);
        EXPECT_EQ(synthesizer->asks, 1);
        EXPECT_EQ(synthesizer->availability(), SynthesizerAvailability::checking);
        // Calling an empty std::function would throw.
        if (c.meanwhile)
            c.meanwhile(*engine);
        synthesizer->setAvailability(c.answer);
        ASSERT_EQ(synthesizer->spoken.size(), c.spoken);
        if (c.spoken > 0)
            EXPECT_EQ(synthesizer->spoken.at(0).voice, u"german"_s) << "chosen from the voices that came";
        EXPECT_EQ(reports, c.reports);
    }

    // A reading under way whose service stops answering ends with the sentence, and its late reports are dropped.
    synthesizer->holdsAnswer = false;
    // Goes on with the engine of the last story, whose two units are still prepared and which has
    // spoken nothing so far.
    synthesizer->setAvailability(SynthesizerAvailability::ready);
    engine->onUnitChange = [this](int index) { reports << u"unit %1"_s.arg(index); };
    reports.clear();
    engine->play(0, 1.0);
    ASSERT_EQ(synthesizer->spoken.size(), 2);
    const int cancels = synthesizer->cancels;
    synthesizer->setAvailability(SynthesizerAvailability::notAnswering);
    EXPECT_EQ(reports, QStringList{notAnswering});
    // The queued messages are cancelled as well, so the service does not read on after the failure
    // was shown.
    EXPECT_GT(synthesizer->cancels, cancels);
    report(SpeechEvent::Kind::begun, 0);
    EXPECT_EQ(reports, QStringList{notAnswering});
    // It answers again: the next start speaks, and a message it refuses later fails the reading.
    synthesizer->setAvailability(SynthesizerAvailability::ready);
    engine->play(0, 1.0);
    ASSERT_EQ(synthesizer->spoken.size(), 4);
    // Message 3 is the second unit, still waiting behind message 2. Its refusal fails the whole
    // reading, so the start of message 2 reported afterwards is dropped.
    report(SpeechEvent::Kind::refused, 3);
    report(SpeechEvent::Kind::begun, 2);
    EXPECT_EQ(reports, (QStringList{notAnswering, missing}));
}

} // namespace
} // namespace quorvel::test
