/*
 * Checks how failures of a capture become sentences for the user. An error of any type is wrapped
 * in an exception pointer; failureReason turns it into a short reason, and userMessage either
 * shows the error's own sentence or puts the reason behind "Couldn't save the note:". Connection
 * and sign-in problems are recognised even when the save error wraps them as its cause. The title
 * of a note and the message inside an AI error body are tested here too.
 */
#include "capture/CaptureComposer.h"
#include "capture/CaptureComposerError.h"

#include "ai/OpenAIError.h"
#include "backend/BackendError.h"
#include "capture/CaptureDocumentReading.h"
#include "editing/EntryManualEditError.h"
#include "support/JsonDecodingError.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

template<typename Error>
QString reasonOf(const Error &error)
{
    // The exception is stored under the type the caller passes, so an error handed over as its
    // base class would lose what the reason is chosen by.
    return CaptureComposer::failureReason(std::make_exception_ptr(error));
}

BackendError queryError(const QString &code, const QString &message)
{
    return BackendError(BackendErrorKind::http, BackendError::Reply{.status = 409, .code = code, .message = message});
}

TEST(CaptureFailureReason, ReadsEachKindOfError)
{
    EXPECT_EQ(reasonOf(OpenAIError::networkError()), u"the AI service timed out"_s);
    EXPECT_EQ(reasonOf(OpenAIError::rateLimitExceeded()), u"the AI service is busy, try again in a minute"_s);
    EXPECT_EQ(reasonOf(OpenAIError::invalidJSON()), u"the AI service sent back an unreadable answer"_s);
    EXPECT_EQ(reasonOf(OpenAIError::notAuthenticated()), u"couldn't sign in to the AI service, try signing out and in"_s);
    EXPECT_EQ(reasonOf(OpenAIError::apiError(uR"({"error": {"message": "Model overloaded"}})"_s)), u"Model overloaded"_s);
    // An empty message doesn't count: the search goes on to the error field, which may be a plain
    // string instead of an object. If neither yields a text, as with HTML, the general sentence is
    // used.
    EXPECT_EQ(reasonOf(OpenAIError::apiError(uR"({"message": "", "error": "bad request"})"_s)), u"bad request"_s);
    EXPECT_EQ(reasonOf(OpenAIError::apiError(u"<html>"_s)), u"the AI service returned an error"_s);

    EXPECT_EQ(reasonOf(queryError(u"23505"_s, u"duplicate key value violates unique constraint"_s)),
              u"23505 duplicate key value violates unique constraint"_s);
    // With no code the message stands alone, without a leading space.
    EXPECT_EQ(reasonOf(queryError({}, u"permission denied"_s)), u"permission denied"_s);
    EXPECT_EQ(reasonOf(BackendError(BackendErrorKind::unreachable, u"Could not connect to the server."_s)),
              u"Could not connect to the server."_s);
    EXPECT_EQ(reasonOf(CaptureComposerError::notAuthenticated()), u"Sign in to capture."_s);
    EXPECT_EQ(reasonOf(JsonDecodingError::typeMismatch(u"text"_s)), u"the server sent back an answer that couldn't be read"_s);
    EXPECT_EQ(reasonOf(BackendError::functionsHttp(404, "{}")), u"The server couldn't complete the request."_s);
    EXPECT_EQ(reasonOf(QuorvelError(u"The file could not be read."_s)), u"The file could not be read."_s);
}

TEST(CaptureFailureReason, AFailureNobodyForesawIsASentenceAndItsTypeGoesToTheLog)
{
    // Must exist before the calls below, since it is what their log lines are looked up in.
    test::LogCapture log;
    EXPECT_EQ(reasonOf(std::bad_alloc()), u"something unexpected went wrong"_s);
    EXPECT_EQ(reasonOf(std::runtime_error("boom")), u"something unexpected went wrong"_s);
    // The thrown value is an int, not a std::exception, so it has no what() to read; it must still
    // end in a sentence.
    EXPECT_EQ(CaptureComposer::failureReason(std::make_exception_ptr(42)), u"something unexpected went wrong"_s);
    EXPECT_TRUE(log.contains(u"unforeseen failure: bad_alloc"_s));
    EXPECT_TRUE(log.contains(u"unforeseen failure: runtime_error"_s));
}

// Blank lines at the start are skipped and the first line with text is trimmed. 160 characters
// pass unchanged; 161 become the first 160 plus an ellipsis, so the shaped text can be 161
// characters long.
TEST(CaptureFailureReason, ShapesTheFirstLineAndCapsItsLength)
{
    const auto shaped = [](const QString &raw) { return reasonOf(queryError({}, raw)); };
    EXPECT_EQ(shaped(u"\n\n  first line  \nsecond line"_s), u"first line"_s);
    EXPECT_EQ(shaped(QString(160, u'x')), QString(160, u'x'));
    EXPECT_EQ(shaped(QString(161, u'x')), QString(160, u'x') + u'…');
}

TEST(CaptureComposerError, UserTexts)
{
    EXPECT_EQ(CaptureComposerError::saveFailed(u"the AI service timed out"_s).sentence(),
              u"Couldn't save the note: the AI service timed out"_s);
    EXPECT_EQ(CaptureComposerError::withoutPayload(CaptureComposerErrorKind::empty).sentence(), u"Nothing to save yet."_s);
    EXPECT_EQ(CaptureComposerError::aboutFile(CaptureComposerErrorKind::documentUnsupported, u"a.key"_s).sentence(),
              u"Can't read a.key. Supported files: csv, docx, md, pdf, rtf, txt."_s);
    EXPECT_EQ(CaptureComposerError::aboutFile(CaptureComposerErrorKind::documentEmpty, u"scan.pdf"_s).sentence(),
              u"scan.pdf has no text to pull out \u2014 a scanned PDF needs OCR first."_s);
    EXPECT_EQ(CaptureComposerError::withoutPayload(CaptureComposerErrorKind::tooManyPhotos).sentence(),
              u"Up to 5 photos per note."_s);
}


TEST(CaptureUserMessage, ComposerAndReaderTextsStandAloneOthersBecomeAReason)
{
    const auto message = [](auto error) { return CaptureComposer::userMessage(std::make_exception_ptr(error)); };
    EXPECT_EQ(message(CaptureComposerError::withoutPayload(CaptureComposerErrorKind::empty)), u"Nothing to save yet."_s);
    EXPECT_EQ(message(DocumentTextError(u"\".key\" files aren't supported."_s)), u"\".key\" files aren't supported."_s);
    // A reader error without a text would show the user nothing, so a general sentence takes its
    // place.
    EXPECT_EQ(message(DocumentTextError(QString())), u"Couldn't read that file."_s);
    EXPECT_EQ(message(queryError(u"23505"_s, u"duplicate key value violates unique constraint"_s)),
              u"Couldn't save the note: 23505 duplicate key value violates unique constraint"_s);
    EXPECT_EQ(message(std::runtime_error("boom")), u"Couldn't save the note: something unexpected went wrong"_s);
    EXPECT_EQ(message(EntryManualEditError::notAuthenticated()), u"Couldn't save the note: not signed in"_s);
    // The network error here has a text but no cause, so nothing tells a lost connection from a
    // refusal and it gets the same reason as the others. Its own text isn't shown.
    for (const EntryManualEditError &refused :
         {EntryManualEditError::network(u"The network connection was lost."_s), EntryManualEditError::emptyTitle(),
          EntryManualEditError::emptyTranscription(), EntryManualEditError::notFound(),
          EntryManualEditError::cannotLinkEntryToItself()})
        EXPECT_EQ(message(refused), u"Couldn't save the note: the database refused the write"_s) << refused.what();
}

TEST(CaptureUserMessage, AServerThatCannotBeReachedIsSaidSoNotCalledARefusal)
{
    struct Case
    {
        BackendErrorKind kind;
        QString reason;
    };
    const QList<Case> cases = {
        {BackendErrorKind::unreachable, u"couldn't reach the server, check your connection"_s},
        {BackendErrorKind::timeout, u"the server didn't answer in time"_s},
        {BackendErrorKind::connectionLost, u"the connection to the server was lost"_s},
    };
    for (const Case &c : cases) {
        // The texts "Network failure" and "x" must not appear in the result: the reason follows
        // from the kind of the wrapped error alone.
        const std::exception_ptr transport = std::make_exception_ptr(BackendError(c.kind, u"Network failure"_s));
        SCOPED_TRACE(toString(c.kind).toStdString());
        // As the note store's save reports it.
        EXPECT_EQ(CaptureComposer::userMessage(std::make_exception_ptr(EntryManualEditError::network(u"x"_s, transport))),
                  u"Couldn't save the note: "_s + c.reason);
        EXPECT_EQ(CaptureComposer::connectionReason(transport), c.reason);
    }
    // A refusal by the server stays one.
    const std::exception_ptr refused = std::make_exception_ptr(queryError(u"42501"_s, u"permission denied"_s));
    EXPECT_EQ(CaptureComposer::userMessage(std::make_exception_ptr(EntryManualEditError::network(u"x"_s, refused))),
              u"Couldn't save the note: the database refused the write"_s);
    EXPECT_EQ(CaptureComposer::connectionReason(refused), std::nullopt);
}

// A 401 the client could not cure by refreshing the session: the sign-in is the cause, however the save
// carried it.
TEST(CaptureUserMessage, AnExpiredSignInThatStaysRefusedIsASignInProblem)
{
    const BackendError expired(BackendErrorKind::http,
                               BackendError::Reply{.status = 401, .code = u"PGRST301"_s, .message = u"JWT expired"_s});
    // One sentence for the bare and the wrapped error. Status 401 has to be recognised ahead of
    // the usual code and message, or the user would read "PGRST301 JWT expired".
    const QString told = u"Couldn't save the note: couldn't confirm your sign-in, try signing out and in"_s;
    EXPECT_EQ(CaptureComposer::userMessage(std::make_exception_ptr(expired)), told);
    EXPECT_EQ(CaptureComposer::userMessage(std::make_exception_ptr(
                  EntryManualEditError::network(u"x"_s, std::make_exception_ptr(expired)))),
              told);
}

TEST(CaptureNoteTitle, FirstNonEmptyLineOfAtMostEightyCharacters)
{
    EXPECT_EQ(CaptureComposer::noteTitle(u"    "_s), u"Untitled"_s);
    EXPECT_EQ(CaptureComposer::noteTitle(u"\n\nHello\nWorld"_s), u"Hello"_s);
    EXPECT_EQ(CaptureComposer::noteTitle(u"  Buy milk  \n and bread"_s), u"Buy milk"_s);
    EXPECT_EQ(CaptureComposer::noteTitle(QString(100, u'x')), QString(80, u'x'));
    QString flags;
    // Each flag is one character to the reader but two code points and four UTF-16 units. The 81
    // flags are 324 units, and 80 of them, 320 units, must remain; counting units would leave 20
    // flags.
    for (int index = 0; index < 81; ++index)
        flags += u"🇳🇿"_s;
    EXPECT_EQ(CaptureComposer::noteTitle(flags), flags.left(80 * 4));
}

// An array is valid JSON and still has no message. A text that is found comes back with its
// blanks, so trimming is left to the caller.
TEST(CaptureFailureReason, AiBodiesThatAreNotObjectsHaveNoMessage)
{
    EXPECT_EQ(CaptureComposer::aiErrorBodyMessage(u"[1, 2]"_s), std::nullopt);
    EXPECT_EQ(CaptureComposer::aiErrorBodyMessage(u"<html>503</html>"_s), std::nullopt);
    EXPECT_EQ(CaptureComposer::aiErrorBodyMessage(uR"({"message": "  spaced  "})"_s), u"  spaced  "_s);
    EXPECT_EQ(CaptureComposer::aiErrorBodyMessage(uR"({"error": {"message": ""}})"_s), std::nullopt);
}

} // namespace
} // namespace quorvel
