#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The small HTTP/1.x layer of the loopback listeners (the local MCP endpoint and the sign-in
// redirect): one request per connection, a length-delimited body, every answer closes.
namespace LoopbackHTTP {

struct QueryItem
{
    QString name;
    std::optional<QString> value; // absent for an item without "="

    bool operator==(const QueryItem &) const = default;
};

struct Request
{
    QString method;
    QString target;
    QMap<QString, QString> headers; // lower-case names, trimmed values
    QByteArray body;

    bool operator==(const Request &) const = default;

    // The target's path, percent-decoded, without the query; the whole target when it is no URL.
    QString path() const;
    // The target's query items, percent-decoded ("+" stays "+").
    QList<QueryItem> queryItems() const;
};

struct Parsed
{
    enum class Kind { request, incomplete, bad };
    Kind kind = Kind::incomplete;
    Request request; // only for `request`

    static Parsed incomplete() { return {Kind::incomplete, {}}; }
    static Parsed bad() { return {Kind::bad, {}}; }
    bool operator==(const Parsed &) const = default;
};

inline constexpr qsizetype listenerBodyLimit = 1'000'000;
inline constexpr qsizetype listenerHeadLimit = 32'000;

// Reads every byte received so far on a connection.
Parsed parse(const QByteArray &buffer, qsizetype bodyLimit, qsizetype headLimit);

struct Response
{
    int status = 200;
    std::optional<QString> contentType;
    QByteArray body;

    bool operator==(const Response &) const = default;

    QByteArray encoded() const;
    static Response html(const QString &text, int status);
};

QString reasonPhrase(int status);

} // namespace LoopbackHTTP

} // namespace quorvel
