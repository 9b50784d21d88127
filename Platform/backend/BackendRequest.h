#pragma once

#include "BackendJson.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <optional>

class QIODevice;

namespace quorvel {

using QueryItems = QList<QPair<QString, QString>>;
using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One HTTP call before it is sent: the path is relative to the project URL ("/rest/v1/notes").
struct BackendRequest
{
    QByteArray method = QByteArrayLiteral("GET");
    QString path;
    QueryItems query;
    HeaderList headers;
    std::optional<QByteArray> body;
    // A body read from the device while it is sent, never held whole (large uploads); open, random-access,
    // positioned at its start. Takes precedence over `body`.
    std::shared_ptr<QIODevice> bodyDevice;
    // An answer of rows, refused as it arrives once it passes the client's reply limit (no real page of
    // rows comes near it; a runaway one would otherwise be held whole).
    bool limitsReplySize = false;

    void setHeader(const QByteArray &name, const QByteArray &value);
    std::optional<QByteArray> header(const QByteArray &name) const;
};

struct BackendResponse
{
    int status = 0;
    HeaderList headers;
    QByteArray body;
    // Total row count from Content-Range when a count was asked for.
    std::optional<qint64> count;

    std::optional<QByteArray> header(const QByteArray &name) const;
    // The body as JSON; an empty body is null. Throws BackendError(decoding) on anything else.
    Json json() const;
};

// The one place where paths and query values are percent-encoded for the wire.
namespace wire {
QByteArray encodeQueryComponent(const QString &text);
QByteArray encodePathSegment(const QString &text);
// Each "/"-separated segment encoded on its own; refuses empty, "." and ".." segments.
QByteArray encodeObjectPath(const QString &path);
QUrl buildUrl(const QUrl &base, const QString &path, const QueryItems &query);
} // namespace wire

} // namespace quorvel
