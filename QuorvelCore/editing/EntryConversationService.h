#pragma once

#include "notes/ChatMessage.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTimeZone>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class Clock;
class EntryDataStore;
class UuidSource;

// Continues a note that exists on the backend: adds typed text or a spoken follow-up ("continue-entry"
// rewrites the summary and may add tasks there), transcribes a spoken follow-up without touching the
// note, and answers questions about the note ("journal-chat"). Changes nothing on the device: the caller
// reloads the note. Failures are EntryConversationError. UI-thread only.
class EntryConversationService
{
public:
    enum class Step { uploading, transcribing, updatingNote, done };
    using Progress = std::function<void(Step)>;

    struct AddResult
    {
        int newTaskCount = 0;
        int onActionsCount = 0;
        bool summaryUpdated = false;

        // "Summary updated · 1 task added to Actions · 2 suggested tasks"
        QString statusText() const;

        friend bool operator==(const AddResult &, const AddResult &) = default;
    };

    struct Collaborators
    {
        EntryDataStore &dataStore;
        const Clock &clock;
        UuidSource &uuids;
        // The calendar "today" is taken in; none follows the system's zone at each use.
        std::optional<QTimeZone> zone = std::nullopt;
    };

    explicit EntryConversationService(Collaborators collaborators);

    // Over the shared gateway's note store, the system clock, ids and zone; built on first use.
    static EntryConversationService &shared();

    static QString label(Step step);

    // Typed text, or an edited transcript when `isVoice`.
    QCoro::Task<AddResult> addText(QUuid entryId, QString text, bool isVoice, Progress progress = {});
    // Uploads the finished recording beside the note's audio and answers its trimmed transcript. Never
    // sends "entry_id": the server only transcribes.
    QCoro::Task<QString> transcribeVoice(QUuid entryId, QUrl recording, Progress progress = {});
    QCoro::Task<AddResult> addVoice(QUuid entryId, QUrl recording, Progress progress = {});
    // The note's whole stored conversation, normally ending with this question and its answer.
    QCoro::Task<QList<ChatMessage>> chat(QUuid entryId, QString question);

    // The day fields of a follow-up sent at `now`: "yyyy-MM-dd" in `zone`, and that day's start as
    // whole-second UTC internet date-time.
    static QString todayDate(const QDateTime &now, const QTimeZone &zone);
    static QString startOfDayISO(const QDateTime &now, const QTimeZone &zone);

private:
    void requireUser() const;
    QTimeZone zone() const;
    QCoro::Task<AddResult> continueEntry(QUuid entryId, QString text, bool isVoice, Progress progress);

    EntryDataStore &m_data;
    const Clock &m_clock;
    UuidSource &m_uuids;
    std::optional<QTimeZone> m_zone;
};

} // namespace quorvel
