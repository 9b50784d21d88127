#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtQml/qqml.h>

#include <optional>

namespace quorvel {

class ChatDetailViewModel;
class MacMeetingModel;
class MacMeetingTranscriptState;
class MacNotePlayer;
struct JournalEntry;
struct MeetingMetadata;

// The source tab of a note page: what the note was made from. A link note shows its card, the user's
// own words and what was added later; a meeting with speaker turns shows its transcript; otherwise the
// text, a status line while it is being produced, or a message when a recording ended without one.
class MacNoteTranscriptTabState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("MacMeetingModel.h")
    Q_MOC_INCLUDE("MacMeetingTranscriptState.h")
    Q_MOC_INCLUDE("notes/MacNotePlayer.h")
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(quorvel::MacMeetingModel *meeting READ meeting WRITE setMeeting NOTIFY pageChanged)
    Q_PROPERTY(quorvel::MacNotePlayer *player READ player WRITE setPlayer NOTIFY pageChanged)
    // "link", "meeting", "producing", "noTranscript" or "text".
    Q_PROPERTY(QString content READ contentName NOTIFY contentChanged)
    Q_PROPERTY(QString sharedNote READ sharedNote NOTIFY contentChanged)
    Q_PROPERTY(QStringList additions READ additions NOTIFY contentChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY contentChanged)
    Q_PROPERTY(QString sourceText READ sourceText NOTIFY contentChanged)
    Q_PROPERTY(bool reflow READ reflow NOTIFY contentChanged)
    Q_PROPERTY(quorvel::MacMeetingTranscriptState *transcript READ transcript CONSTANT)

public:
    enum class Content { link, meeting, producing, noTranscript, text };

    explicit MacNoteTranscriptTabState(QObject *parent = nullptr);

    QObject *pageObject() const;
    void setPageObject(QObject *page);
    MacMeetingModel *meeting() const { return m_meeting; }
    void setMeeting(MacMeetingModel *meeting);
    MacNotePlayer *player() const { return m_player; }
    void setPlayer(MacNotePlayer *player);
    MacMeetingTranscriptState *transcript() const { return m_transcript; }

    // The raw content, or all its parts a blank line apart when there are several.
    static QString sourceText(const JournalEntry &note);
    // Every piece after the first, trimmed, blanks left out.
    static QStringList additions(const JournalEntry &note);
    static bool isVoiceLike(const JournalEntry &note);
    static Content content(const JournalEntry &note, const std::optional<MeetingMetadata> &meeting);

    Content content() const { return m_content; }
    QString contentName() const;
    const QString &sharedNote() const { return m_sharedNote; }
    const QStringList &additions() const { return m_additions; }
    QString statusText() const;
    const QString &sourceText() const { return m_sourceText; }
    bool reflow() const;

Q_SIGNALS:
    void pageChanged();
    void contentChanged();

private:
    // Works out what the tab shows once per change of the note or the meeting: the bindings read it often,
    // and a long note's text is scanned for its link each time it is worked out.
    void refresh();
    void refreshTranscript(const std::optional<MeetingMetadata> &meeting);
    std::optional<MeetingMetadata> metadata() const;

    QPointer<ChatDetailViewModel> m_page;
    QPointer<MacMeetingModel> m_meeting;
    QPointer<MacNotePlayer> m_player;
    MacMeetingTranscriptState *m_transcript = nullptr;
    Content m_content = Content::text;
    QString m_sharedNote;
    QStringList m_additions;
    QString m_sourceText;
};

} // namespace quorvel
