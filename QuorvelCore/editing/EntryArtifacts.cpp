/*
 * Tells which extras a note has, shows or can still be offered, words failures for the user, lists
 * the saved translations and applies a stored write to the caller's copy of a note. The three
 * lists of kinds rest on hasArtifact() and walk allArtifactKinds(), so they agree on what counts
 * as present and on the order. Nothing is kept between calls.
 */
#include "editing/EntryArtifacts.h"

#include "ai/ElevenLabsTTSError.h"
#include "ai/OpenAIError.h"
#include "notes/TranslationKey.h"
#include "support/Clock.h"
#include "support/TextRules.h"

#include <QtCore/QCollator>
#include <QtCore/QSet>

#include <algorithm>

namespace quorvel {

namespace {

// The result refers into `entry` and is valid only as long as that note is. A spoken summary is
// judged by its path; its duration plays no part.
const std::optional<QString> &artifactText(const JournalEntry &entry, ArtifactKind kind)
{
    switch (kind) {
    case ArtifactKind::linkedIn:
        return entry.linkedInPost;
    case ArtifactKind::email:
        return entry.emailDraft;
    case ArtifactKind::listen:
        return entry.audioSummaryURL;
    case ArtifactKind::handoff:
        return entry.handoffBrief;
    }
    return entry.linkedInPost;
}

QString openAISentence(OpenAIErrorKind kind)
{
    switch (kind) {
    case OpenAIErrorKind::emptyCompletion:
        return QStringLiteral("The AI came back empty-handed. Try again.");
    case OpenAIErrorKind::apiKeyNotFound:
        return QStringLiteral("AI service isn't configured. Reach out to support.");
    case OpenAIErrorKind::rateLimitExceeded:
        return QStringLiteral("OpenAI is busy. Try again in a moment.");
    case OpenAIErrorKind::networkError:
        return QStringLiteral("Network is unstable. Check your connection.");
    case OpenAIErrorKind::notAuthenticated:
        return QStringLiteral("Sign in to use AI features.");
    // These kinds share one general sentence, as their details would not help the user act.
    case OpenAIErrorKind::apiError:
    case OpenAIErrorKind::invalidAudioFile:
    case OpenAIErrorKind::invalidResponse:
    case OpenAIErrorKind::invalidJSON:
        return QStringLiteral("Something went wrong. Try again.");
    }
    return QStringLiteral("Something went wrong. Try again.");
}

} // namespace

// A text of spaces or line breaks alone counts as no extra, so it is offered again rather than
// shown.
bool hasArtifact(const JournalEntry &entry, ArtifactKind kind)
{
    const std::optional<QString> &text = artifactText(entry, kind);
    return text && !trimmedWhitespaceAndNewlines(*text).isEmpty();
}

namespace EntryArtifacts {

QList<ArtifactKind> landedKinds(const JournalEntry &entry)
{
    QList<ArtifactKind> kinds;
    for (ArtifactKind kind : allArtifactKinds()) {
        if (hasArtifact(entry, kind))
            kinds.append(kind);
    }
    return kinds;
}

// Adds the extras still being made to those that have landed. Both conditions are tested in one
// pass, so a kind that is stored and being made again appears once.
QList<ArtifactKind> visibleKinds(const JournalEntry &entry, const QList<ArtifactKind> &pendingKinds)
{
    QList<ArtifactKind> kinds;
    for (ArtifactKind kind : allArtifactKinds()) {
        if (hasArtifact(entry, kind) || pendingKinds.contains(kind))
            kinds.append(kind);
    }
    return kinds;
}

// With only a LinkedIn post stored and `handoffAllowed` false, just the e-mail and the spoken
// summary can remain. The permission affects only the offer: a brief already stored is still
// listed by visibleKinds().
QList<ArtifactKind> offerableKinds(const JournalEntry &entry, bool handoffAllowed)
{
    QList<ArtifactKind> kinds;
    for (ArtifactKind kind : allArtifactKinds()) {
        if (kind == ArtifactKind::handoff && !handoffAllowed)
            continue;
        if (!hasArtifact(entry, kind))
            kinds.append(kind);
    }
    return kinds;
}

// Values that compare equal must hash equal, so the fields mixed in here have to stay among those
// that equality compares.
size_t qHash(const SavedLanguage &language, size_t seed) noexcept
{
    return qHashMulti(seed, language.key, language.displayName);
}

// The specific types are tested before the general QuorvelError, so an OpenAI error gets the
// sentence for its kind even where it would also match the general type. Anything else falls back
// to its what() text, read as UTF-8.
QString errorMessage(const std::exception &error)
{
    if (const auto *openAI = dynamic_cast<const OpenAIError *>(&error))
        return openAISentence(openAI->kind());
    if (const auto *speech = dynamic_cast<const ElevenLabsTTSError *>(&error))
        return speech->sentence();
    if (const auto *userFacing = dynamic_cast<const QuorvelError *>(&error))
        return userFacing->sentence();
    return QString::fromUtf8(error.what());
}

} // namespace EntryArtifacts

QList<EntryArtifacts::SavedLanguage> savedTranslationLanguages(const JournalEntry &entry, const QLocale &locale)
{
    QStringList keys = entry.translations.keys();
    // A fixed order by code point before duplicates are dropped makes the result independent of
    // the container's own order, also for names that tie in the later sort.
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return compareCodePoints(a, b) < 0; });

    QList<EntryArtifacts::SavedLanguage> languages;
    QSet<QString> produced;
    for (const QString &rawKey : keys) {
        // Blank translations are skipped before their key is marked as produced. If two raw keys
        // share one canonical key and the first is blank, the second still gets the language
        // listed.
        if (trimmedWhitespaceAndNewlines(entry.translations.value(rawKey)).isEmpty())
            continue;
        const QString key = TranslationKey::canonicalKey(rawKey);
        if (produced.contains(key))
            continue;
        produced.insert(key);
        languages.append({key, TranslationKey::displayName(key)});
    }

    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sorted for reading by the rules of the given locale, ignoring case. The stable sort leaves
    // names that compare equal in the code point order from above.
    std::stable_sort(languages.begin(), languages.end(),
                     [&collator](const EntryArtifacts::SavedLanguage &a, const EntryArtifacts::SavedLanguage &b) {
                         return collator.compare(a.displayName, b.displayName) < 0;
                     });
    return languages;
}

// Brings the note in memory in line with a write, replacing only the fields of the kind it holds.
// A spoken summary sets path and duration together, so an old length never stays beside new audio;
// translations replace the whole map.
void applyArtifactWrite(JournalEntry &entry, const EntryArtifactWrite &write, const Clock &clock)
{
    if (const auto *w = std::get_if<EntryArtifactWrite::LinkedIn>(&write.value)) {
        entry.linkedInPost = w->text;
    } else if (const auto *w = std::get_if<EntryArtifactWrite::Email>(&write.value)) {
        entry.emailDraft = w->text;
    } else if (const auto *w = std::get_if<EntryArtifactWrite::Handoff>(&write.value)) {
        entry.handoffBrief = w->text;
    } else if (const auto *w = std::get_if<EntryArtifactWrite::Listen>(&write.value)) {
        entry.audioSummaryURL = w->path;
        entry.audioSummaryDuration = w->duration;
    } else if (const auto *w = std::get_if<EntryArtifactWrite::Translations>(&write.value)) {
        entry.translations = w->translations;
    }
    // The time comes from the given clock, not from the stored row, so it can differ from the
    // version the backend holds.
    entry.updatedAt = clock.now();
}

} // namespace quorvel
