/*
 * Turns the exception behind a failed answer into the sentence the chat shows. Chat errors get a
 * sentence chosen by their kind, with the server's words added if some remain after filtering;
 * other failures take the general load failure wording. The detail is logged first, so it is
 * recorded whichever path follows.
 */
#include "AskFailureText.h"

#include "assistant/DodorChatError.h"
#include "gateway/LoadFailure.h"
#include "support/Logger.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr qsizetype longestServerWords = 300;

const QString couldntAnswer = u"Tuvo couldn't answer."_s;

QString withServerWords(const QString &sentence, const QString &words)
{
    return words.isEmpty() ? sentence : sentence + u" ("_s + words + u')';
}

} // namespace

QString askServerWords(const QString &message)
{
    const QString text = message.trimmed();
    if (text.isEmpty())
        return {};
    if (text.startsWith(u'{')) {
        // Broken JSON parses to an empty object: each lookup then gives an empty text and no words
        // are returned.
        const QJsonObject body = QJsonDocument::fromJson(text.toUtf8()).object();
        for (const char *key : {"error", "message", "msg", "error_description"}) {
            // toString() is empty for a value that is no string, so an "error" of 500 beside a
            // "message" of "Busy" gives "Busy".
            const QString words = body.value(QLatin1String(key)).toString().trimmed();
            if (!words.isEmpty())
                return words.left(longestServerWords);
        }
        return {};
    }
    static const QRegularExpression statusOnly(u"^HTTP \\d+$"_s);
    // The pattern has to match the whole text: "HTTP 503" is dropped, "HTTP 503 from upstream" is
    // kept.
    if (text.startsWith(u'<') || text.startsWith(u'[') || statusOnly.match(text).hasMatch())
        return {};
    return text.left(longestServerWords);
}

QString askFailureText(const std::exception_ptr &error)
{
    Logger(u"AskDodor"_s).warning(u"", u"answer failed: "_s + loadFailureDetail(error));
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const DodorChatError &chat) {
        // These sentences are shown as they are, with no opening sentence and no brackets.
        if (chat.kind() == DodorChatError::Kind::userNotAuthenticated
            || chat.sentence() == DodorChatError::lostAnswerSentence
            || chat.sentence() == DodorChatError::interruptedSentence)
            return chat.sentence();
        const QString sentence = chat.isRetryable()
                                     ? couldntAnswer + u" The server had a problem. Try again in a moment."_s
                                     : couldntAnswer;
        return withServerWords(sentence, askServerWords(chat.sentence()));
    } catch (...) {
    }
    // Reached by a null error and by exceptions of other types, which the empty catch lets
    // through.
    return loadFailureSentence(couldntAnswer, error);
}

} // namespace quorvel
