#pragma once

#include "notes/ArtifactKind.h"
#include "notes/MacNotePlayer.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqml.h>

#include <optional>

namespace quorvel {

class ChatDetailViewModel;
struct JournalEntry;

// The tab of one generated extra of a note: its status line while it is written, then the owner's
// editor, the read-only text, the audio summary's play row or the hand-off tab.
class MacArtifactTabState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    // "linkedIn", "email", "listen" or "handoff", as stored.
    Q_PROPERTY(QString kind READ kindText WRITE setKindText NOTIFY pageChanged)
    // "status", "editor", "text", "audio", "handoff" or "" for nothing.
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY pageChanged)
    Q_PROPERTY(QString editorLabel READ editorLabel NOTIFY pageChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY contentChanged)
    Q_PROPERTY(bool isCurrent READ isCurrent NOTIFY contentChanged)
    Q_PROPERTY(bool isPlayingHere READ isPlayingHere NOTIFY contentChanged)
    Q_PROPERTY(QString audioSymbol READ audioSymbol NOTIFY contentChanged)
    Q_PROPERTY(QString audioSubtitle READ audioSubtitle NOTIFY contentChanged)
    Q_PROPERTY(QString audioTip READ audioTip NOTIFY contentChanged)

public:
    explicit MacArtifactTabState(QObject *parent = nullptr);

    QObject *pageObject() const;
    void setPageObject(QObject *page);
    std::optional<ArtifactKind> kind() const { return m_kind; }
    QString kindText() const { return m_kind ? toString(*m_kind) : QString(); }
    void setKindText(const QString &kind);

    static QString statusText(ArtifactKind kind);
    static std::optional<MacNotePlayer::Source> audioSource(const JournalEntry &entry);
    // The player holds this very source: same path and kind, and the same or no known length.
    static bool isCurrent(const std::optional<MacNotePlayer::Source> &playing,
                          const std::optional<MacNotePlayer::Source> &audio);
    static QString subtitle(std::optional<double> duration, bool isCurrent, bool isPlaying);

    QString content() const;
    QString statusText() const { return m_kind ? statusText(*m_kind) : QString(); }
    QString editorLabel() const;
    QString text() const;
    void setText(const QString &text);
    bool isCurrent() const;
    bool isPlayingHere() const;
    QString audioSymbol() const;
    QString audioSubtitle() const;
    QString audioTip() const;

    Q_INVOKABLE void toggleAudioSummary();

Q_SIGNALS:
    void pageChanged();
    void contentChanged();

private:
    QPointer<ChatDetailViewModel> m_page;
    std::optional<ArtifactKind> m_kind;
};

} // namespace quorvel
