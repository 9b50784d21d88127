/*
 * Decides what one artifact tab shows from the page model and the tab's kind, and passes edits and
 * playback commands back to that model. It keeps no copy of the note, the draft or the player's
 * state: the getters read through m_page on each call, and contentChanged tells the views to read
 * again. Without a page, or with a kind that did not parse, content() is empty and edits are
 * ignored.
 */
#include "MacArtifactTabState.h"

#include "ChatDetailViewModel.h"
#include "PageModelWatch.h"
#include "notes/NoteTextFormat.h"

namespace quorvel {

MacArtifactTabState::MacArtifactTabState(QObject *parent)
    : QObject(parent)
{
}

QObject *MacArtifactTabState::pageObject() const
{
    return m_page.data();
}

void MacArtifactTabState::setPageObject(QObject *page)
{
    // Kept aside because m_page already points to the new page by the time the old player has to
    // be disconnected.
    QPointer<ChatDetailViewModel> before = m_page;
    if (!watchPage(m_page, page, this,
                   {&ChatDetailViewModel::entryChanged, &ChatDetailViewModel::extrasInFlightChanged,
                    &ChatDetailViewModel::artifactDraftsChanged},
                   &MacArtifactTabState::contentChanged))
        return;
    // The player is an object of its own, so its connections are made and removed here, apart from
    // the page's. Left in place, the old note's player would keep refreshing this tab.
    if (before)
        before->player().disconnect(this);
    if (m_page) {
        connect(&m_page->player(), &MacNotePlayer::sourceChanged, this, &MacArtifactTabState::contentChanged);
        connect(&m_page->player(), &MacNotePlayer::isPlayingChanged, this, &MacArtifactTabState::contentChanged);
    }
    Q_EMIT pageChanged();
    Q_EMIT contentChanged();
}

void MacArtifactTabState::setKindText(const QString &kind)
{
    m_kind = parseArtifactKind(kind);
    Q_EMIT pageChanged();
    Q_EMIT contentChanged();
}

QString MacArtifactTabState::statusText(ArtifactKind kind)
{
    return progressText(kind);
}

std::optional<MacNotePlayer::Source> MacArtifactTabState::audioSource(const JournalEntry &entry)
{
    if (!entry.audioSummaryURL || entry.audioSummaryURL->isEmpty())
        return std::nullopt;
    return MacNotePlayer::Source{*entry.audioSummaryURL, MacNotePlayer::Source::Kind::audioSummary,
                                 entry.audioSummaryDuration};
}

bool MacArtifactTabState::isCurrent(const std::optional<MacNotePlayer::Source> &playing,
                                    const std::optional<MacNotePlayer::Source> &audio)
{
    // Both must be present: two empty optionals compare equal, so an idle player would otherwise
    // count as playing a note that has no audio.
    return playing && audio && *playing == *audio;
}

// The playing state matters only when the player holds this note's audio. Otherwise the line
// describes the summary, and a missing, zero or negative duration leaves its length out.
QString MacArtifactTabState::subtitle(std::optional<double> duration, bool isCurrent, bool isPlaying)
{
    if (isCurrent)
        return isPlaying ? QStringLiteral("Playing") : QStringLiteral("Paused");
    std::optional<QString> length;
    if (duration && *duration > 0)
        length = formatNoteDuration(*duration);
    return noteMetaLine({QStringLiteral("The summary, read aloud"), length});
}

QString MacArtifactTabState::content() const
{
    if (!m_page || !m_kind)
        return {};
    // Tested before the kind, so while an artifact is being made its progress replaces the editor,
    // text or audio already there.
    if (m_page->extrasInFlight().contains(*m_kind))
        return QStringLiteral("status");
    switch (*m_kind) {
    case ArtifactKind::linkedIn:
    case ArtifactKind::email: return m_page->isOwner() ? QStringLiteral("editor") : QStringLiteral("text");
    case ArtifactKind::listen: return audioSource(m_page->entry()) ? QStringLiteral("audio") : QString();
    case ArtifactKind::handoff: return QStringLiteral("handoff");
    }
    return {};
}

QString MacArtifactTabState::editorLabel() const
{
    if (m_kind == ArtifactKind::linkedIn)
        return QStringLiteral("LinkedIn post");
    if (m_kind == ArtifactKind::email)
        return QStringLiteral("Email draft");
    return {};
}

QString MacArtifactTabState::text() const
{
    return m_page && m_kind ? m_page->extraDrafts().artifactText(*m_kind) : QString();
}

void MacArtifactTabState::setText(const QString &text)
{
    // Writing back the text the draft already has is skipped, so a view that refreshes on
    // contentChanged and sets the same text does not start another draft update.
    if (m_page && m_kind && text != m_page->extraDrafts().artifactText(*m_kind))
        m_page->extraDrafts().updateArtifactDraft(*m_kind, text);
}

bool MacArtifactTabState::isCurrent() const
{
    return m_page && isCurrent(m_page->player().source(), audioSource(m_page->entry()));
}

// The player may be playing another source, so its flag counts only together with isCurrent().
bool MacArtifactTabState::isPlayingHere() const
{
    return isCurrent() && m_page->player().isPlaying();
}

QString MacArtifactTabState::audioSymbol() const
{
    return isPlayingHere() ? QStringLiteral("pause.circle.fill") : QStringLiteral("play.circle.fill");
}

QString MacArtifactTabState::audioSubtitle() const
{
    if (!m_page)
        return {};
    return subtitle(m_page->entry().audioSummaryDuration, isCurrent(), m_page->player().isPlaying());
}

QString MacArtifactTabState::audioTip() const
{
    return isPlayingHere() ? QStringLiteral("Pause the audio summary") : QStringLiteral("Play the audio summary");
}

void MacArtifactTabState::toggleAudioSummary()
{
    if (!m_page)
        return;
    MacNotePlayer &player = m_page->player();
    // With this note's audio already in the player, the button switches between pause and play,
    // and first brings back a player that is not presented.
    if (isCurrent()) {
        if (!player.isPresented())
            player.setPresented(true);
        if (player.isPlaying())
            player.pause();
        else
            player.play();
        return;
    }
    // The player holds something else or nothing, so it is given this note's audio; a note without
    // an audio address leaves it untouched.
    if (const std::optional<MacNotePlayer::Source> source = audioSource(m_page->entry()))
        player.setSource(*source);
}

} // namespace quorvel
