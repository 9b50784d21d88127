/*
 * Makes, translates, edits and removes the extras of a note. generate() and translate() read the
 * note afresh, hand back what is stored when that is allowed, and otherwise ask a provider and
 * store the answer. Results travel as an EntryArtifactWrite, which both the data store and the
 * caller receive. Failures to store become network errors of EntryActionError, while an edit
 * conflict keeps its own type so that the caller can tell it apart. The hand-off brief is made and
 * removed by its own provider, but an edited one is saved through the data store.
 */
#include "editing/EntryActionService.h"

#include "ai/OpenAIChatProviding.h"
#include "ai/OpenAIError.h"
#include "ai/TextToSpeechProviding.h"
#include "assistant/EntryActionError.h"
#include "assistant/HandoffBriefLimit.h"
#include "assistant/HandoffBriefService.h"
#include "editing/OwedEditConflict.h"
#include "editing/SpokenSummaryLength.h"
#include "editing/WriteOverVersion.h"
#include "notes/EntryDataStore.h"
#include "notes/MarkdownBlockParser.h"
#include "notes/TranslationKey.h"
#include "support/ErrorDescription.h"
#include "support/OffThread.h"
#include "support/TextRules.h"

#include <utility>

namespace quorvel {

namespace {

bool isBlank(const std::optional<QString> &text)
{
    return !text || trimmedWhitespaceAndNewlines(*text).isEmpty();
}

// The live summary while present (even empty), else the AI summary, else the note's text.
QString summarySource(const JournalEntry &entry)
{
    return entry.displaySummary().value_or(entry.rawContent);
}

// A non-blank summary (live first), else non-blank text; `isSummary` tells which. Passed on untrimmed.
std::optional<QString> translationSource(const JournalEntry &entry, bool &isSummary)
{
    const std::optional<QString> summary = entry.displaySummary();
    if (!isBlank(summary)) {
        isSummary = true;
        return summary;
    }
    isSummary = false;
    if (!trimmedWhitespaceAndNewlines(entry.rawContent).isEmpty())
        return entry.rawContent;
    return std::nullopt;
}

// The raw stored field, blank or not, so callers decide what blank means. For the spoken summary
// it is the audio's path, not its words.
std::optional<QString> storedText(const JournalEntry &entry, ArtifactKind kind)
{
    switch (kind) {
    case ArtifactKind::linkedIn: return entry.linkedInPost;
    case ArtifactKind::email: return entry.emailDraft;
    case ArtifactKind::listen: return entry.audioSummaryURL;
    case ArtifactKind::handoff: return entry.handoffBrief;
    }
    return std::nullopt;
}

// The kind and words of an edited text extra; none for the spoken summary and the translations.
std::optional<std::pair<ArtifactKind, QString>> editedText(const EntryArtifactWrite &write)
{
    if (const auto *post = std::get_if<EntryArtifactWrite::LinkedIn>(&write.value))
        return std::make_pair(ArtifactKind::linkedIn, post->text);
    if (const auto *mail = std::get_if<EntryArtifactWrite::Email>(&write.value))
        return std::make_pair(ArtifactKind::email, mail->text);
    if (const auto *brief = std::get_if<EntryArtifactWrite::Handoff>(&write.value))
        return std::make_pair(ArtifactKind::handoff, brief->text);
    return std::nullopt;
}

// Wraps what is already stored in the same form as a fresh result, so the caller of generate()
// handles both alike. A spoken summary without a stored duration is given as 0.
EntryArtifactWrite storedWrite(const JournalEntry &entry, ArtifactKind kind, const QString &stored)
{
    switch (kind) {
    case ArtifactKind::linkedIn: return EntryArtifactWrite::linkedIn(stored);
    case ArtifactKind::email: return EntryArtifactWrite::email(stored);
    case ArtifactKind::listen: return EntryArtifactWrite::listen(stored, entry.audioSummaryDuration.value_or(0));
    case ArtifactKind::handoff: return EntryArtifactWrite::handoff(stored);
    }
    return EntryArtifactWrite::handoff(stored);
}

// The error is collected by failureOf() and thrown again as a network error. Only its description
// survives, so a caller that needs the original type, as save() does for conflicts, can't go
// through here.
QCoro::Task<> orActionNetworkError(QCoro::Task<> call)
{
    const CallFailure outcome = co_await failureOf(std::move(call));
    if (outcome.error)
        throw EntryActionError::network(describeError(outcome.error));
}

} // namespace

EntryActionService::EntryActionService(EntryDataStore &dataStore, OpenAIChatProviding &openAI,
                                       TextToSpeechProviding &tts, HandoffBriefProviding &handoff)
    : m_data(dataStore)
    , m_openAI(openAI)
    , m_tts(tts)
    , m_handoff(handoff)
{
}

// Called before the note is read or a provider is asked, so a signed-out user causes no such call.
void EntryActionService::requireUser() const
{
    if (!m_data.currentUserId())
        throw EntryActionError::notAuthenticated();
}

// The write is taken by value: a coroutine keeps its own copy across suspension, where a reference
// could outlive the caller's object.
QCoro::Task<> EntryActionService::storeArtifact(EntryArtifactWrite write, QUuid entryId)
{
    co_await orActionNetworkError(m_data.saveArtifact(std::move(write), entryId));
}

QCoro::Task<EntryArtifactWrite> EntryActionService::generate(ArtifactKind kind, QUuid entryId, bool regenerate)
{
    requireUser();
    const JournalEntry entry = co_await m_data.fetchEntry(entryId);
    const std::optional<QString> stored = storedText(entry, kind);
    // A stored text of spaces counts as missing, so it is generated again even when `regenerate`
    // is false.
    if (!regenerate && !isBlank(stored))
        co_return storedWrite(entry, kind, *stored);

    switch (kind) {
    case ArtifactKind::linkedIn:
    case ArtifactKind::email: {
        const EntryArtifactWrite write = co_await writeText(kind, entry);
        co_return write;
    }
    case ArtifactKind::listen: {
        const EntryArtifactWrite write = co_await makeSpokenSummary(entry);
        co_return write;
    }
    case ArtifactKind::handoff: {
        // No storeArtifact() follows here, unlike for the other kinds, because the provider keeps
        // the brief itself.
        const QString brief = co_await m_handoff.writeBrief(entryId, regenerate);
        const EntryArtifactWrite write = EntryArtifactWrite::handoff(brief);
        co_return write;
    }
    }
    // Reached only by a value outside the four kinds, which the switch lets through.
    throw EntryActionError::invalidInput(QStringLiteral("Unknown extra."));
}

QCoro::Task<EntryArtifactWrite> EntryActionService::writeText(ArtifactKind kind, JournalEntry entry)
{
    // For a note without any summary this is its text, so the provider then gets the same text as
    // both arguments.
    const QString summary = summarySource(entry);
    QString answer;
    if (kind == ArtifactKind::linkedIn)
        answer = co_await m_openAI.generateLinkedInPost(summary, entry.rawContent);
    else
        answer = co_await m_openAI.generateEmailDraft(summary, entry.rawContent);
    // Emptiness is judged on the plain text and before storing, so an answer with nothing left in
    // it is refused and the post or draft already on the row stays.
    const QString plain = MarkdownBlockParser::plainText(answer);
    if (plain.isEmpty())
        throw OpenAIError::emptyCompletion();
    const EntryArtifactWrite write = kind == ArtifactKind::linkedIn ? EntryArtifactWrite::linkedIn(plain)
                                                                    : EntryArtifactWrite::email(plain);
    co_await storeArtifact(write, entry.id);
    co_return write;
}

QCoro::Task<EntryArtifactWrite> EntryActionService::makeSpokenSummary(JournalEntry entry)
{
    // An empty text is refused before the speech provider is called.
    const QString text = MarkdownBlockParser::plainText(trimmedWhitespaceAndNewlines(summarySource(entry)));
    if (text.isEmpty())
        throw EntryActionError::invalidInput(QStringLiteral("There's no summary to read yet."));
    const QByteArray audio = co_await m_tts.synthesize(text, summaryVoiceID);
    // The measure writes the audio to a file: on a worker, never on the caller's thread.
    const double duration = co_await runOffThread([audio, id = entry.id] { return spokenSummaryLength(audio, id); });

    // The order is upload first, row second: if the upload fails, the row is not touched and keeps
    // naming its earlier audio. The failure is carried out of the handler and thrown below as a
    // network error, like a failed store.
    QString path;
    std::exception_ptr failure;
    try {
        path = co_await m_data.uploadAudioData(audio, entry.id, summaryNameSuffix, summaryContentType);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw EntryActionError::network(describeError(failure));
    const EntryArtifactWrite write = EntryArtifactWrite::listen(path, duration);
    co_await storeArtifact(write, entry.id);
    co_return write;
}

QCoro::Task<EntryArtifactWrite> EntryActionService::translate(QUuid entryId, QString language, bool force)
{
    requireUser();
    // The trimmed name serves the lookup, the request and the stored key, so " French " and
    // "French" are the same language here.
    const QString trimmedLanguage = trimmedWhitespaceAndNewlines(language);
    if (trimmedLanguage.isEmpty())
        throw EntryActionError::invalidInput(QStringLiteral("Language is required"));
    const JournalEntry entry = co_await m_data.fetchEntry(entryId);
    bool isSummary = false;
    const std::optional<QString> source = translationSource(entry, isSummary);
    if (!source)
        throw EntryActionError::invalidInput(QStringLiteral("There's nothing in this note to translate yet."));
    // A translation of the note's text is never taken from the map: the text may have changed.
    if (isSummary && !force && !isBlank(TranslationKey::lookup(entry.translations, trimmedLanguage)))
        co_return EntryArtifactWrite::translations(entry.translations);

    const QString translated = co_await m_openAI.translateSummary(*source, trimmedLanguage);
    const QString answer = trimmedWhitespaceAndNewlines(translated);
    if (answer.isEmpty())
        throw OpenAIError::emptyCompletion();
    // The write carries the whole map, not one language, so the new text is added to the
    // translations of the note read above. Storing the answer alone would drop the others.
    const EntryArtifactWrite write =
        EntryArtifactWrite::translations(TranslationKey::store(entry.translations, trimmedLanguage, answer));
    co_await storeArtifact(write, entryId);
    co_return write;
}

QCoro::Task<> EntryActionService::save(EntryArtifactWrite write, QUuid entryId, std::optional<EditMadeOver> over)
{
    // The length rule is checked before either way of writing, so a brief that breaks it is never
    // sent.
    if (const auto *brief = std::get_if<EntryArtifactWrite::Handoff>(&write.value))
        HandoffBriefLimit::validate(brief->text);
    const std::optional<std::pair<ArtifactKind, QString>> edited = editedText(write);
    // `over` counts only for the LinkedIn post, the e-mail and the brief. A spoken summary or a
    // translation map is stored without a version check even when `over` is given.
    if (!over || !edited) {
        co_await storeArtifact(std::move(write), entryId);
        co_return;
    }
    const ArtifactKind kind = edited->first;
    const QString value = edited->second;
    EntryDataStore *data = &m_data;
    // With a version the write is conditional on it, without one it is plain; writeOverVersion()
    // decides which by what it passes. The write is captured by copy, as the callback may be
    // called more than once.
    std::function<QCoro::Task<>(std::optional<QString>)> writing = [data, entryId, write](std::optional<QString> ifUpdatedAt) {
        return ifUpdatedAt ? data->saveArtifactIf(write, entryId, *ifUpdatedAt) : data->saveArtifact(write, entryId);
    };
    const CallFailure outcome = co_await failureOf(writeOverVersion(
        m_data, entryId, std::move(*over), value,
        [kind](const JournalEntry &entry) { return storedText(entry, kind).value_or(QString()); }, std::move(writing)));
    if (!outcome.error)
        co_return;
    // Passed on unwrapped: as a network error it would lose the current text it carries.
    if (OwedEditConflict::currentTextOf(outcome.error))
        std::rethrow_exception(outcome.error);
    throw EntryActionError::network(describeError(outcome.error));
}

QCoro::Task<> EntryActionService::remove(ArtifactKind kind, JournalEntry entry)
{
    requireUser();
    if (kind == ArtifactKind::handoff) {
        co_await m_handoff.removeBrief(entry.id);
        co_return;
    }
    // The columns are cleared before the file is removed. If clearing fails, the throw ends the
    // call here and the row still names a file that exists.
    co_await orActionNetworkError(m_data.clearEntryFields(entry.id, columns(kind)));
    // Once the columns are clear the extra is gone; a file left in the bucket is only clutter.
    if (kind == ArtifactKind::listen && !isBlank(entry.audioSummaryURL))
        co_await failureOf(m_data.removeAudioSummaryFile(*entry.audioSummaryURL));
}

} // namespace quorvel
