#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>

#include <optional>

namespace quorvel {

class ChatDetailViewModel;
class MacMeetingModel;
struct JournalEntry;

// The summary tab of a note page: the switch between the summary and its stored translations, the summary
// itself (or "Translating…", the processing step, or the note's own text), a meeting's key decisions, and
// whether the captured-note section shows. Everything is read from the page and meeting models.
class MacNoteSummaryTabState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("MacMeetingModel.h")
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(quorvel::MacMeetingModel *meeting READ meeting WRITE setMeeting NOTIFY pageChanged)
    Q_PROPERTY(QVariantList languages READ languages NOTIFY contentChanged)
    Q_PROPERTY(bool originalSelected READ originalSelected NOTIFY contentChanged)
    // "none", "translating", "summary", "status" or "rawText".
    Q_PROPERTY(QString content READ contentName NOTIFY contentChanged)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY contentChanged)
    Q_PROPERTY(QString summaryIdentity READ summaryIdentity NOTIFY contentChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY contentChanged)
    Q_PROPERTY(QString rawText READ rawText NOTIFY contentChanged)
    Q_PROPERTY(QStringList keyDecisions READ keyDecisions NOTIFY contentChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY contentChanged)

public:
    // What the summary part shows.
    enum class Content { none, translating, summary, status, rawText };

    explicit MacNoteSummaryTabState(QObject *parent = nullptr);

    QObject *pageObject() const;
    void setPageObject(QObject *page);
    MacMeetingModel *meeting() const { return m_meeting; }
    void setMeeting(MacMeetingModel *meeting);

    // The stored translation of `language` as stored; else the live (or AI) summary trimmed, unless
    // blank. A live summary that is present but blank is not replaced by the AI one.
    static std::optional<QString> displayedSummary(const JournalEntry &note, const std::optional<QString> &language);
    // A voice or meeting note whose text is still a placeholder.
    static bool isAwaitingTranscript(const JournalEntry &note);
    // The processing step's text, or for no step "Transcribing…" / "Writing the summary…".
    static QString stepText(const JournalEntry &note);

    QVariantList languages() const;
    bool originalSelected() const;
    Content content() const;
    QString contentName() const;
    QString summaryText() const;
    QString summaryIdentity() const;
    QString statusText() const;
    QString rawText() const;
    QStringList keyDecisions() const;
    bool isOwner() const;

    // "" is the untranslated summary.
    Q_INVOKABLE void selectLanguage(const QString &key);

Q_SIGNALS:
    void pageChanged();
    void contentChanged();

private:
    QPointer<ChatDetailViewModel> m_page;
    QPointer<MacMeetingModel> m_meeting;
};

} // namespace quorvel
