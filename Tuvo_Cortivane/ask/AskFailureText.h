#pragma once

#include <QtCore/QString>

#include <exception>

namespace quorvel {

// The sentence an answer that failed shows: what happened in plain words first, then the server's own
// words, if it sent any, in brackets. A status, a type name or a JSON body is never shown; the whole
// failure goes to the log.
QString askFailureText(const std::exception_ptr &error);

// The server's words in what a failed answer carried: the "error" or "message" text of a JSON body,
// a short plain text as it is; nothing for "HTTP <status>", markup or an empty body.
QString askServerWords(const QString &message);

} // namespace quorvel
