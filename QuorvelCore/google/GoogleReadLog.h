#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <variant>

namespace quorvel {

// What one run read from Google, kept for the section that ends the run's note. Tools of one run
// answer requests concurrently, so every access takes the lock.
class GoogleReadLog
{
public:
    struct Search
    {
        QString account;
        QString query;
        int found = 0;
        bool operator==(const Search &) const = default;
    };
    struct Message
    {
        QString account;
        std::optional<QString> subject;
        std::optional<QString> from; // the From header as sent
        std::optional<QDateTime> date;
        bool operator==(const Message &) const = default;
    };
    struct Thread
    {
        QString account;
        std::optional<QString> subject;
        int messages = 0;
        bool operator==(const Thread &) const = default;
    };
    struct Events
    {
        QString account;
        QStringList calendars;
        std::optional<QString> query;
        QDateTime from;
        QDateTime to; // exclusive
        int count = 0;
        bool operator==(const Events &) const = default;
    };
    using Read = std::variant<Search, Message, Thread, Events>;

    void record(Read read);
    QList<Read> reads() const;

    // The markdown section for `reads`, days written in the zone with that IANA id (the device's for
    // an empty id); nothing for an empty list.
    static std::optional<QString> preview(const QList<Read> &reads, const QString &timeZoneId);

private:
    mutable QMutex m_lock;
    QList<Read> m_kept;
};

namespace GoogleReadList {
inline constexpr auto heading = u"## What Tuvo read from Google";
inline constexpr qsizetype lineLimit = 25;
} // namespace GoogleReadList

// Connecting Google is a preview: the settings section shows while the preference is on or an
// account is already connected.
namespace GoogleConnectGate {
inline constexpr auto preferenceKey = u"googleConnectPreview";
inline bool isOpen(bool previewFlag, bool hasConnectedAccount)
{
    return previewFlag || hasConnectedAccount;
}
} // namespace GoogleConnectGate

} // namespace quorvel
