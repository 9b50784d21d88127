/*
 * Drives the reader with scripted parts: synthesis, audio players and time are under the test's
 * control, and the system voice only records what it is asked. The reader packs sentences into
 * units, hands them to the natural or the system engine, and follows that engine's callbacks to
 * move its index, progress and note. The tests play both sides, calling the reader as the panel
 * would and ending players or firing engine callbacks as the voice would. Preferences that decide
 * the engine are set before the reader is first asked for.
 */
#include "FakeSpeech.h"
#include "ManualClock.h"

#include "NaturalSpeechEngine.h"
#include "SpeechReader.h"
#include "SystemSpeechEngine.h"
#include "audio/ScriptedAudioPlayer.h"
#include "preferences/InMemoryPreferences.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The system voice as the reader drives it: records its starts instead of speaking.
class RecordingSystemEngine final : public SystemSpeechEngine
{
public:
    void prepare(const QStringList &units, std::optional<QString>) override { prepared = units; }
    void play(int from, double speed) override { starts << qMakePair(from, speed); }
    void speakSample(const QString &text, const QString &voice, double) override { samples << text + u'|' + voice; }

    QStringList prepared;
    QList<QPair<int, double>> starts;
    QStringList samples;
};

// The full stop counts towards the length: 40 gives 39 letters and the stop.
QString readerSentence(int length, QChar letter)
{
    QString text(length - 1, letter);
    return text + u'.';
}

class SpeechReaderTest : public ::testing::Test
{
protected:
    // Builds the reader at the first call and returns the same one afterwards, so a test can fill
    // the preferences before the reader sees them. Both engines come from factories, which the
    // reader calls when it wants an engine.
    SpeechReader &reader()
    {
        if (!made) {
            made = std::make_unique<SpeechReader>(SpeechReader::Setup{
                .preferences = &preferences,
                .makeNatural =
                    [this] {
                        return std::make_unique<NaturalSpeechEngine>(NaturalSpeechEngine::Setup{
                            .synthesize = speech.function(),
                            .players = &players,
                            .clock = &clock,
                            .voiceProvider = [this] { return SpeechReader::naturalVoice(preferences); },
                            .scratchRoot = root.path(),
                        });
                    },
                .makeSystem =
                    [this] {
                        // The reader owns the engine; the fixture keeps a plain pointer to look
                        // into it. It stays null until the reader asks for a system voice, so
                        // tests check it before use.
                        auto engine = std::make_unique<RecordingSystemEngine>();
                        system = engine.get();
                        return engine;
                    },
                .clock = &clock,
            });
        }
        return *made;
    }

    QTemporaryDir root;
    InMemoryPreferences preferences;
    FakeSpeech speech;
    ScriptedAudioPlayerFactory players;
    ManualClock clock;
    RecordingSystemEngine *system = nullptr;
    // Declared last, so it is destroyed first, while the preferences, clock, players and speech it
    // points to still exist.
    std::unique_ptr<SpeechReader> made;
};

TEST_F(SpeechReaderTest, SentencesArePackedIntoReadingUnits)
{
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << readerSentence(40, QChar(u'a' + i));
    reader().load(ten);
    // The first sentence stands alone. The middle unit holds eight sentences and seven spaces, 8 *
    // 40 + 7 = 327; a ninth would make it 368. The tenth is what remains.
    ASSERT_EQ(reader().units().size(), 3);
    EXPECT_EQ(reader().units().at(0), ten.at(0));
    EXPECT_EQ(reader().units().at(1).size(), 327);
    EXPECT_EQ(reader().units().at(2), ten.at(9));

    QStringList words;
    for (int i = 0; i < 300; ++i)
        words << u"word"_s;
    const QString long1500 = words.join(u' ');
    // 300 words of 4 letters and 299 spaces between them.
    ASSERT_EQ(long1500.size(), 1499);
    reader().load({long1500});
    EXPECT_EQ(reader().units().size(), 3);
    for (const QString &unit : reader().units()) {
        EXPECT_LE(unit.size(), 600);
        EXPECT_FALSE(unit.startsWith(u' ') || unit.endsWith(u' '));
    }
    // Joining with one space gives the text back, so the cuts fall on spaces and lose nothing but
    // the space at each cut.
    EXPECT_EQ(reader().units().join(u' '), long1500);
    EXPECT_FALSE(reader().isActive());
}

TEST_F(SpeechReaderTest, SpeedCyclesThroughItsStepsAndOnlyRealChangesAreStored)
{
    struct Case
    {
        double from;
        double next;
    };
    // A speed between two steps goes to the next one above, 1.1 to 1.25, and 2.0 wraps round to
    // 0.8.
    for (const Case &step : {Case{1.0, 1.25}, Case{2.0, 0.8}, Case{1.1, 1.25}, Case{0.805, 1.0}})
        EXPECT_DOUBLE_EQ(SpeechReader::nextSpeed(step.from), step.next) << step.from;

    // A change of 0.005 is too small to count: it is neither stored nor taken over, so the cycling
    // below starts from 1.0 and stores 1.25.
    reader().setSpeed(1.005);
    EXPECT_FALSE(preferences.contains(u"readAloud.speed"_s));
    EXPECT_DOUBLE_EQ(reader().speed(), 1.0);
    reader().cycleSpeed();
    EXPECT_EQ(preferences.doubleValue(u"readAloud.speed"_s), 1.25);
}

TEST_F(SpeechReaderTest, StoredPreferencesFallBackWhenTheyMakeNoSense)
{
    struct Case
    {
        QVariant speed;
        QString engine;
        double expectedSpeed;
        ReadAloudVoiceEngine expectedEngine;
    };
    // Zero and negative speeds fall back to 1.0, while 3.0 is kept although cycling already wraps
    // at 2.0. The engine name is compared with its case, so "System" does not select the system
    // voice.
    for (const Case &stored : {Case{0.0, u"System"_s, 1.0, ReadAloudVoiceEngine::natural},
                               Case{-2.0, u"system"_s, 1.0, ReadAloudVoiceEngine::system},
                               Case{3.0, u""_s, 3.0, ReadAloudVoiceEngine::natural}}) {
        InMemoryPreferences values;
        values.setValue(u"readAloud.speed"_s, stored.speed);
        values.setString(u"readAloud.engine"_s, stored.engine);
        SpeechReader fresh(SpeechReader::Setup{.preferences = &values});
        EXPECT_DOUBLE_EQ(fresh.speed(), stored.expectedSpeed);
        EXPECT_EQ(fresh.preferredEngine(), stored.expectedEngine) << stored.engine.toStdString();
    }
    preferences.setString(u"readAloud.naturalVoice"_s, u""_s);
    EXPECT_EQ(SpeechReader::naturalVoice(preferences), u"nova"_s);
}

TEST_F(SpeechReaderTest, ANaturalFailureGoesOnWithTheSystemVoiceAtTheSameUnitForThisReadingOnly)
{
    QStringList six;
    // At 330 characters each, two sentences joined would take 661, so every sentence becomes its
    // own unit and unit numbers equal sentence numbers.
    for (int i = 0; i < 6; ++i)
        six << readerSentence(330, QChar(u'a' + i));
    speech.failing.insert(six.at(3));
    reader().load(six);
    ASSERT_EQ(reader().units().size(), 6);
    reader().play();
    // Unit 3 is the one whose synthesis fails. The system voice is then given all the units, not
    // just the rest, so that index 3 means the same text to both engines.
    reader().playFrom(3);

    EXPECT_EQ(reader().activeEngine(), ReadAloudVoiceEngine::system);
    EXPECT_EQ(reader().engineNote(), u"Natural voice unavailable — using the system voice."_s);
    EXPECT_FALSE(reader().isBuffering());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->prepared, reader().units());
    ASSERT_EQ(system->starts.size(), 1);
    EXPECT_EQ(system->starts.first().first, 3);
    EXPECT_EQ(reader().currentIndex(), 3);

    // A failure of the system voice only shows its message.
    system->onFailure(u"no voice"_s);
    EXPECT_EQ(reader().engineNote(), u"no voice"_s);

    reader().load({u"Again."_s});
    EXPECT_EQ(reader().activeEngine(), ReadAloudVoiceEngine::natural);
    EXPECT_EQ(reader().engineNote(), std::nullopt);
}

TEST_F(SpeechReaderTest, PlayingFollowsTheEngineToTheEndAndStartsOverFromThere)
{
    reader().load({u"One."_s, u"Two."_s});
    // There are only units 0 and 1, so this start is ignored and the reader stays inactive.
    reader().playFrom(5);
    EXPECT_FALSE(reader().isActive());
    reader().play();
    EXPECT_TRUE(reader().isActive());
    EXPECT_FALSE(reader().isBuffering()) << "the audio came at once";

    reader().togglePause();
    EXPECT_TRUE(reader().isPaused());
    EXPECT_FALSE(players.last()->playing);
    reader().togglePause();
    EXPECT_TRUE(players.last()->playing);

    // The end of a unit's audio is what moves the reader on. Progress counts finished units, so 1
    // of 2 gives 0.5. The player is looked up anew each time, since the next unit may play on
    // another one.
    players.last()->end();
    EXPECT_EQ(reader().currentIndex(), 1);
    EXPECT_DOUBLE_EQ(reader().progress(), 0.5);
    players.last()->end();
    EXPECT_TRUE(reader().isFinished());
    EXPECT_TRUE(reader().isActive());
    EXPECT_DOUBLE_EQ(reader().progress(), 1.0);

    // On a finished reading the pause button starts over from the first unit instead of pausing.
    reader().togglePause();
    EXPECT_FALSE(reader().isFinished());
    EXPECT_EQ(reader().currentIndex(), 0);

    reader().stop();
    EXPECT_FALSE(reader().isActive());
    EXPECT_EQ(reader().units().size(), 2) << "the panel still shows the last text";
}

TEST_F(SpeechReaderTest, TheProgressMovesAFewTimesASecondHoweverOftenTheVoiceReportsIt)
{
    using namespace std::chrono_literals;
    preferences.setString(u"readAloud.engine"_s, u"system"_s);
    reader().load({u"One two three four five six seven eight nine ten."_s});
    reader().play();
    ASSERT_NE(system, nullptr);
    int moves = 0;
    QObject::connect(&reader(), &SpeechReader::progressChanged, [&] { ++moves; });
    // A second of the voice's marks, one every 20 ms: each move of the bar is a frame of the panel.
    for (int mark = 1; mark <= 50; ++mark) {
        clock.advance(20ms);
        system->onUnitProgress(mark / 50.0 * 0.9);
    }
    // One second of marks gives 50 reports but at most five signals. The lower bound makes sure
    // that the limit does not hold back the bar altogether.
    EXPECT_LE(moves, 5);
    EXPECT_GE(moves, 3) << "the bar stood still while the voice read";
    EXPECT_NEAR(reader().unitProgress(), 0.9, 1e-9) << "the spoken word is followed at each mark";
    reader().togglePause();
    EXPECT_NEAR(reader().progress(), 0.9, 1e-9) << "paused, the bar shows where the voice stopped";
    // A new unit moves the bar at once.
    reader().load({u"One."_s, u"Two."_s});
    reader().play();
    system->onUnitChange(1);
    // The clock has not advanced since the load, so a change of unit is shown without waiting for
    // the limit. Unit 1 of 2 starts at 0.5.
    EXPECT_DOUBLE_EQ(reader().progress(), 0.5);
}

TEST_F(SpeechReaderTest, TheSampleSentenceUsesTheChosenVoice)
{
    reader().testVoice(ReadAloudVoiceEngine::system);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->samples, QStringList{u"This is how your reading voice sounds at the current speed.|"_s});
    // The system sample bypasses the units, whereas the natural one below is loaded as a text of
    // its own and replaces them.
    EXPECT_TRUE(reader().units().isEmpty());

    preferences.setString(u"readAloud.naturalVoice"_s, u"alloy"_s);
    reader().testVoice(ReadAloudVoiceEngine::natural);
    EXPECT_EQ(reader().units(), QStringList{SpeechReader::sampleSentence});
    // The voice was stored after the reader was made, yet it is used: the provider reads the
    // preference when the engine asks.
    EXPECT_EQ(speech.voices, QStringList{u"alloy"_s});
}

} // namespace
} // namespace quorvel::test
