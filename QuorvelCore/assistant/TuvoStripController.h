#pragma once

#include "assistant/ReloadCoalescer.h"
#include "assistant/TuvoStripState.h"
#include "notes/JournalTask.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class NotificationCenter;
class TuvoStripSource;

// The answer of every verb on a strip line.
enum class TuvoStripOutcome {
    done,              // went through; the strip is reloaded
    answeredElsewhere, // failed, but the action is no longer on offer after the reload
    changedSince,      // undo only: the task changed since the action ran, so it was left alone
    failed,            // failed and still on offer; `message` holds the sentence
};

// The model behind one note's actions strip, its waiting card and its pill. Keeps the note's strip
// fresh (one reload per burst of "QuorvelCore.tuvoActionsChanged" for this note, after the delay) and
// carries out approve, approve all, skip, dismiss and undo, each followed at once by a reload. Talks
// to the backend only through its source. Lives on the user-interface thread; nothing happens until
// reload(), scheduleReload() or startObserving().
class TuvoStripController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isApprovingAll READ isApprovingAll NOTIFY isApprovingAllChanged)
    Q_PROPERTY(bool isReviewing READ isReviewing NOTIFY isReviewingChanged)
    Q_PROPERTY(QString message READ messageText NOTIFY messageChanged)
    Q_PROPERTY(bool notificationsOff READ notificationsOff NOTIFY notificationsOffChanged)
    Q_PROPERTY(bool needsNotifications READ needsNotifications NOTIFY notificationsOffChanged)

public:
    enum class Verb { approve, skip, dismiss, undo };
    using TasksById = std::function<QHash<QUuid, JournalTask>()>;

    TuvoStripController(QUuid entryId, std::shared_ptr<TuvoStripSource> source, NotificationCenter &notificationCenter,
                        Clock &clock, Clock::Duration reloadDelay, QObject *parent = nullptr);
    ~TuvoStripController() override;

    // Published state.
    const TuvoStripState &state() const { return m_state; }
    const QSet<QUuid> &busyIds() const { return m_busyIds; }
    bool isApprovingAll() const { return m_isApprovingAll; }
    bool isReviewing() const { return m_isReviewing; }
    const std::optional<QString> &message() const { return m_message; }
    QString messageText() const { return m_message.value_or(QString()); }
    bool notificationsOff() const { return m_notificationsOff; }
    // Only ever grows.
    const QSet<QUuid> &changedSinceIds() const { return m_changedSinceIds; }
    bool needsNotifications() const { return m_notificationsOff && m_state.mentionsReminder; }

    const QUuid &entryId() const { return m_entryId; }
    TuvoStripSource &source() const { return *m_source; }
    ReloadCoalescer &reloads() { return m_reloads; }
    bool isObserving() const { return m_observing; }

    // Read at every load; the starting provider gives no tasks.
    void setTasksById(TasksById provider) { m_tasksById = std::move(provider); }
    void setIsReviewing(bool value);

    // Subscribes once to this note's change notifications.
    void startObserving();
    // A reload after the delay, unless a newer request or a verb comes first.
    void scheduleReload();
    // Never throws: a failed load is logged and keeps the state.
    QCoro::Task<> reload();

    // Never throw. Callers check busyIds first: an id already busy is not refused here.
    QCoro::Task<TuvoStripOutcome> approve(QUuid id);
    QCoro::Task<TuvoStripOutcome> skip(QUuid id);
    QCoro::Task<TuvoStripOutcome> dismiss(QUuid id);
    QCoro::Task<TuvoStripOutcome> undo(QUuid id);
    // Approves exactly the proposals the card shows, in card order.
    QCoro::Task<TuvoStripOutcome> approveAll();

    QCoro::Task<> turnOnNotifications();

    // The sentence for a failed verb.
    static QString failureMessage(std::exception_ptr error, Verb verb);

Q_SIGNALS:
    void stateChanged();
    void busyIdsChanged();
    void isApprovingAllChanged();
    void isReviewingChanged();
    void messageChanged();
    void notificationsOffChanged();
    void changedSinceIdsChanged();

private:
    using Test = std::function<bool(const TuvoStripState &)>;

    QCoro::Task<TuvoStripOutcome> settle(std::exception_ptr error, Verb verb, Test stillOnOffer);
    QCoro::Task<TuvoStripOutcome> singleVerb(QUuid id, Verb verb);

    void setState(TuvoStripState state);
    void setMessage(std::optional<QString> message);
    void setNotificationsOff(bool value);
    void setApprovingAll(bool value);
    void markBusy(const QList<QUuid> &ids);
    void clearBusy(const QList<QUuid> &ids);

    static bool cardHolds(const TuvoStripState &state, const QUuid &id);

    QUuid m_entryId;
    std::shared_ptr<TuvoStripSource> m_source;
    NotificationCenter &m_notificationCenter;
    ReloadCoalescer m_reloads;
    TasksById m_tasksById;
    bool m_observing = false;

    TuvoStripState m_state;
    QSet<QUuid> m_busyIds;
    bool m_isApprovingAll = false;
    bool m_isReviewing = false;
    std::optional<QString> m_message;
    bool m_notificationsOff = false;
    QSet<QUuid> m_changedSinceIds;
};

} // namespace quorvel
