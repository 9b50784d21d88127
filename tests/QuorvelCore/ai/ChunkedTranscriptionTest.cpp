/*
 * Checks how a recording is sent for transcription: whole in one multipart upload, or cut into
 * equal pieces that are uploaded in turn and joined again. The first tests call the size, length
 * and language rules directly; the later ones run the service against the backend double and read
 * back the recorded uploads, the log and the temporary folder. Tests that need cutting shrink the
 * TranscriptionLimits so that a tone of a few seconds, or thirty bytes, is already too much, and
 * some pass in their own probe and export functions to watch or replace the audio steps. Checks
 * for leftover chunk folders depend on the fixture having redirected TMPDIR first.
 */
#include "AIServiceFixture.h"
#include "AudioSignals.h"

#include "ai/OpenAIError.h"
#include "ai/TranscriptionChunkFolders.h"
#include "audio/AudioFileReader.h"
#include "audio/AudioRangeExport.h"
#include "EventWait.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <atomic>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;
const QByteArray transcriptionPath = "/functions/v1/ai-proxy/audio/transcriptions";

// One recording, given by size and length, with the plan expected for it under the default limits.
struct PlanCase
{
    qint64 bytes;
    double seconds;
    int chunks; // 1: one upload
    // Compared only when chunks is above 1, so rows with a single upload leave it at 0.
    double chunkSeconds;
};

class ChunkDecision : public ::testing::TestWithParam<PlanCase>
{
};

// needsChunks is asked for each row, but make only for rows that must be cut, so a row with one
// chunk checks the decision alone.
TEST_P(ChunkDecision, SizeAndLengthDecide)
{
    const PlanCase &c = GetParam();
    const TranscriptionLimits limits;
    const bool chunked = TranscriptionChunkPlan::needsChunks(c.bytes, c.seconds, limits);
    EXPECT_EQ(chunked, c.chunks > 1) << c.bytes << " B, " << c.seconds << " s";
    if (chunked) {
        const TranscriptionChunkPlan plan = TranscriptionChunkPlan::make(c.bytes, c.seconds, limits);
        EXPECT_EQ(plan.count, c.chunks);
        // The table holds rounded lengths: 1300 s in three chunks is 433.333... s, written there
        // as 433.33, hence the tolerance. The exact check is the multiplication on the next line.
        EXPECT_NEAR(plan.chunkSeconds, c.chunkSeconds, 0.01);
        EXPECT_DOUBLE_EQ(plan.chunkSeconds * plan.count, c.seconds) << "the last chunk ends at the end";
    }
}

// The first three rows pin the edges: 24,000,000 bytes and 1200 s together still go up whole,
// while one byte or half a second more forces two chunks. The larger demand sets the count. 3000 s
// fits in three chunks, so a chunk may last at least 1000 s and 1300 s would need only two; the
// third chunk of the 45,000,000 byte row therefore comes from its size.
INSTANTIATE_TEST_SUITE_P(Table, ChunkDecision,
                         ::testing::Values(PlanCase{24'000'000, 1200, 1, 0}, PlanCase{24'000'001, 1200, 2, 600},
                                           PlanCase{24'000'000, 1200.5, 2, 600.25}, PlanCase{25'000'000, 600, 2, 300},
                                           PlanCase{10'000'000, 3000, 3, 1000}, PlanCase{45'000'000, 1300, 3, 433.33},
                                           PlanCase{1'000'000, 30, 1, 0}));

// Both a missing and an infinite length count as unknown, and then size alone decides: 1000 bytes
// go up whole, 30,000,000 must be cut although no plan can be made from the length yet. How that
// last case ends is tested with the noLength service below.
TEST(ChunkDecisionTest, AnUnknownLengthNeverChunksByItself)
{
    EXPECT_FALSE(TranscriptionChunkPlan::needsChunks(1000, std::nullopt, {}));
    EXPECT_FALSE(TranscriptionChunkPlan::needsChunks(1000, std::numeric_limits<double>::infinity(), {}));
    EXPECT_TRUE(TranscriptionChunkPlan::needsChunks(30'000'000, std::nullopt, {}));
}

TEST(LanguageRulesTest, HintsAndReportedLanguages)
{
    const std::optional<QString> none;
    // A hint is trimmed and lowercased, then kept only if it looks like a bare code: "EN " becomes
    // "en" and the three-letter "yue" stays. Names, "auto", region suffixes and accented letters
    // give no hint at all, so the language is left to be detected.
    for (const auto &[hint, normalised] : {std::pair{std::optional(u"EN "_s), std::optional(u"en"_s)},
                                          std::pair{std::optional(u"\tde\n"_s), std::optional(u"de"_s)},
                                          std::pair{std::optional(u"yue"_s), std::optional(u"yue"_s)},
                                          std::pair{std::optional(u"auto"_s), none}, std::pair{std::optional(u"english"_s), none},
                                          std::pair{std::optional(QString()), none}, std::pair{std::optional(u"pt-BR"_s), none},
                                          std::pair{std::optional(u"ÉS"_s), none}, std::pair{none, none}}) {
        EXPECT_EQ(OpenAIService::normalizedLanguageHint(hint), normalised) << hint.value_or(u"<none>"_s).toStdString();
    }
    // Reported languages are treated more loosely than hints: full names are looked up, so "
    // German\n" becomes "de", and a two-character text that is not in the table passes through if
    // it consists of letters, even non-Latin ones. "e1" fails for its digit, and an unknown name
    // such as "klingon" gives nothing.
    for (const auto &[reported, code] : {std::pair{std::optional(u"english"_s), std::optional(u"en"_s)},
                                        std::pair{std::optional(u" German\n"_s), std::optional(u"de"_s)},
                                        std::pair{std::optional(u"pt"_s), std::optional(u"pt"_s)},
                                        std::pair{std::optional(u"中文"_s), std::optional(u"中文"_s)},
                                        std::pair{std::optional(u"klingon"_s), none}, std::pair{std::optional(u"e1"_s), none},
                                        std::pair{std::optional(u"  "_s), none}, std::pair{none, none}}) {
        EXPECT_EQ(OpenAIService::normalizedLanguageCode(reported), code) << reported.value_or(u"<none>"_s).toStdString();
    }
    const auto &table = OpenAIService::languageNameCodes();
    EXPECT_EQ(table.size(), 34);
    QSet<QString> names;
    // Collecting names and codes into sets shows that neither repeats: a duplicate on either side
    // would make its set smaller than the 34 rows. A new language therefore needs a new name and a
    // new code, and all three counts here raised.
    QSet<QString> codes;
    for (const auto &[name, code] : table) {
        names.insert(name);
        codes.insert(code);
        EXPECT_EQ(OpenAIService::normalizedLanguageCode(name.toUpper()), code);
    }
    EXPECT_EQ(names.size(), 34);
    EXPECT_EQ(codes.size(), 34);
    EXPECT_EQ(OpenAIService::normalizedLanguageCode(u"indonesian"_s), u"id"_s);
    EXPECT_EQ(OpenAIService::normalizedLanguageCode(u"norwegian"_s), u"no"_s);
}

// Gives each test two temporary folders: one for its input files, and one that TMPDIR points to,
// where the service makes its chunk folders. Keeping them apart means that input files never mix
// with what the leftover check lists.
class TranscriptionTest : public AIServiceTest
{
protected:
    // The old TMPDIR is read in the initialiser list, before the body overwrites it. Both
    // QTemporaryDir members also exist by then, so they were created under the old location and
    // not inside the redirected one.
    explicit TranscriptionTest(TranscriptionLimits limits = {})
        : AIServiceTest(limits)
        , m_previousTemp(qgetenv("TMPDIR"))
    {
        // A temporary folder of this test's own, so chunk folders of tests in other processes never show.
        qputenv("TMPDIR", m_temp.path().toUtf8());
    }
    ~TranscriptionTest() override
    {
        // The environment belongs to the whole process, so later tests would inherit a path that
        // is deleted together with this fixture. A null value means the variable was not set
        // before, and it is then removed rather than set to an empty text.
        if (m_previousTemp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_previousTemp);
    }

    // Writes the bytes to a file in the input folder and returns its full path. The QFile closes
    // on return, so the content is flushed before the caller hands the path to the service.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QList<RecordedRequest> uploads() const { return backend.requestsTo("POST", transcriptionPath); }

    // Looks in QDir::tempPath() at the time of the call, which follows TMPDIR, so the result
    // covers this test's own folder only. Tests compare it before and after a run, or expect it to
    // be empty.
    static QStringList leftoverChunkFolders()
    {
        return QDir(QDir::tempPath()).entryList({u"quorvel-transcribe-*"_s}, QDir::Dirs | QDir::Hidden);
    }

private:
    QTemporaryDir m_temp;
    QByteArray m_previousTemp;

protected:
    QTemporaryDir folder;
};

TEST_F(TranscriptionTest, TheMultipartBodyByteForByte)
{
    // The explicit length matters because the text starts with a zero byte and would otherwise be
    // read as empty. The line break inside it shows that binary content goes through unchanged.
    // These bytes are no real audio, which is why the log line below says that the duration is
    // unknown.
    const QString path = writeFile(u"note.m4a"_s, QByteArray("\x00\x01 audio \r\n bytes", 16));
    backend.on("POST", transcriptionPath,
               ScriptedReply::json(200, {{"task", "transcribe"}, {"language", "german"}, {"duration", 30.0},
                                         {"text", " Hallo Welt "}, {"segments", Json::array()}}));
    LogCapture log;
    const TranscriptionResult withHint = runTask(ai.transcribeWithLanguage(path, u"EN "_s));
    EXPECT_EQ(withHint, (TranscriptionResult{u" Hallo Welt "_s, u"en"_s})) << "the hint wins; the text is not trimmed";
    EXPECT_TRUE(log.lines().contains(u"🎤 Transcribing note.m4a — 0 KB, duration unknown, hint=en"_s));

    // The boundary is the next id from the sequential source, so this upload gets number 1 and the
    // first one of the loop below gets number 2. Taking another id earlier in the service would
    // shift both.
    const QByteArray boundary = "00000000-0000-4000-8000-000000000001";
    const QByteArray common = "--" + boundary + "\r\n"
                              "Content-Disposition: form-data; name=\"file\"; filename=\"audio.m4a\"\r\n"
                              "Content-Type: audio/m4a\r\n\r\n"
                              + QByteArray("\x00\x01 audio \r\n bytes", 16) + "\r\n"
                              "--" + boundary + "\r\nContent-Disposition: form-data; name=\"model\"\r\n\r\nwhisper-1\r\n"
                              "--" + boundary + "\r\nContent-Disposition: form-data; name=\"response_format\"\r\n\r\nverbose_json\r\n";
    const RecordedRequest first = uploads().first();
    EXPECT_EQ(first.body, common + "--" + boundary + "\r\nContent-Disposition: form-data; name=\"language\"\r\n\r\nen\r\n"
                              + "--" + boundary + "--\r\n");
    EXPECT_EQ(first.header("Content-Type"), "multipart/form-data; boundary=" + boundary);
    EXPECT_EQ(first.header("Authorization"), "Bearer access-secret-1");

    // None of these three hints survives normalisation, so each upload goes without a language
    // part and the result takes the "german" of the reply, turned into "de".
    for (const std::optional<QString> &noHint : {std::optional(u"auto"_s), std::optional(u"english"_s), std::optional(QString())}) {
        const TranscriptionResult detected = runTask(ai.transcribeWithLanguage(path, noHint));
        EXPECT_EQ(detected.language, u"de"_s) << "the reported name becomes its code";
    }
    const QByteArray secondBoundary = "00000000-0000-4000-8000-000000000002";
    QByteArray expected = common;
    expected.replace(boundary, secondBoundary);
    EXPECT_EQ(uploads()[1].body, expected + "--" + secondBoundary + "--\r\n") << "no language part";
    EXPECT_FALSE(ai.isProcessing());
}

TEST_F(TranscriptionTest, UploadStatusesAndUnreadableFiles)
{
    const QString path = writeFile(u"n.m4a"_s, "bytes");
    struct Case
    {
        ScriptedReply reply;
        OpenAIErrorKind kind;
        QString message;
    };
    // Only the general failure carries the reply body as its message; 401 and 429 map to kinds of
    // their own with an empty message.
    for (const Case &c : {Case{ScriptedReply::json(401, Json::object()), OpenAIErrorKind::apiKeyNotFound, {}},
                          Case{ScriptedReply::json(429, Json::object()), OpenAIErrorKind::rateLimitExceeded, {}},
                          Case{ScriptedReply{500, "whisper is down", {{"Content-Type", "text/plain"}}}, OpenAIErrorKind::apiError,
                               u"whisper is down"_s}}) {
        backend.on("POST", transcriptionPath, c.reply);
        const auto error = errorOf<OpenAIError>(ai.transcribe(path, std::nullopt));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind);
        EXPECT_EQ(error->message(), c.message);
    }
    // A 200 reply without "text" cannot be decoded. The error keeps its JsonDecodingError type
    // instead of being turned into an OpenAIError.
    backend.on("POST", transcriptionPath, ScriptedReply::json(200, {{"language", "en"}}));
    EXPECT_TRUE(errorOf<JsonDecodingError>(ai.transcribe(path, std::nullopt))) << "a decoding error passes unchanged";
    EXPECT_EQ(errorOf<OpenAIError>(ai.transcribe(folder.filePath(u"missing.m4a"_s), std::nullopt))->kind(),
              OpenAIErrorKind::invalidAudioFile);
    EXPECT_FALSE(ai.isProcessing());
}

TEST_F(TranscriptionTest, AnUploadGetsSixHundredSecondsAndItsTransportErrorPassesUnchanged)
{
    const QString path = writeFile(u"n.m4a"_s, "bytes");
    backend.on("POST", transcriptionPath, ScriptedReply{.silent = true});
    auto task = ai.transcribe(path, std::nullopt);
    // The upload has to reach the double before the virtual clock moves; otherwise time could pass
    // before the request, and with it its deadline, has started. This wait runs in real time.
    ASSERT_TRUE(test::waitUntil([&] { return !uploads().isEmpty(); }, 5000));
    // At 599 virtual seconds the upload is still running, and one more second reaches the limit of
    // 600 and ends it with a timeout.
    clock.advance(std::chrono::seconds(599));
    EXPECT_TRUE(ai.isProcessing());
    clock.advance(std::chrono::seconds(1));
    const auto error = errorOf<BackendError>(std::move(task));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), BackendErrorKind::timeout);
    EXPECT_FALSE(ai.isProcessing());
}

// Cuts by length after four seconds, with at most 2.5 s for each chunk. The size limits stay far
// above a short tone, so only the length decides: 6 s / 2.5 s = 2.4, rounded up to three chunks of
// 2 s.
class SmallChunkTranscriptionTest : public TranscriptionTest
{
protected:
    SmallChunkTranscriptionTest()
        : TranscriptionTest(TranscriptionLimits{50'000'000, 4, 20'000'000, 2.5})
    {
    }

    // The audio bytes of an upload's file part.
    static QByteArray filePart(const RecordedRequest &upload)
    {
        // The file part is the one with this content type. Its bytes start after the blank line
        // and end at the first line break followed by two hyphens, which opens the next boundary.
        const QByteArray start = "Content-Type: audio/m4a\r\n\r\n";
        const qsizetype from = upload.body.indexOf(start) + start.size();
        const qsizetype to = upload.body.indexOf("\r\n--", from);
        return upload.body.mid(from, to - from);
    }
};

TEST_F(SmallChunkTranscriptionTest, ARealRecordingIsCutIntoEqualChunks)
{
    const QString path = writeToneFile(folder.filePath(u"meeting.m4a"_s), 6.0);
    const QStringList before = leftoverChunkFolders();
    int call = 0;
    // Each chunk gets its own answer, and the index stays at the last one if more calls came. The
    // null language of the first chunk is skipped and "german" of the second is taken, so
    // "english" of the third no longer counts. Joined with single spaces, "one", "two" and the
    // empty text give "one two ", the 8 characters in the log line.
    backend.on("POST", transcriptionPath, [&call](const RecordedRequest &) {
        const Json answers[] = {{{"text", "one"}, {"language", nullptr}},
                                {{"text", "two"}, {"language", "german"}},
                                {{"text", ""}, {"language", "english"}}};
        return ScriptedReply::json(200, answers[std::min(call++, 2)]);
    });
    LogCapture log;
    const TranscriptionResult result = runTask(ai.transcribeWithLanguage(path, std::nullopt));
    EXPECT_EQ(result, (TranscriptionResult{u"one two "_s, u"de"_s})) << "the first reported language wins";
    ASSERT_EQ(uploads().size(), 3);
    EXPECT_TRUE(log.lines().contains(u"📦 Duration exceeds 4s — chunking"_s));
    const QString splitting = u"📦 Splitting 6s / %1 KB into 3 chunks of ~2s each (size-bound=1, duration-bound=3)"_s
                                  .arg(QFileInfo(path).size() / 1024);
    EXPECT_TRUE(log.lines().contains(splitting)) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.lines().contains(u"📤 Uploading chunk 2/3 (2s → 4s)"_s));
    EXPECT_TRUE(log.lines().contains(u"✅ Combined transcription: 8 characters from 3 chunks, lang=de"_s));

    for (const RecordedRequest &upload : uploads()) {
        QTemporaryDir check;
        QFile chunk(check.filePath(u"chunk.m4a"_s));
        ASSERT_TRUE(chunk.open(QIODevice::WriteOnly));
        chunk.write(filePart(upload));
        chunk.close();
        // Each uploaded piece must be a complete audio file by itself, so it is written out and
        // decoded again. About 2 s of the 440 Hz tone shows that real audio of the right length
        // was cut, not a slice of the file's bytes.
        const std::optional<DecodedAudio> decoded = AudioFileReader::decode(chunk.fileName());
        ASSERT_TRUE(decoded);
        EXPECT_NEAR(decoded->seconds(), 2.0, 0.1);
        EXPECT_NEAR(toneFrequency(decoded->samples, decoded->sampleRate), 440, 4);
    }
    EXPECT_EQ(leftoverChunkFolders(), before);
}

TEST_F(SmallChunkTranscriptionTest, ABusyAnswerToTheSecondChunkEndsItAllAndLeavesNothing)
{
    const QString path = writeToneFile(folder.filePath(u"meeting.m4a"_s), 6.0);
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The digest is taken before the run and compared after it, because the service reads the
    // caller's own file and may delete only the chunks it made.
    const QByteArray digest = QCryptographicHash::hash(original.readAll(), QCryptographicHash::Sha256);
    original.close();
    const QStringList before = leftoverChunkFolders();

    int call = 0;
    backend.on("POST", transcriptionPath, [&call](const RecordedRequest &) {
        // The first chunk succeeds and the second gets 429, so the run fails with one text already
        // in hand. That partial text is dropped, and the caller sees only the error.
        return ++call == 2 ? ScriptedReply::json(429, {{"error", "busy"}}) : ScriptedReply::json(200, {{"text", "t"}});
    });
    const auto error = errorOf<OpenAIError>(ai.transcribeWithLanguage(path, u"en"_s));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), OpenAIErrorKind::rateLimitExceeded);
    EXPECT_EQ(uploads().size(), 2) << "no third chunk, no retry";
    EXPECT_EQ(leftoverChunkFolders(), before) << "no chunk file is left";
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(QCryptographicHash::hash(original.readAll(), QCryptographicHash::Sha256), digest) << "the caller's file is unchanged";
    EXPECT_FALSE(ai.isProcessing());
    for (const RecordedRequest &upload : uploads())
        EXPECT_TRUE(upload.body.contains("name=\"language\"\r\n\r\nen\r\n")) << "the hint goes with every chunk";
}

TEST_F(TranscriptionTest, TheUIThreadKeepsBeatingWhileAudioIsProbedAndExported)
{
    // A heartbeat on the UI thread. Each audio step, after its real FFmpeg work, waits for a beat that came
    // while it ran: on the UI thread no beat could come, and the step would give up after ten seconds.
    QSemaphore beats;
    QTimer heart;
    heart.setInterval(2);
    QObject::connect(&heart, &QTimer::timeout, &heart, [&beats] { beats.release(); });
    heart.start();
    struct Step
    {
        QString name;
        bool offTheUIThread = false;
        bool heardABeat = false;
    };
    QList<Step> steps;
    QMutex guard;
    QThread *const uiThread = QThread::currentThread();
    const auto record = [&](const QString &name, const std::function<void()> &work) {
        // Beats collected before the step are thrown away, so the one awaited after the work must
        // have come while this step was running.
        beats.tryAcquire(beats.available());
        work();
        const bool heard = beats.tryAcquire(1, 10000);
        // The steps run away from the UI thread while the list belongs to the test, so appending
        // is done under the lock.
        const QMutexLocker locked(&guard);
        steps.append(Step{name, QThread::currentThread() != uiThread, heard});
    };
    OpenAIService transcriber(OpenAIService::Collaborators{
        service, clock, uuids, {}, TranscriptionLimits{50'000'000, 4, 20'000'000, 3},
        TranscriptionAudio{[&](const QString &path) {
                               std::optional<double> seconds;
                               record(u"probe"_s, [&] { seconds = AudioFileReader::duration(path); });
                               return seconds;
                           },
                           [&](const QString &input, const QString &output, double start, double length) {
                               record(u"export"_s, [&] { AudioRangeExport::exportRange(input, output, start, length); });
                           }}});
    backend.on("POST", transcriptionPath, ScriptedReply::json(200, {{"text", "t"}}));
    EXPECT_EQ(runTask(transcriber.transcribe(writeToneFile(folder.filePath(u"long.m4a"_s), 5.0), std::nullopt)), u"t t"_s);

    ASSERT_EQ(steps.size(), 3) << "one probe, two exports";
    for (const Step &step : std::as_const(steps)) {
        EXPECT_TRUE(step.offTheUIThread) << step.name.toStdString();
        EXPECT_TRUE(step.heardABeat) << step.name.toStdString() << ": the UI thread stood still";
    }
}

// The folder is held while the transcription runs: a start of another copy of the app meanwhile (its clean-up,
// run here before each chunk is written) leaves it, and the run ends whole.
TEST_F(TranscriptionTest, ChunksAreNamedAndKeptInAPrivateFolder)
{
    QStringList exported;
    QList<QFile::Permissions> folderModes;
    std::atomic<int> removedMidway = 0;
    OpenAIService watched(OpenAIService::Collaborators{
        service, clock, uuids, {}, TranscriptionLimits{50'000'000, 4, 20'000'000, 3},
        TranscriptionAudio{{}, [&](const QString &input, const QString &output, double start, double length) {
                               removedMidway += TranscriptionChunkFolders::removeLeftOvers(QDir::tempPath());
                               exported.append(QFileInfo(output).fileName());
                               folderModes.append(QFileInfo(QFileInfo(output).path()).permissions());
                               AudioRangeExport::exportRange(input, output, start, length);
                           }}});
    backend.on("POST", transcriptionPath, ScriptedReply::json(200, {{"text", "t"}}));
    runTask(watched.transcribe(writeToneFile(folder.filePath(u"long.m4a"_s), 5.0), std::nullopt));
    ASSERT_EQ(exported.size(), 2);
    const QRegularExpression name(u"^transcribe_chunk_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}_(\\d)\\.m4a$"_s);
    for (int i = 0; i < exported.size(); ++i) {
        const QRegularExpressionMatch match = name.match(exported[i]);
        ASSERT_TRUE(match.hasMatch()) << exported[i].toStdString();
        EXPECT_EQ(match.captured(1).toInt(), i);
        EXPECT_EQ(folderModes[i] & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                    | QFile::WriteOther | QFile::ExeOther),
                  QFile::Permissions()) << "only the owner may enter the chunk folder";
    }
    // "transcribe_chunk_" is 17 characters long and an id in text form has 36, so this compares
    // just the ids and not the chunk number behind them.
    EXPECT_NE(exported[0].mid(17, 36), exported[1].mid(17, 36)) << "each chunk has its own id";
    EXPECT_EQ(removedMidway, 0) << "a start meanwhile leaves the running transcription's folder";
    EXPECT_TRUE(leftoverChunkFolders().isEmpty());
}

// 30 bytes are over the limit of 10, so the file must be cut, but without a length there is
// nothing to divide. The run fails before any export or upload instead of sending the file whole.
TEST_F(TranscriptionTest, AFileThatMustBeCutButHasNoKnownLengthFails)
{
    OpenAIService noLength(OpenAIService::Collaborators{
        service, clock, uuids, {}, TranscriptionLimits{10, 1200, 5, 1100},
        TranscriptionAudio{[](const QString &) { return std::optional<double>(); },
                           [](const QString &, const QString &, double, double) { ADD_FAILURE() << "nothing is exported"; }}});
    const QStringList before = leftoverChunkFolders();
    const QString path = writeFile(u"big.m4a"_s, QByteArray(30, 'x'));
    EXPECT_EQ(errorOf<OpenAIError>(noLength.transcribe(path, std::nullopt))->kind(), OpenAIErrorKind::invalidAudioFile);
    EXPECT_TRUE(uploads().isEmpty());
    EXPECT_EQ(leftoverChunkFolders(), before);
}

} // namespace
} // namespace quorvel::test
