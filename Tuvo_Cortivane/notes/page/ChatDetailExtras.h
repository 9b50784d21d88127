#pragma once

#include "ChatDetailTypes.h"

#include "notes/ArtifactKind.h"
#include "notes/JournalEntry.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace quorvel {

class ChatDetailViewModel;
struct EntryArtifactWrite;

// Making and removing the generated extras of one note page's note (LinkedIn post, e-mail draft, Listen,
// hand-off brief), and the question asked before a regenerate replaces text of the user's. Called by the
// page's plus menu, tab strip, more menu and state; every change is the page's `extraToConfirmChanged`,
// `entryChanged` or `extrasInFlightChanged`. Promises: only the owner makes or removes an extra of a
// settled note, one of each kind at a time; the outcome reaches whichever page of the note is live when it
// lands, with its toast or the failure's banner; a failed removal puts the extra back on every open page.
class ChatDetailExtras
{
public:
    explicit ChatDetailExtras(ChatDetailViewModel &page);

    const std::optional<ChatDetailExtraConfirmation> &extraToConfirm() const { return m_extraToConfirm; }
    void setExtraToConfirm(std::optional<ChatDetailExtraConfirmation> confirmation);

    bool isOwnedAndSettled() const;
    bool canAddText() const;
    QList<ArtifactKind> availableExtras() const;
    bool isMakingExtra(ArtifactKind kind) const;
    void generateExtra(ArtifactKind kind);
    // Asks first when the extra has text of its own.
    void requestRegenerate(ArtifactKind kind);
    void removeExtra(ArtifactKind kind);
    void pageDidAppear();
    void unloadAudioSummary();
    // This page when it shows the note, then the note's live page when that is another one.
    QList<ChatDetailViewModel *> livePages(const QUuid &entryId);
    ChatDetailViewModel *applyArtifactWriteToLivePages(const EntryArtifactWrite &write, const QUuid &entryId);
    void reportExtraFailure(const std::exception_ptr &error, const QString &phrase, const QUuid &entryId);
    static QString extraReadyToast(ArtifactKind kind);
    static QString extraRemovedToast(ArtifactKind kind);

private:
    QCoro::Task<> runExtraGeneration(ArtifactKind kind, QUuid entryId, bool regenerate);
    QCoro::Task<> runExtraRemoval(ArtifactKind kind, QUuid entryId, JournalEntry previous);

    ChatDetailViewModel &m_page;
    std::optional<ChatDetailExtraConfirmation> m_extraToConfirm;
};

} // namespace quorvel
