#pragma once

#include <QtCore/QString>

#include <exception>

namespace quorvel {

// What to say of a refused hand edit, picked by its cause (for "Couldn't save task: " + reason): a hand
// edit's network error stands for the failure it was made from (the connection, the server, the session),
// its other kinds say their own sentence. Never the server's words: those are for the log.
QString editFailureReason(const std::exception_ptr &failure);

} // namespace quorvel
