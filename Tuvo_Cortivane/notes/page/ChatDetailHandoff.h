#pragma once

#include "assistant/TuvoAction.h"
#include "support/Clock.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class ChatDetailViewModel;

// The hand-off of one note page's note to the coding agent: the prompt made from its brief, Copy as
// prompt, opening Claude Code once the brief is saved, telling the server the owner has seen the brief,
// and the assistant's hand-off actions as last seen (an undone one takes the brief away, a done one whose
// brief the page lacks fetches it). Called by the hand-off tab, the brief's editor and the page's strip
// model. Only the owner hands off; the agent reads the brief itself, so the link names the note only.
class ChatDetailHandoff
{
public:
    using CopyPlainText = std::function<void(const QString &)>;
    using OpenExternalURL = std::function<bool(const QUrl &)>;
    using FetchHandoffBrief = std::function<QCoro::Task<std::optional<QString>>(QUuid)>;

    explicit ChatDetailHandoff(ChatDetailViewModel &page);
    ~ChatDetailHandoff();

    // Replaceable by demos and tests; the app's pasteboard, link opener and brief store otherwise.
    CopyPlainText copyPlainText;
    OpenExternalURL openExternalURL;
    FetchHandoffBrief fetchHandoffBrief;
    Clock::Duration handoffSaveWait{5000};

    std::optional<QString> handoffPrompt() const;
    // Copy as prompt: the owner's prompt to the copy hook, and its toast.
    void copyHandoffPrompt();
    // The launch arguments every page model reads, taken from the process on first use; a demonstration
    // may replace them. With "--snapshot" among them no page tells the server a brief was seen.
    static QStringList &launchArguments();
    // Waits up to handoffSaveWait for the brief to be saved, then opens Claude Code or copies the prompt.
    void openHandoffInClaudeCode();
    void requestHandoffReview(bool force);
    void observeHandoffActions(const QList<TuvoAction> &actions);
    void fetchLateBrief(const TuvoAction &action);
    QCoro::Task<bool> waitForHandoffSave();
    bool handoffReviewRequested() const { return m_handoffReviewRequested; }
    const QHash<QUuid, TuvoActionStatus> &handoffStatuses() const { return m_handoffStatuses; }
    // Follows the page's strip model once it exists; again does nothing.
    void watchHandoffActions();

private:
    QCoro::Task<> runOpenInClaudeCode(QUrl link);
    QCoro::Task<> runHandoffReview(QUuid entryId);
    QCoro::Task<> runLateBriefFetch(QUuid entryId, QUuid actionId);
    void applyLateBrief(const QString &brief);

    ChatDetailViewModel &m_page;
    bool m_handoffReviewRequested = false;
    QHash<QUuid, TuvoActionStatus> m_handoffStatuses;
    QMetaObject::Connection m_handoffWatch;
};

} // namespace quorvel
