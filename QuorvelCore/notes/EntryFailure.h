#pragma once

#include "notes/JournalEntry.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// How a failed note can be tried again.
enum class EntryRetryRoute {
    transcription, // transcribe the stored recording again
    processing,    // process the note's text again
};

// What the user is shown and offered for a note whose processing failed.
struct EntryFailure
{
    class Remedy
    {
    public:
        enum class Kind { retry, deleteEntry, none };

        static Remedy retry(EntryRetryRoute route) { return Remedy(Kind::retry, route); }
        static Remedy deleteEntry() { return Remedy(Kind::deleteEntry, {}); }
        static Remedy none() { return Remedy(Kind::none, {}); }

        Kind kind() const { return m_kind; }
        // Set only for `retry`.
        std::optional<EntryRetryRoute> route() const { return m_route; }

        friend bool operator==(const Remedy &, const Remedy &) = default;

    private:
        Remedy(Kind kind, std::optional<EntryRetryRoute> route)
            : m_kind(kind)
            , m_route(route)
        {
        }
        Kind m_kind;
        std::optional<EntryRetryRoute> m_route;
    };

    QString label;
    QString headline;
    QString reason;
    Remedy remedy = Remedy::none();
    QString symbolName;

    // Nothing for a note whose processing has not failed, whatever its last error says.
    static std::optional<EntryFailure> forEntry(const JournalEntry &entry);

    friend bool operator==(const EntryFailure &, const EntryFailure &) = default;
};

// The beginnings of the text a note holds while its recording is captured, uploaded or transcribed.
const QStringList &placeholderPrefixes();
// Backend stages whose messages are never shown to the user (compared lower-cased).
const QSet<QString> &internalErrorStages();

// Empty text, or text that is only a placeholder (variation selectors ignored).
bool hasPlaceholderContent(const JournalEntry &entry);
// Voice notes and meetings.
bool isRecordedAudio(const JournalEntry &entry);
bool hasAudioLocation(const JournalEntry &entry);
std::optional<EntryRetryRoute> retryRoute(const JournalEntry &entry);
// Whether the menus may offer generating the summary and transcription again.
bool canRetryTranscription(const JournalEntry &entry);
// The backend's message, trimmed, when it reads like a sentence for people.
std::optional<QString> displayableErrorMessage(const JournalEntry &entry);
QString failureReason(const JournalEntry &entry);
std::optional<QString> failureDetail(const JournalEntry &entry);

// Braces, error domains, status codes, code words, printed error values or more than 280 characters.
bool looksLikeInternalError(QStringView message);
// `lowerCasedMessage` speaks of a quota, credits or a rate limit.
bool mentionsUsageLimit(QStringView lowerCasedMessage);
QString stripVariationSelectors(QStringView text);

} // namespace quorvel
