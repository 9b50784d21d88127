/*
 * Builds the prompt for a question about a chat: title and session details first, then as many
 * recent messages as the budget allows, then the question. Details and question go in uncut, so
 * the messages are what gives way.
 */
#include "claudecode/ClaudeRunPlan.h"

#include "support/TextRules.h"

using namespace Qt::StringLiterals;

namespace quorvel {

QString ClaudeRunPlan::askPrompt(const QString &title, const std::optional<CCSession> &session,
                                 const QList<ClaudeDigestMessage> &messages, const QString &question, qsizetype budget)
{
    QString head = u"Chat: "_s + title + u'\n';
    if (session) {
        head += u"State: "_s + toString(session->state) + u'\n';
        if (session->statusDetail)
            head += u"Status: "_s + *session->statusDetail + u'\n';
        if (session->needsAction)
            head += u"Needs from him: "_s + *session->needsAction + u'\n';
        if (session->recap)
            head += u"Recap: "_s + *session->recap + u'\n';
        if (session->report)
            head += u"Last report:\n"_s + *session->report + u'\n';
    }
    // Sizes are counted in graphemes. The flat 200 stands in for the headings and blank lines
    // added at the end, which are not counted themselves.
    qsizetype used = graphemeCount(head) + graphemeCount(question) + 200;
    QStringList taken;
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const ClaudeDigestMessage &message = messages[i];
        const QString line = u"["_s + (message.role == u"user"_s ? u"Him"_s : u"Claude"_s) + u"] "_s +
                             graphemePrefix(message.text, 4000);
        const qsizetype length = graphemeCount(line);
        // Stops at the first message that does not fit instead of trying older, shorter ones, so
        // the quoted run has no gaps.
        if (used + length > budget)
            break;
        taken.prepend(line);
        used += length;
    }
    return head + u"\nNewest messages, oldest first:\n"_s + taken.join(u"\n\n"_s) + u"\n\nHis question: "_s + question;
}

} // namespace quorvel
