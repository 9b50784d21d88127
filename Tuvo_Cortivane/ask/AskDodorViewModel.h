#pragma once

#include "AskMessageListModel.h"

#include "assistant/AskSessionScope.h"
#include "assistant/DodorChatService.h"

#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class AskDodorViewModel;
class Clock;
class NotificationCenter;
struct JournalEntry;
struct JournalTask;

// What an Ask chat reaches outside itself; the app fills it from the shared instances, tests script it.
struct AskDodorServices
{
    struct Question
    {
        QString text;
        QList<ChatMessage> history;
        std::optional<QUuid> projectId;
        std::optional<QString> projectName;
        std::optional<QSet<QUuid>> pinnedEntryIds;
    };

    std::function<QCoro::Task<DodorChatReply>(Question, DodorChatService::StatusCallback, DodorChatService::DeltaCallback,
                                              QPointer<QObject> owner)>
        stream;
    std::function<std::optional<QUuid>()> currentUserId;
    // title, text, summary, project.
    std::function<QCoro::Task<JournalEntry>(QString, QString, QString, std::optional<QUuid>)> createNote;
    std::function<QCoro::Task<>(JournalTask, QUuid)> insertEntryTask;
    std::function<void(bool hasProjectScope, int pinnedEntryCount)> reportQuestion;
    std::function<void(AskDodorViewModel &)> persist;
    Clock *clock = nullptr;
    NotificationCenter *notifications = nullptr;
    // The device's own when absent.
    std::optional<QTimeZone> zone;
    std::optional<QLocale> locale;
};

// The model of one Ask chat: its messages, the composer's draft, the streaming reply, the cited notes,
// and the toasts and errors of its actions. Made and kept by AskSessionStore, so a reply streams on while
// the screen is closed; dropping it (sign-out, account change) aborts its reply and writes nothing.
// Answers stream into one row at a time; an answer saved as a task gets the user's local day.
class AskDodorViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AskSessionStore")
    Q_PROPERTY(quorvel::AskMessageListModel *messages READ messageList CONSTANT)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY isStreamingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(QString actionToast READ actionToastText NOTIFY actionToastChanged)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY statusChanged)
    Q_PROPERTY(QString projectId READ projectIdText CONSTANT)
    Q_PROPERTY(QString projectName READ projectNameText NOTIFY projectNameChanged)
    Q_PROPERTY(int pinnedCount READ pinnedCount CONSTANT)

public:
    AskDodorViewModel(std::optional<QUuid> projectId, std::optional<QString> projectName, QSet<QUuid> pinnedEntryIds,
                      std::optional<QString> ownerAccountId, AskDodorServices services, QObject *parent = nullptr);
    ~AskDodorViewModel() override;

    static inline const QString noAnswerSentence = QStringLiteral("Tuvo didn't answer — try again.");
    static inline const QString mayAlreadyExistSentence =
        QStringLiteral("Your note or task may already have been saved. Check it before sending the request again.");

    AskMessageListModel *messageList() { return &m_list; }
    const QList<ChatMessage> &messages() const { return m_list.messages(); }
    const QHash<QUuid, QList<DodorChatSource>> &sourcesByMessage() const { return m_list.sourcesByMessage(); }
    void restore(const QList<ChatMessage> &messages, const QHash<QUuid, QList<DodorChatSource>> &sources);

    const QString &draft() const { return m_draft; }
    void setDraft(const QString &draft);
    bool isStreaming() const { return m_isStreaming; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    const std::optional<QString> &actionToast() const { return m_actionToast; }
    QString actionToastText() const { return m_actionToast.value_or(QString()); }
    const std::optional<DodorChatStatus> &status() const { return m_status; }
    QString statusLabel() const { return m_status ? m_status->label : QString(); }

    const std::optional<QUuid> &projectId() const { return m_projectId; }
    QString projectIdText() const;
    const std::optional<QString> &projectName() const { return m_projectName; }
    QString projectNameText() const { return m_projectName.value_or(QString()); }
    void updateProjectName(const std::optional<QString> &name);
    const QSet<QUuid> &pinnedEntryIds() const { return m_pinnedEntryIds; }
    int pinnedCount() const { return int(m_pinnedEntryIds.size()); }
    const AskSessionScope &scope() const { return m_scope; }
    const std::optional<QString> &ownerAccountId() const { return m_ownerAccountId; }

    // The awaitable operations; QML calls the void ones below, which start them.
    QCoro::Task<> send(bool resending = false);
    QCoro::Task<> retry();
    QCoro::Task<> startNewChat(QString prompt);
    QCoro::Task<> saveAsNote(QUuid messageId);
    QCoro::Task<> addTask(QUuid messageId);
    void clearConversation();
    void showToast(const QString &text);

    Q_INVOKABLE void sendDraft();
    Q_INVOKABLE void retryLast();
    Q_INVOKABLE void startNewChatWith(const QString &prompt);
    Q_INVOKABLE void saveMessageAsNote(const QString &messageId);
    Q_INVOKABLE void addTaskFromMessage(const QString &messageId);
    Q_INVOKABLE void clear() { clearConversation(); }

    // The store drops this chat: its reply is aborted and nothing more is written or shown.
    void abandon();

Q_SIGNALS:
    void draftChanged();
    void isStreamingChanged();
    void errorMessageChanged();
    void actionToastChanged();
    void statusChanged();
    void projectNameChanged();

private:
    void setStreaming(bool streaming);
    void setErrorMessage(std::optional<QString> message);
    void setStatus(std::optional<DodorChatStatus> status);
    qsizetype rowOf(const QUuid &id) const;
    void applyStatus(const std::optional<DodorChatStatus> &status);
    void appendDelta(const QString &text);
    QCoro::Task<> clearToastLater(QString text);
    QTimeZone zone() const;

    std::optional<QUuid> m_projectId;
    std::optional<QString> m_projectName;
    QSet<QUuid> m_pinnedEntryIds;
    AskSessionScope m_scope;
    std::optional<QString> m_ownerAccountId;
    AskDodorServices m_services;

    AskMessageListModel m_list;
    QString m_draft;
    bool m_isStreaming = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_actionToast;
    std::optional<DodorChatStatus> m_status;

    // Of the reply streaming now.
    QUuid m_replyId;
    bool m_replyWroteSomething = false;
    // Destroyed by abandon(): the running request is aborted with it.
    std::unique_ptr<QObject> m_streamOwner = std::make_unique<QObject>();
    bool m_abandoned = false;
};

} // namespace quorvel
