#pragma once

#include "meetings/MeetingMetadata.h"
#include "notes/MacNotePlayer.h"
#include "tasks/ActionItemProposal.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUuid>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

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

public:
    using FetchMetadata = std::function<QCoro::Task<std::optional<MeetingMetadata>>(QUuid)>;
    using FetchProposals = std::function<QCoro::Task<QList<ActionItemProposal>>(QUuid)>;

    struct Collaborators
    {
        // Empty: the shared gateway's.
        FetchMetadata fetchMetadata;
        FetchProposals fetchProposals;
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

    int pendingCount() const;
    // The meeting's recording for the page's player: the audio address when present (even an empty one,
    // which gives none), else the recording address.
    std::optional<MacNotePlayer::Source> recordingSource() const;
    static std::optional<MacNotePlayer::Source> recordingSource(const std::optional<MeetingMetadata> &metadata);

    // Reads the metadata and the proposals side by side; either failing leaves both as they were and
    // publishes "Couldn't load meeting details: " with the reason.
    QCoro::Task<> load(QUuid entryId);
    Q_INVOKABLE void loadEntry(const QString &entryId);

Q_SIGNALS:
    void metadataChanged();
    void proposalsChanged();
    void isLoadingChanged();
    void loadErrorChanged();

private:
    void setMetadata(std::optional<MeetingMetadata> metadata);
    void setProposals(QList<ActionItemProposal> proposals);
    void setIsLoading(bool loading);
    void setLoadError(std::optional<QString> error);

    FetchMetadata m_fetchMetadata;
    FetchProposals m_fetchProposals;
    std::optional<MeetingMetadata> m_metadata;
    QList<ActionItemProposal> m_proposals;
    bool m_isLoading = false;
    std::optional<QString> m_loadError;
    std::optional<QUuid> m_entryId;
};

} // namespace quorvel
