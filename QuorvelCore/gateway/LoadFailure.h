#pragma once

#include <QtCore/QString>

#include <exception>

namespace quorvel {

class Logger;

// Why a read of the backend failed, in the terms the user is told.
enum class LoadFailureCause {
    connection, // no answer: the connection dropped, was refused or timed out
    server,     // the server answered with an error
    unreadable, // the answer came but could not be read
    signedOut,  // the session is gone
    other,      // anything else
};

LoadFailureCause loadFailureCause(const std::exception_ptr &error);

// The sentence a page shows for a failed load: `headline` ("Couldn't refresh your notes.") followed by
// what to do about the cause ("Check your connection."), or an error of our own's sentence. Never a
// status, a code, a type name or the server's words: those are for the log (loadFailureDetail).
QString loadFailureSentence(const QString &headline, const std::exception_ptr &error);

// The reason alone, for a sentence that names the action itself ("Couldn't create entry: " + reason):
// the cause's advice, or an error of our own's sentence.
QString loadFailureReason(const std::exception_ptr &error);

// What the log keeps of a failure: status, code and the server's message, or the exception's type and
// text. Holds no user content, since reads carry none in their errors.
QString loadFailureDetail(const std::exception_ptr &error);

// Logs "<what> failed: <detail>" under `log` and returns the sentence for `headline`.
QString reportLoadFailure(const Logger &log, const QString &what, const QString &headline,
                          const std::exception_ptr &error);

} // namespace quorvel
