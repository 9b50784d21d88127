#pragma once

#include "editing/EditMadeOver.h"
#include "notes/ArtifactKind.h"
#include "notes/JournalEntry.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class EntryDataStore;
class HandoffBriefProviding;
class OpenAIChatProviding;
class TextToSpeechProviding;

// A note's generated extras: LinkedIn post, e-mail draft, spoken summary, hand-off brief and
// translations. Makes one (or hands back the stored one), stores an edited one, removes one. What it
// makes is stored on the note's row as an artifact write and handed back for the caller's copy of the
// note; the hand-off brief is kept by its provider. Refusals are EntryActionError; the providers' and
// the note read's own errors pass unchanged. Holds no state between calls. UI-thread only.
class EntryActionService
{
public:
    static inline const QString summaryVoiceID = QStringLiteral("21m00Tcm4TlvDq8ikWAM");
    static inline const QString summaryNameSuffix = QStringLiteral("summary.mp3");
    static inline const QString summaryContentType = QStringLiteral("audio/mpeg");

    EntryActionService(EntryDataStore &dataStore, OpenAIChatProviding &openAI, TextToSpeechProviding &tts,
                       HandoffBriefProviding &handoff);

    // Over the shared gateway's note store, the shared AI client, the natural voice and the shared
    // hand-off brief service; built on first use, never released.
    static EntryActionService &shared();

    QCoro::Task<EntryArtifactWrite> generate(ArtifactKind kind, QUuid entryId, bool regenerate);
    // The note's whole translation map after the translation.
    QCoro::Task<EntryArtifactWrite> translate(QUuid entryId, QString language, bool force);
    // Stores an extra the user edited; no sign-in check (the data store decides). With `over` (an owed
    // edit's resend) it is written only over that version, else OwedEditConflict (writeOverVersion).
    QCoro::Task<> save(EntryArtifactWrite write, QUuid entryId, std::optional<EditMadeOver> over = std::nullopt);
    // `entry` as the caller holds it: the stored spoken summary's file is removed by its path.
    QCoro::Task<> remove(ArtifactKind kind, JournalEntry entry);

private:
    void requireUser() const;
    QCoro::Task<EntryArtifactWrite> writeText(ArtifactKind kind, JournalEntry entry);
    QCoro::Task<EntryArtifactWrite> makeSpokenSummary(JournalEntry entry);
    QCoro::Task<> storeArtifact(EntryArtifactWrite write, QUuid entryId);

    EntryDataStore &m_data;
    OpenAIChatProviding &m_openAI;
    TextToSpeechProviding &m_tts;
    HandoffBriefProviding &m_handoff;
};

} // namespace quorvel
