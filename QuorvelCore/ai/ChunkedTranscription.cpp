// The transcription operations of OpenAIService: one upload, or equal m4a chunks uploaded one after another.

#include "ai/OpenAIService.h"

#include "ai/OpenAIError.h"
#include "ai/ProxyWire.h"
#include "ai/TranscriptionChunkFolders.h"

#include "backend/BackendRequest.h"
#include "backend/PlainHttpRequest.h"
#include "support/OffThread.h"
#include "support/OwnerLock.h"
#include "support/TextRules.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A missing file counts as 0 bytes, so it never looks too large for a single upload.
qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

// Drops the fraction: 59.9 gives "59". The value must be finite and fit a qint64, which is why
// transcribeWithLanguage discards odd durations before logging them.
QString wholeSeconds(double seconds)
{
    return QString::number(qint64(seconds));
}

// The multipart body of one upload, byte for byte as the proxy expects it.
QByteArray multipartBody(const QByteArray &boundary, const QByteArray &audio, const std::optional<QString> &hint)
{
    const QByteArray crlf = "\r\n";
    QByteArray body;
    // Reserves room for the audio and the text parts together, so that appending need not copy
    // megabytes again.
    body.reserve(audio.size() + 512);
    body += "--" + boundary + crlf;
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"audio.m4a\"" + crlf;
    body += "Content-Type: audio/m4a" + crlf + crlf;
    // The line break after the audio belongs to the next boundary line, not to the file's content.
    body += audio + crlf;
    body += "--" + boundary + crlf + "Content-Disposition: form-data; name=\"model\"" + crlf + crlf + "whisper-1" + crlf;
    body += "--" + boundary + crlf + "Content-Disposition: form-data; name=\"response_format\"" + crlf + crlf
            + "verbose_json" + crlf;
    // Without a hint the field is left out entirely, and the language then comes from the answer.
    if (hint)
        body += "--" + boundary + crlf + "Content-Disposition: form-data; name=\"language\"" + crlf + crlf
                + hint->toUtf8() + crlf;
    // The two extra dashes mark the end of the whole body.
    body += "--" + boundary + "--" + crlf;
    return body;
}

} // namespace

// Names must stay in lower case, because normalizedLanguageCode compares them with lower-cased
// text by plain equality.
const QList<QPair<QString, QString>> &OpenAIService::languageNameCodes()
{
    static const QList<QPair<QString, QString>> table = {
        {u"english"_s, u"en"_s},   {u"bulgarian"_s, u"bg"_s}, {u"spanish"_s, u"es"_s},   {u"french"_s, u"fr"_s},
        {u"german"_s, u"de"_s},    {u"italian"_s, u"it"_s},   {u"portuguese"_s, u"pt"_s}, {u"russian"_s, u"ru"_s},
        {u"ukrainian"_s, u"uk"_s}, {u"polish"_s, u"pl"_s},    {u"dutch"_s, u"nl"_s},      {u"indonesian"_s, u"id"_s},
        {u"swedish"_s, u"sv"_s},   {u"norwegian"_s, u"no"_s}, {u"danish"_s, u"da"_s},     {u"finnish"_s, u"fi"_s},
        {u"greek"_s, u"el"_s},     {u"turkish"_s, u"tr"_s},   {u"arabic"_s, u"ar"_s},     {u"hebrew"_s, u"he"_s},
        {u"hindi"_s, u"hi"_s},     {u"romanian"_s, u"ro"_s},  {u"vietnamese"_s, u"vi"_s}, {u"chinese"_s, u"zh"_s},
        {u"japanese"_s, u"ja"_s},  {u"korean"_s, u"ko"_s},    {u"czech"_s, u"cs"_s},      {u"hungarian"_s, u"hu"_s},
        {u"serbian"_s, u"sr"_s},   {u"croatian"_s, u"hr"_s},  {u"slovenian"_s, u"sl"_s},  {u"slovak"_s, u"sk"_s},
        {u"catalan"_s, u"ca"_s},   {u"thai"_s, u"th"_s},
    };
    return table;
}

// Accepts two or three ASCII letters after trimming and lower-casing: " EN " gives "en", while
// "en-US" (five characters) and "english" give nothing. A rejected hint is treated as no hint, not
// as an error.
std::optional<QString> OpenAIService::normalizedLanguageHint(const std::optional<QString> &hint)
{
    if (!hint)
        return std::nullopt;
    const QString text = lowerCased(trimmedWhitespaceAndNewlines(*hint));
    const QList<uint> scalars = text.toUcs4();
    if (scalars.size() < 2 || scalars.size() > 3)
        return std::nullopt;
    for (uint scalar : scalars) {
        if (scalar < 'a' || scalar > 'z')
            return std::nullopt;
    }
    return text;
}

// Turns the language the service reports into a code: "English" is found in the table and gives
// "en", "yue" is not but passes as three letters, and an unlisted longer name gives nothing.
// Unlike the hint check, letters outside a to z are accepted.
std::optional<QString> OpenAIService::normalizedLanguageCode(const std::optional<QString> &reported)
{
    if (!reported)
        return std::nullopt;
    const QString text = lowerCased(trimmedWhitespaceAndNewlines(*reported));
    if (text.isEmpty())
        return std::nullopt;
    for (const auto &[name, code] : languageNameCodes()) {
        if (name == text)
            return code;
    }
    const QList<uint> scalars = text.toUcs4();
    if (scalars.size() < 2 || scalars.size() > 3)
        return std::nullopt;
    for (uint scalar : scalars) {
        if (!QChar::isLetter(char32_t(scalar)))
            return std::nullopt;
    }
    return text;
}

QCoro::Task<QString> OpenAIService::transcribe(QString audioPath, std::optional<QString> languageHint)
{
    const TranscriptionResult result = co_await transcribeWithLanguage(std::move(audioPath), std::move(languageHint));
    co_return result.text;
}

QCoro::Task<TranscriptionResult> OpenAIService::transcribeWithLanguage(QString audioPath,
                                                                      std::optional<QString> languageHint)
{
    // Lives in the coroutine's frame, so it spans every wait below, including all chunk uploads.
    ProcessingScope processing(*this);
    // The token is fetched once, before any audio work, and the same one serves every chunk.
    const QString token = co_await fetchAPIKey();
    const qint64 size = fileSize(audioPath);
    // Probing, reading and exporting audio take FFmpeg time: they run on a worker, never on the UI thread.
    QCoro::Task<std::optional<double>> probing =
        runOffThread([probe = m_audio.duration, audioPath] { return probe(audioPath); });
    std::optional<double> duration = co_await std::move(probing);
    // NaN, infinite, zero and negative durations count as unknown. Such a file still goes up whole
    // if it is small enough; a larger one fails in transcribeInChunks, which needs a duration.
    if (duration && (!std::isfinite(*duration) || *duration <= 0))
        duration.reset();
    const std::optional<QString> hint = normalizedLanguageHint(languageHint);

    m_log.info(u"🎤", u"Transcribing "_s + QFileInfo(audioPath).fileName() + u" — "_s + QString::number(size / 1024)
                          + u" KB, "_s + (duration ? wholeSeconds(*duration) + u"s"_s : u"duration unknown"_s)
                          + u", hint="_s + hint.value_or(u"auto"_s));

    // An unknown duration is never too long, and one exactly at the limit still fits a single
    // upload.
    const bool tooLong = duration && *duration > m_limits.singleUploadMaxSeconds;
    // Size and duration are separate reasons to split. When both apply, both are logged before the
    // one call.
    if (size > m_limits.singleUploadMaxBytes) {
        m_log.info(u"📦", u"File exceeds %1 MB — chunking"_s.arg(m_limits.singleUploadMaxBytes / 1'000'000));
        if (tooLong)
            m_log.info(u"📦", u"Duration exceeds %1s — chunking"_s.arg(wholeSeconds(m_limits.singleUploadMaxSeconds)));
        co_return co_await transcribeInChunks(audioPath, token, hint, duration);
    }
    if (tooLong) {
        m_log.info(u"📦", u"Duration exceeds %1s — chunking"_s.arg(wholeSeconds(m_limits.singleUploadMaxSeconds)));
        co_return co_await transcribeInChunks(audioPath, token, hint, duration);
    }
    co_return co_await transcribeFile(audioPath, token, hint);
}

// Sends one file, either the whole recording or a single chunk, and returns its text with the
// language.
QCoro::Task<TranscriptionResult> OpenAIService::transcribeFile(QString path, QString token, std::optional<QString> hint)
{
    // Each upload gets a new boundary. It must not occur inside the audio, or the file part would
    // end early there.
    const QByteArray boundary = upperText(m_uuids.next()).toLatin1();
    // Up to 24 MB read and copied into the body: on a worker.
    QCoro::Task<QByteArray> reading = runOffThread([path, boundary, hint] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw OpenAIError::invalidAudioFile();
        return multipartBody(boundary, file.readAll(), hint);
    });
    QByteArray body = co_await std::move(reading);

    QList<QPair<QByteArray, QByteArray>> headers = bearerJsonHeaders(token);
    // Index 1 of the header list must be the content type, since its value is replaced here. The
    // boundary has to be the same one the body was built with.
    headers[1].second = QByteArrayLiteral("multipart/form-data; boundary=") + boundary;
    const BackendResponse response = co_await post(aiProxyURL() + u"/audio/transcriptions"_s, std::move(headers),
                                                   std::move(body), RequestTimeLimit::inactivity(uploadTimeout));

    if (response.status == 200) {
        const WhisperVerboseResponse answer = WhisperVerboseResponse::fromJson(parseJson(response.body));
        // A valid hint wins over what the service detected, so the reported language counts only
        // without one.
        const std::optional<QString> language = hint ? hint : normalizedLanguageCode(answer.language);
        // What the user said stays out of the log: its length only.
        m_log.info(u"✅", u"Transcription chunk (%1 chars, lang=%2, hint=%3)"_s.arg(graphemeCount(answer.text))
                              .arg(language.value_or(u"?"_s), hint.value_or(u"none"_s)));
        co_return TranscriptionResult{answer.text, language};
    }
    // This call has to throw: no result follows it, and the coroutine must not run off its end.
    failProxyAnswer(response, u"Transcription API"_s);
}

QCoro::Task<TranscriptionResult> OpenAIService::transcribeInChunks(QString path, QString token,
                                                                   std::optional<QString> hint,
                                                                   std::optional<double> duration)
{
    // The start of each chunk is worked out from the duration, so a file of unknown length cannot
    // be split.
    if (!duration)
        throw OpenAIError::invalidAudioFile();
    const qint64 size = fileSize(path);
    // The plan fixes the number of chunks and their common length, and the loop below relies on
    // nothing else from it.
    const TranscriptionChunkPlan plan = TranscriptionChunkPlan::make(size, *duration, m_limits);
    m_log.info(u"📦", u"Splitting %1s / %2 KB into %3 chunks of ~%4s each (size-bound=%5, duration-bound=%6)"_s
                          .arg(wholeSeconds(*duration))
                          .arg(size / 1024)
                          .arg(plan.count)
                          .arg(wholeSeconds(plan.chunkSeconds))
                          .arg(plan.sizeBound)
                          .arg(plan.durationBound));

    // Chunks live in a private folder (0700) that goes away with this frame, on every way out. Its lock tells
    // another process's start-up clean-up that this transcription still runs.
    QTemporaryDir folder(QDir::tempPath() + u'/' + TranscriptionChunkFolders::namePrefix + u"XXXXXX"_s);
    if (!folder.isValid())
        throw OpenAIError::invalidAudioFile();
    // Declared after the folder and therefore destroyed before it: the lock is released first,
    // then the folder is removed.
    const OwnerLock held = OwnerLock::forFolder(folder.path());
    if (!held.isHeld())
        throw OpenAIError::invalidAudioFile();

    QStringList texts;
    std::optional<QString> reported;
    // Chunks run strictly one after another, which keeps the texts in spoken order and at most one
    // exported chunk on disk.
    for (int i = 0; i < plan.count; ++i) {
        // Multiplied from the index instead of summed, so rounding does not build up. With chunks
        // of 600 seconds, index 2 starts at 1200.
        const double start = i * plan.chunkSeconds;
        const QString chunk =
            folder.filePath(u"transcribe_chunk_%1_%2.m4a"_s.arg(upperText(m_uuids.next())).arg(i));
        try {
            // The lambda takes copies of the export function, paths and times, so the worker does
            // not reach into this object.
            QCoro::Task<> exporting =
                runOffThread([exportRange = m_audio.exportRange, path, chunk, start, length = plan.chunkSeconds] {
                    exportRange(path, chunk, start, length);
                });
            co_await std::move(exporting);
        } catch (const std::exception &error) {
            m_log.error(u"❌", u"Chunk %1 export failed: "_s.arg(i) + QString::fromUtf8(error.what()));
            // A failed export ends the whole transcription; texts already collected are dropped
            // and no partial result is returned.
            throw;
        }
        m_log.info(u"📤", u"Uploading chunk %1/%2 (%3s → %4s)"_s.arg(i + 1)
                              .arg(plan.count)
                              .arg(wholeSeconds(start), wholeSeconds(start + plan.chunkSeconds)));
        // An upload error leaves the loop the same way, and the folder's destructor then removes
        // the chunk.
        const TranscriptionResult part = co_await transcribeFile(chunk, token, hint);
        // Removing a file of megabytes can wait on the disk: not on the UI thread.
        QCoro::Task<> removing = runOffThread([chunk] { QFile::remove(chunk); });
        co_await std::move(removing);
        texts.append(part.text);
        // The first chunk with a known language decides for the whole recording; later chunks
        // cannot change it. With reports of nothing, "en" and "de", the result is "en".
        if (!reported && part.language)
            reported = part.language;
    }
    const QString joined = texts.join(QLatin1Char(' '));
    const std::optional<QString> language = hint ? hint : reported;
    m_log.info(u"✅", u"Combined transcription: %1 characters from %2 chunks, lang=%3"_s.arg(graphemeCount(joined))
                          .arg(plan.count)
                          .arg(language.value_or(u"?"_s)));
    co_return TranscriptionResult{joined, language};
}

} // namespace quorvel
