#pragma once

#include "people/UserSearchResult.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace quorvel {

class Clock;
class CollaborationService;

// The People page's "Add someone" section: the search as the user types (300 ms after the last key, two
// characters at least), the hits with their connect control, and the e-mail invite when an address finds
// nobody. A hit's control reads Connect, "Requested" or "Connected". The page's message lines are the
// page's: this section asks for them through its signals.
class PeopleSearchSectionState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the People page's state")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY isSearchingChanged)
    // [{id, title, caption, initials, control}], control "connected", "requested", "busy" or "connect".
    Q_PROPERTY(QVariantList results READ results NOTIFY resultsChanged)
    Q_PROPERTY(bool showsInvite READ showsInvite NOTIFY inviteChanged)
    Q_PROPERTY(QString inviteTitle READ inviteTitle NOTIFY queryChanged)
    // True while an invite is on its way; the button waits for it.
    Q_PROPERTY(bool isInviting READ isInviting NOTIFY inviteChanged)

public:
    static constexpr std::chrono::milliseconds searchDelay{300};
    static constexpr int minimumQueryLength = 2;

    PeopleSearchSectionState(CollaborationService &collaboration, Clock &clock, QObject *parent = nullptr);
    ~PeopleSearchSectionState() override;

    QString query() const { return m_query; }
    // Every change starts the search again; an earlier one's answer is dropped.
    void setQuery(const QString &query);
    bool isSearching() const { return m_isSearching; }
    QVariantList results() const;
    const QList<UserSearchResult> &hits() const { return m_results; }
    bool showsInvite() const;
    QString inviteTitle() const;
    bool isInviting() const { return m_isInviting; }

    // Whether the trimmed text has the shape of an e-mail address: an "@" neither first nor last, and a
    // "." in what follows the last "@".
    static bool looksLikeEmail(const QString &text);

    // Asks the hit to connect; the row shows progress meanwhile.
    Q_INVOKABLE void connectWith(const QString &userId);
    // Invites the typed address by e-mail.
    Q_INVOKABLE void invite();

Q_SIGNALS:
    void queryChanged();
    void isSearchingChanged();
    void resultsChanged();
    void inviteChanged();
    // The page's message lines: an action starts by clearing both, then sets one.
    void messagesCleared();
    void succeeded(const QString &status);
    void failed(const QString &errorText);

private:
    void setResults(QList<UserSearchResult> results);
    void setSearching(bool searching);
    // Parameters by value: the coroutine outlives the call.
    QCoro::Task<> runSearch(QPointer<PeopleSearchSectionState> self, quint64 generation, QString text);
    QCoro::Task<> runConnect(QPointer<PeopleSearchSectionState> self, UserSearchResult hit);
    QCoro::Task<> runInvite(QPointer<PeopleSearchSectionState> self, QString address);

    QPointer<CollaborationService> m_collaboration;
    Clock &m_clock;
    QString m_query;
    QList<UserSearchResult> m_results;
    bool m_isSearching = false;
    bool m_isInviting = false;
    QSet<QUuid> m_busyUserIds;
    // Bumped by every change of the query and by the section's end: a search of an older one stops.
    quint64 m_searchGeneration = 0;
};

} // namespace quorvel
