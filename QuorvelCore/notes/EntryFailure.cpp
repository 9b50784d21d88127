/*
 * Decides what the user is told and offered when processing a note has failed.
 * EntryFailure::forEntry gives nothing unless the status is failed; otherwise it picks the
 * headline and remedy and usually takes its sentence from failureReason. The choices rest on the
 * source type, whether the text is still a placeholder, whether there is an audio location, and
 * the last error's stage and message. Backend messages that look technical are held back and
 * replaced by stock sentences.
 */
#include "notes/EntryFailure.h"

#include "notes/NoteDisplay.h"
#include "support/IcuRegex.h"
#include "support/TextRules.h"

namespace quorvel {

namespace {

const QString failureSymbol = QStringLiteral("exclamationmark.triangle.fill");

std::optional<QString> lowerStage(const JournalEntry &entry)
{
    if (!entry.lastError || !entry.lastError->stage)
        return std::nullopt;
    return lowerCased(*entry.lastError->stage);
}

// A missing message becomes empty text, so the searches in failureReason find nothing and fall
// through to its general sentences.
QString lowerMessage(const JournalEntry &entry)
{
    if (!entry.lastError || !entry.lastError->message)
        return QString();
    return lowerCased(*entry.lastError->message);
}

bool isFailed(const JournalEntry &entry)
{
    return entry.processingStatus == ProcessingStatus::failed;
}

bool isRecordedPlaceholder(const JournalEntry &entry)
{
    return isRecordedAudio(entry) && hasPlaceholderContent(entry);
}

// Expects a stage already lower-cased by lowerStage, since the set lookup is case-sensitive.
bool hasInternalStage(const std::optional<QString> &stage)
{
    return stage && internalErrorStages().contains(*stage);
}

EntryFailure::Remedy remedyFromRoute(const JournalEntry &entry)
{
    const std::optional<EntryRetryRoute> route = retryRoute(entry);
    return route ? EntryFailure::Remedy::retry(*route) : EntryFailure::Remedy::none();
}

} // namespace

const QStringList &placeholderPrefixes()
{
    // Matched case-sensitively against the beginning of the text, so "[Transcribing audio" also
    // covers whatever follows it. A very short or common beginning here would make real notes
    // count as placeholders.
    static const QStringList prefixes = {
        QStringLiteral("\U0001F3A4 Processing voice note"),
        QStringLiteral("\U0001F399\uFE0F Processing meeting recording"),
        QStringLiteral("\u231A\uFE0F Watch Recording"),
        QStringLiteral("[Transcribing audio"),
        QStringLiteral("[Re-transcribing audio"),
        QStringLiteral("Recording voice note"),
        QStringLiteral("Waiting for notetaker"),
    };
    return prefixes;
}

const QSet<QString> &internalErrorStages()
{
    static const QSet<QString> stages = {
        QStringLiteral("whisper"), QStringLiteral("scribe"),    QStringLiteral("transcribe"),
        QStringLiteral("storage"), QStringLiteral("db_update"), QStringLiteral("process"),
        QStringLiteral("client_invoke"),
    };
    return stages;
}

// These two code points only choose between text and emoji presentation. With and without them a
// string can look the same yet compare unequal.
QString stripVariationSelectors(QStringView text)
{
    QString result = text.toString();
    result.remove(QChar(0xFE0E));
    result.remove(QChar(0xFE0F));
    return result;
}

bool hasPlaceholderContent(const JournalEntry &entry)
{
    const QString text = trimmedWhitespaceAndNewlines(stripVariationSelectors(entry.rawContent));
    if (text.isEmpty())
        return true;
    for (const QString &prefix : placeholderPrefixes()) {
        // The prefix is stripped as well because some prefixes contain U+FE0F, which the entry's
        // text has just lost; unstripped, they could not match.
        if (text.startsWith(stripVariationSelectors(prefix)))
            return true;
    }
    return false;
}

bool isRecordedAudio(const JournalEntry &entry)
{
    return entry.sourceType == EntrySourceType::voice || entry.sourceType == EntrySourceType::meeting;
}

bool hasAudioLocation(const JournalEntry &entry)
{
    return entry.audioURL && !trimmedWhitespaceAndNewlines(*entry.audioURL).isEmpty();
}

// A placeholder holds no text worth processing, so only a voice note or meeting with an audio
// location gets a route, to transcription. With real text, a text or claude note is processed
// again only while it has no title, and every other source goes to processing.
std::optional<EntryRetryRoute> retryRoute(const JournalEntry &entry)
{
    if (!isRetryableFailure(entry))
        return std::nullopt;
    if (hasPlaceholderContent(entry)) {
        if (isRecordedAudio(entry) && hasAudioLocation(entry))
            return EntryRetryRoute::transcription;
        return std::nullopt;
    }
    if (entry.sourceType == EntrySourceType::text || entry.sourceType == EntrySourceType::claude) {
        const bool untitled = !entry.title || trimmedWhitespaceAndNewlines(*entry.title).isEmpty();
        return untitled ? std::optional(EntryRetryRoute::processing) : std::nullopt;
    }
    return EntryRetryRoute::processing;
}

// Failed notes are left out here; their retry is offered through the remedy of EntryFailure.
bool canRetryTranscription(const JournalEntry &entry)
{
    return entry.sourceType != EntrySourceType::text && entry.sourceType != EntrySourceType::claude
           && !hasPlaceholderContent(entry) && !isFailed(entry);
}

bool looksLikeInternalError(QStringView message)
{
    // Matches "http 502" or "status: 404". The word boundary keeps "error 5000" from matching on
    // its first three digits.
    static const IcuRegex statusCode(QStringLiteral("(error|status|http)\\s*:?\\s*[1-5]\\d\\d\\b"));
    // Matches a leading word joined by underscores, such as "db_update failed".
    static const IcuRegex codeWord(QStringLiteral("^[a-z0-9]+(_[a-z0-9]+)+\\b"));
    static const IcuRegex printedValue(QStringLiteral("^[A-Za-z]+(Error)?(\\.[A-Za-z]+)?\\([a-zA-Z]+:"));
    static const IcuRegex printedCase(QStringLiteral("^[A-Z][A-Za-z]*Error\\.[a-z]"));

    if (message.contains(u'{') || message.contains(u'}') || message.contains(u"Error Domain="))
        return true;
    const QString lower = lowerCased(message);
    if (statusCode.contains(lower) || codeWord.contains(lower))
        return true;
    // These two run on the original text because printedCase relies on capitals:
    // "NetworkError.timeout" matches, but its lower-cased form would not.
    if (printedValue.contains(message) || printedCase.contains(message))
        return true;
    // Counts graphemes, so an emoji built from several code points counts once. Exactly 280 still
    // passes; 281 does not.
    return graphemeCount(message) > 280;
}

bool mentionsUsageLimit(QStringView lowerCasedMessage)
{
    // The space before 429 keeps the end of a longer number, such as "1429", from matching.
    for (const char16_t *sign : {u"quota", u"credits", u"rate limit", u"rate_limit", u"too many requests", u" 429"}) {
        if (lowerCasedMessage.contains(QStringView(sign)))
            return true;
    }
    return false;
}

std::optional<QString> displayableErrorMessage(const JournalEntry &entry)
{
    if (!entry.lastError || !entry.lastError->message)
        return std::nullopt;
    const QString &message = *entry.lastError->message;
    const QString trimmed = trimmedWhitespaceAndNewlines(message);
    if (trimmed.isEmpty() || hasInternalStage(lowerStage(entry)) || looksLikeInternalError(message))
        return std::nullopt;
    return trimmed;
}

// The first matching case wins, so the order of the checks decides the sentence when several
// apply. A message naming both a rate limit and a timeout is reported as a usage limit.
QString failureReason(const JournalEntry &entry)
{
    const std::optional<QString> stage = lowerStage(entry);
    const QString message = lowerMessage(entry);
    const bool notetakerStage = stage == QStringLiteral("notetaker");
    const bool recordedPlaceholder = isRecordedPlaceholder(entry);

    // The notetaker's own message comes before every stock sentence, provided it passes the
    // display filter.
    if (notetakerStage) {
        if (const std::optional<QString> shown = displayableErrorMessage(entry))
            return *shown;
    }
    // Must come before the checks below, whose sentences for recorded placeholders say the
    // recording is safe. A voice note without audio whose message mentions a quota is therefore
    // told that its upload never finished.
    if (recordedPlaceholder && !hasAudioLocation(entry)) {
        if (entry.sourceType != EntrySourceType::meeting)
            return QStringLiteral("This recording never finished uploading, so there's nothing here to transcribe.");
        if (notetakerStage)
            return QStringLiteral("The notetaker couldn't record this meeting.");
        return QStringLiteral("The notetaker never sent back a transcript for this meeting.");
    }
    if (mentionsUsageLimit(message)) {
        return recordedPlaceholder
                   ? QStringLiteral("Our transcription service hit a usage limit. Your recording is safe, so try again later.")
                   : QStringLiteral("Our AI service hit a usage limit. Try again later.");
    }
    if (message.contains(u"empty transcript") || message.contains(u"no speech"))
        return QStringLiteral("No speech was found in this recording.");
    if (stage == QStringLiteral("timeout") || message.contains(u"timed out") || message.contains(u"timeout")
        || message.contains(u"abort")) {
        return recordedPlaceholder
                   ? QStringLiteral("Transcribing took too long and was stopped. Your recording is safe, so try again.")
                   : QStringLiteral("Processing took too long and was stopped. Try again.");
    }
    // An audio location is certain here, since a recorded placeholder without one has already
    // returned.
    if (recordedPlaceholder) {
        if (stage == QStringLiteral("storage") || message.contains(u"download"))
            return QStringLiteral("Your recording couldn't be read from storage. Try again.");
        return QStringLiteral("Something went wrong on our side. Your recording is safe, so you can try again.");
    }
    // Without a route the remedy is none, so this sentence must not invite the user to try again.
    if (!retryRoute(entry))
        return QStringLiteral("Something went wrong on our side.");
    return QStringLiteral("Something went wrong on our side while writing the summary. Try again.");
}

std::optional<EntryFailure> EntryFailure::forEntry(const JournalEntry &entry)
{
    if (!isFailed(entry))
        return std::nullopt;
    const bool meeting = entry.sourceType == EntrySourceType::meeting;

    // Tested before the other cases so that deletion is offered instead of a retry, whatever route
    // the entry might have.
    if (isAudioUnusableFailure(entry)) {
        return EntryFailure{
            QStringLiteral("No audio"),
            QStringLiteral("No audio in this recording"),
            displayableErrorMessage(entry).value_or(
                QStringLiteral("This recording holds no audio to transcribe, so it can't be recovered.")),
            Remedy::deleteEntry(),
            QStringLiteral("waveform.slash"),
        };
    }
    // A message containing "was recorded" would contradict the "Not recorded" label, so such a
    // meeting falls through to the transcription or processing case.
    if (meeting && lowerStage(entry) == QStringLiteral("notetaker")
        && !lowerMessage(entry).contains(u"was recorded")) {
        return EntryFailure{QStringLiteral("Not recorded"), QStringLiteral("Couldn't record this meeting"),
                            failureReason(entry), remedyFromRoute(entry), failureSymbol};
    }
    if (isRecordedPlaceholder(entry)) {
        return EntryFailure{QStringLiteral("Transcription failed"),
                            meeting ? QStringLiteral("Couldn't transcribe this meeting")
                                    : QStringLiteral("Couldn't transcribe this recording"),
                            failureReason(entry), remedyFromRoute(entry), failureSymbol};
    }
    return EntryFailure{QStringLiteral("Processing failed"),
                        meeting ? QStringLiteral("Couldn't process this meeting")
                                : QStringLiteral("Couldn't process this note"),
                        failureReason(entry), remedyFromRoute(entry), failureSymbol};
}

std::optional<QString> failureDetail(const JournalEntry &entry)
{
    if (!isFailed(entry) || !entry.lastError || !entry.lastError->message)
        return std::nullopt;
    const QString &message = *entry.lastError->message;
    const QString trimmed = trimmedWhitespaceAndNewlines(message);
    if (trimmed.isEmpty())
        return std::nullopt;
    if (hasInternalStage(lowerStage(entry)) || looksLikeInternalError(message))
        return EntryFailure::forEntry(entry)->reason;
    return trimmed;
}

} // namespace quorvel
