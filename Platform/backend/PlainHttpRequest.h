#pragma once

#include "BackendRequest.h"

#include <QtCore/QUrl>
#include <QtNetwork/QNetworkReply>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace quorvel {

class Clock;
enum class BackendErrorKind;

// How long a plain request may run: in all (an answer the server computes in one go, such as a chat
// reply), or only while no byte moves either way (uploads and downloads, which take as long as the link
// needs and fail only when it stalls).
struct RequestTimeLimit
{
    enum class Counts { wholeRequest, silence };

    Counts counts = Counts::wholeRequest;
    std::chrono::milliseconds limit{};

    static RequestTimeLimit whole(std::chrono::milliseconds limit) { return {Counts::wholeRequest, limit}; }
    static RequestTimeLimit inactivity(std::chrono::milliseconds limit) { return {Counts::silence, limit}; }
};

// One plain HTTP request to a full address outside the backend client (the AI proxy, a server function
// called with only the session's bearer): exactly the headers given, the whole reply read, a time limit
// on the clock. Error statuses come back as responses; transport failures throw BackendError with a
// transport kind (timeout, unreachable, connectionLost, cancelled). `sent` is handed the reply as soon as
// the request goes out (and before the first wait).
QCoro::Task<BackendResponse> sendPlainRequest(QNetworkAccessManager *network, Clock *clock, QUrl url,
                                              QByteArray method, HeaderList headers, QByteArray body,
                                              RequestTimeLimit timeLimit,
                                              std::function<void(QNetworkReply *)> sent = {});

// The transport kind of a Qt network error; nullopt for errors that still carry the server's reply.
std::optional<BackendErrorKind> transportErrorKind(QNetworkReply::NetworkError error);
// A finished reply as a response (status, body, headers); throws BackendError with a transport kind when
// no server answer was read (`timedOut`: our own time limit aborted it).
BackendResponse responseOfFinishedReply(QNetworkReply &reply, bool timedOut);

} // namespace quorvel
