#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// A reply body as text: nullopt when it is not valid UTF-8 (an empty body is an empty text).
std::optional<QString> utf8Text(const QByteArray &body);
// The same, with "Unknown error" for a body that is not UTF-8: the message of the AI proxy's errors.
QString utf8TextOrUnknownError(const QByteArray &body);
// "Authorization: Bearer <token>" and "Content-Type: application/json", the headers of a JSON request.
QList<QPair<QByteArray, QByteArray>> bearerJsonHeaders(const QString &token);

} // namespace quorvel
