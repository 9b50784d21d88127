/*
 * Checks how a failed load is turned into a cause, a sentence for the user and a log line. Each
 * case hands one stored exception to the classifier and to the reporter, then compares the
 * sentence exactly and searches the captured log. The rule held throughout is that the raw error
 * text shows up in the log and stays out of the sentence.
 */
#include "LogCapture.h"

#include "backend/BackendError.h"
#include "gateway/LoadFailure.h"
#include "gateway/SupabaseError.h"
#include "support/JsonDecodingError.h"
#include "support/Logger.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(LoadFailureTest, EachCauseGetsItsAdviceAndTheRawWordsOnlyReachTheLog)
{
    struct Case
    {
        const char *name;
        // An exception_ptr lets one table hold BackendError, JsonDecodingError, SupabaseError and
        // standard exceptions side by side, with their real types kept for the classifier.
        std::exception_ptr error;
        LoadFailureCause cause;
        QString sentence;
        // What the log line holds that the sentence never does.
        QString logged;
    };
    // These three sentences are shared by several cases: a dropped connection, a refused one and a
    // timeout, for example, all give the same connection advice.
    const QString connection = u"Couldn't refresh your notes. Check your connection."_s;
    const QString server = u"Couldn't refresh your notes. The server had a problem. Try again in a moment."_s;
    const QString unreadable = u"Couldn't refresh your notes. The server's answer couldn't be read. Try again in a moment."_s;
    // The cause does not follow from the exception's type alone. BackendError leads to four of
    // them: a lost connection to connection, status 500 to server, a decoding failure to
    // unreadable and status 401 to signedOut. An exception of no known kind, such as
    // std::out_of_range, falls to other.
    const QList<Case> cases{
        {"dropped connection",
         std::make_exception_ptr(BackendError(BackendErrorKind::connectionLost, u"Network failure (connectionLost)"_s)),
         LoadFailureCause::connection, connection, u"connectionLost"_s},
        {"refused", std::make_exception_ptr(BackendError(BackendErrorKind::unreachable, u"Network failure (unreachable)"_s)),
         LoadFailureCause::connection, connection, u"unreachable"_s},
        {"timeout", std::make_exception_ptr(BackendError(BackendErrorKind::timeout, u"Network failure (timeout)"_s)),
         LoadFailureCause::connection, connection, u"timeout"_s},
        {"500 with a database code",
         std::make_exception_ptr(BackendError::fromHttpReply(500, R"({"code":"XX000","message":"internal server error"})")),
         LoadFailureCause::server, server, u"XX000: internal server error (status 500)"_s},
        {"function 500 with a JSON body",
         std::make_exception_ptr(BackendError::functionsHttp(500, R"({"error":"Internal failure in function dodor-agent"})")),
         LoadFailureCause::server, server, u"Internal failure in function dodor-agent"_s},
        {"bad JSON", std::make_exception_ptr(BackendError(BackendErrorKind::decoding, u"The server's reply is not valid JSON"_s)),
         LoadFailureCause::unreadable, unreadable, u"not valid JSON"_s},
        {"wrong shape", std::make_exception_ptr(JsonDecodingError(JsonDecodingErrorKind::keyNotFound, {u"rows"_s})),
         LoadFailureCause::unreadable, unreadable, u"JsonDecodingError"_s},
        {"session gone", std::make_exception_ptr(BackendError::fromHttpReply(401, R"({"message":"JWT expired"})")),
         LoadFailureCause::signedOut, u"Couldn't refresh your notes. Sign in again to continue."_s, u"JWT expired"_s},
        {"not signed in", std::make_exception_ptr(SupabaseError(SupabaseErrorKind::notAuthenticated)),
         LoadFailureCause::signedOut, u"Couldn't refresh your notes. Sign in again to continue."_s, u"User not authenticated"_s},
        {"anything else", std::make_exception_ptr(std::out_of_range("vector::_M_range_check")), LoadFailureCause::other,
         u"Couldn't refresh your notes. Try again in a moment."_s, u"std::out_of_range: vector::_M_range_check"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadFailureCause(c.error), c.cause);
        // A new capture for each case keeps a line logged by an earlier case from satisfying the
        // searches below.
        LogCapture log;
        const QString sentence =
            reportLoadFailure(Logger(u"ChatsVM"_s), u"fetch"_s, u"Couldn't refresh your notes."_s, c.error);
        EXPECT_EQ(sentence, c.sentence);
        // The reason on its own, joined to the caller's lead with one space, must equal the
        // reported sentence, so the two functions cannot drift apart.
        EXPECT_EQ(u"Couldn't refresh your notes. "_s + loadFailureReason(c.error), c.sentence);
        // The search is for the exact raw words: the connection sentence may say "connection" but
        // not "connectionLost".
        EXPECT_FALSE(sentence.contains(c.logged));
        EXPECT_TRUE(log.contains(u"[ChatsVM] fetch failed: "_s)) << log.lines().join(u"\n"_s).toStdString();
        EXPECT_TRUE(log.contains(c.logged)) << log.lines().join(u"\n"_s).toStdString();
    }
}

} // namespace
} // namespace quorvel::test
