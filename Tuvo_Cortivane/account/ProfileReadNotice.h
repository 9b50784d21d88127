#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel {

class SupabaseService;

// Whether the signed-in user's profile has been read, and the sentence when it could not be. What asks a
// question of the profile or writes over what it holds waits for a read, and after a failed one asks and
// writes nothing: the sentence ("Couldn't read your profile." and what to do about the cause) says so, with
// Retry. A read publishes the row into the gateway, so every page that shows the profile follows it; a profile
// published by any other read ends the notice too. Every notice over one service shows the same sentence (the
// newest read of any of them decides it), so a place that reads nothing itself still tells an unreadable
// profile from a signed-out app; a change of account clears it.
class ProfileReadNotice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the views that read the profile")
    // Empty while the profile is read (or no read has failed).
    Q_PROPERTY(QString sentence READ sentence NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    static inline const QString headline = QStringLiteral("Couldn't read your profile.");
    // Reads the signed-in user's profile and publishes it; throws what the read threw.
    using ReadProfile = std::function<QCoro::Task<>()>;

    // Over the gateway's own profile read.
    explicit ProfileReadNotice(SupabaseService &service, QObject *parent = nullptr);
    ProfileReadNotice(SupabaseService &service, ReadProfile read, QObject *parent = nullptr);

    const QString &sentence() const { return m_holder->m_sentence; }
    bool busy() const { return m_running > 0; }
    // The gateway holds the signed-in user's profile (read by anyone, at any time).
    bool hasProfile() const;

    // Reads now; true when it published the signed-in user's profile.
    QCoro::Task<bool> read();
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void changed();
    // The signed-in user's profile was published, by a read of this notice or any other.
    void profileRead();

private:
    struct Holder
    {
    };
    // The one notice of a service that keeps the sentence for all of them.
    ProfileReadNotice(SupabaseService &service, Holder, QObject *parent);
    static ProfileReadNotice *holderOf(SupabaseService &service);
    void setSentence(QString sentence);

    SupabaseService &m_service;
    ProfileReadNotice *m_holder = nullptr;
    ReadProfile m_read;
    QString m_sentence;
    int m_running = 0;
    quint64 m_started = 0;
};

} // namespace quorvel
