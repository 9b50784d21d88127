#pragma once

#include "meetings/MeetingMetadata.h"
#include "notes/MacNotePlayer.h"
#include "support/LatestLoad.h"
#include "tasks/ActionItemProposal.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class Clock;

// The meeting side of one note page: the note's meeting metadata and the action-item proposals the
// backend drew from it. One model serves the page for its life; each `load` re-targets it, and results
// that belong to an earlier note are dropped. Lives on the user-interface thread.
class MacMeetingModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A note page makes its meeting model.")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString loadError READ loadErrorText NOTIFY loadErrorChanged)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY proposalsChanged)
    Q_PROPERTY(QString inflightProposalID READ inflightProposalText NOTIFY reviewingChanged)
    Q_PROPERTY(QString reviewError READ reviewErrorText NOTIFY reviewErrorChanged)

public:
    using FetchMetadata = std::function<QCoro::Task<std::optional<MeetingMetadata>>(QUuid)>;
    using FetchProposals = std::function<QCoro::Task<QList<ActionItemProposal>>(QUuid)>;

    // The level word and the due date the task is made with; returns the new task's id.
    using ApproveProposal = std::function<QCoro::Task<QUuid>(ActionItemProposal, QString, QDateTime)>;
    // Each review is handed the proposal as the page showed it: the write is made only over that state.
    using DismissProposal = std::function<QCoro::Task<>(ActionItemProposal)>;
    using UndoApproval = std::function<QCoro::Task<>(ActionItemProposal)>;
    using ReloadTasks = std::function<QCoro::Task<>()>;

    struct Collaborators
    {
        // Empty: the shared gateway's and the shared task store's.
        FetchMetadata fetchMetadata;
        FetchProposals fetchProposals;
        ApproveProposal approve;
        DismissProposal dismiss;
        UndoApproval undo;
        ReloadTasks reloadTasks;
        // None: the system clock.
        Clock *clock = nullptr;
        // The day a proposal without a due date is planned for; invalid: the device's zone.
        QTimeZone zone;
    };

    explicit MacMeetingModel(QObject *parent = nullptr);
    explicit MacMeetingModel(Collaborators collaborators, QObject *parent = nullptr);
    ~MacMeetingModel() override;

    const std::optional<MeetingMetadata> &metadata() const { return m_metadata; }
    const QList<ActionItemProposal> &proposals() const { return m_proposals; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    QString loadErrorText() const { return m_loadError.value_or(QString()); }
    const std::optional<QUuid> &entryId() const { return m_entryId; }
    // The review started last and not yet finished.
    const std::optional<QUuid> &inflightProposalID() const { return m_inflightProposalID; }
    QString inflightProposalText() const;
    // Every proposal with a review running; a second review of one of them is not started.
    const QSet<QUuid> &reviewing() const { return m_reviewing; }
    bool isReviewing(const QUuid &proposalId) const { return m_reviewing.contains(proposalId); }
    const std::optional<QString> &reviewError() const { return m_reviewError; }
    QString reviewErrorText() const { return m_reviewError.value_or(QString()); }

    int pendingCount() const;
    // The meeting's recording for the page's player: the audio address when present (even an empty one,
    // which gives none), else the recording address.
    std::optional<MacNotePlayer::Source> recordingSource() const;
    static std::optional<MacNotePlayer::Source> recordingSource(const std::optional<MeetingMetadata> &metadata);

    // Reads the metadata and the proposals side by side; either failing leaves both as they were and
    // publishes "Couldn't load meeting details: " with the reason.
    QCoro::Task<> load(QUuid entryId);
    Q_INVOKABLE void loadEntry(const QString &entryId);

    // Each publishes its failure in reviewError and never throws.
    QCoro::Task<> approve(ActionItemProposal proposal);
    QCoro::Task<> dismiss(ActionItemProposal proposal);
    QCoro::Task<> undoApproval(ActionItemProposal proposal);
    QCoro::Task<> refreshProposals(std::optional<QUuid> entryId);
    // The tab's buttons: the listed proposal with that id, reviewed in the background.
    Q_INVOKABLE void approveProposal(const QString &proposalId);
    Q_INVOKABLE void dismissProposal(const QString &proposalId);
    Q_INVOKABLE void undoProposal(const QString &proposalId);

Q_SIGNALS:
    void metadataChanged();
    void proposalsChanged();
    void isLoadingChanged();
    void loadErrorChanged();
    void reviewingChanged();
    void reviewErrorChanged();

private:
    enum class Review { approve, dismiss, undo };
    QCoro::Task<> review(Review kind, ActionItemProposal proposal);
    void startReview(Review kind, const QString &proposalId);
    void setInflight(std::optional<QUuid> id);
    void setReviewError(std::optional<QString> error);

    void setMetadata(std::optional<MeetingMetadata> metadata);
    void setProposals(QList<ActionItemProposal> proposals);
    void setIsLoading(bool loading);
    void setLoadError(std::optional<QString> error);

    FetchMetadata m_fetchMetadata;
    FetchProposals m_fetchProposals;
    ApproveProposal m_approve;
    DismissProposal m_dismiss;
    UndoApproval m_undo;
    ReloadTasks m_reloadTasks;
    Clock &m_clock;
    QTimeZone m_zone;
    std::optional<MeetingMetadata> m_metadata;
    QList<ActionItemProposal> m_proposals;
    bool m_isLoading = false;
    std::optional<QString> m_loadError;
    std::optional<QUuid> m_entryId;
    // Loads overlap (the page asks again while one runs): the latest one's answers are kept.
    LatestLoad m_loads;
    std::optional<QUuid> m_inflightProposalID;
    QSet<QUuid> m_reviewing;
    std::optional<QString> m_reviewError;
};

} // namespace quorvel
