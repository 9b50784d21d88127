/*
 * Reads the desktop app's session file for one chat and turns it into the row the rest of the
 * program shows. fromSessionFile fills the fields, state derives what the chat is doing from its
 * timestamps and last turn summary, and sessionRow combines both with length limits and fallback
 * texts. Besides that it makes short titles out of message text, builds the link that reopens a
 * chat, and finds the project whose folder holds a chat.
 */
#include "claudecode/ClaudeDesktopChat.h"

#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {
// Keeps the text as written, so an empty string stays a present value here, unlike in
// desktopChatTrimmed, where blank text counts as missing.
std::optional<QString> desktopChatUnchanged(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// Blank text becomes nullopt, which state and sessionRow rely on: they test these fields for
// presence alone, so a needs_action of spaces must not make a chat look like it is waiting on the
// user.
std::optional<QString> desktopChatTrimmed(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    QString trimmed = trimmedWhitespaceAndNewlines(value.toString());
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// The file holds times as numbers of milliseconds since the epoch. A missing value or a date
// written as a string gives nullopt.
std::optional<QDateTime> desktopChatDate(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(value.toDouble())), Qt::UTC);
}
} // namespace

// Gives nullopt unless the bytes are a JSON object with a non-empty cliSessionId and at least one
// of cwd and originCwd. Other fields that are missing or of the wrong type fall back to unset,
// false or the untitled text.
std::optional<ClaudeDesktopChat> ClaudeDesktopChat::fromSessionFile(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QString id = object.value(u"cliSessionId"_s).toString();
    if (id.isEmpty())
        return std::nullopt;
    const QString cwd = object.value(u"cwd"_s).toString();
    const QString origin = object.value(u"originCwd"_s).toString();
    if (cwd.isEmpty() && origin.isEmpty())
        return std::nullopt;

    ClaudeDesktopChat chat;
    chat.cliSessionId = id;
    const QString title = object.value(u"title"_s).toString();
    chat.title = title.isEmpty() ? untitledTitle : title;
    // Either folder stands in for the other, so both are non-empty from here on and bestMatch can
    // test them without a check.
    chat.cwd = cwd.isEmpty() ? origin : cwd;
    chat.originCwd = origin.isEmpty() ? cwd : origin;
    chat.worktreePath = desktopChatUnchanged(object, u"worktreePath"_s);
    chat.branch = desktopChatUnchanged(object, u"branch"_s);
    chat.prUrl = desktopChatUnchanged(object, u"prUrl"_s);
    chat.isArchived = object.value(u"isArchived"_s).toBool(false);
    chat.lastActivityAt = desktopChatDate(object, u"lastActivityAt"_s);
    chat.latestUserFrameAt = desktopChatDate(object, u"latestUserFrameAt"_s);
    chat.lastTurnEdgeAt = desktopChatDate(object, u"lastTurnEdgeAt"_s);
    // A missing summary yields an empty object, so the reads below simply leave their fields
    // unset.
    const QJsonObject summary = object.value(u"postTurnSummary"_s).toObject();
    chat.statusCategory = desktopChatUnchanged(summary, u"status_category"_s);
    chat.statusDetail = desktopChatTrimmed(summary, u"status_detail"_s);
    chat.needsAction = desktopChatTrimmed(summary, u"needs_action"_s);
    const QJsonObject wrapUp = object.value(u"turnWrapUp"_s).toObject();
    chat.wrapUp = desktopChatTrimmed(wrapUp, u"description"_s);
    chat.wrapUpNeedsUser = wrapUp.value(u"needsUser"_s).toBool(false);
    chat.lastTurnReport = desktopChatTrimmed(object, u"lastTurnReport"_s);
    chat.model = desktopChatTrimmed(object, u"model"_s);
    chat.effort = desktopChatTrimmed(object, u"effort"_s);
    chat.permissionMode = desktopChatTrimmed(object, u"permissionMode"_s);
    return chat;
}

// The order of the tests decides the result. An unfinished turn wins while it is fresh, then
// requests for the user, and the status category comes last, so a "completed" chat with
// needsAction set still reports needsYou.
CCSessionState ClaudeDesktopChat::state(const QDateTime &now, double window) const
{
    // A turn is open when the user's latest message is newer than the last turn edge, or no edge
    // is known; equal times count as finished.
    const bool turnInProgress = latestUserFrameAt && (!lastTurnEdgeAt || *latestUserFrameAt > *lastTurnEdgeAt);
    if (turnInProgress) {
        const QDateTime last = lastActivityAt.value_or(*latestUserFrameAt);
        // With a window of 1800, activity at 12:05 is still working at 12:20 (900 s) but not at
        // 12:40 (2100 s), where the older summary decides instead. Comparing as doubles lets an
        // infinite window work.
        if (double(last.msecsTo(now)) / 1000.0 < window)
            return CCSessionState::working;
    }
    if (needsAction || wrapUpNeedsUser)
        return CCSessionState::needsYou;
    if (!statusCategory)
        return CCSessionState::idle;
    if (*statusCategory == u"blocked"_s || *statusCategory == u"review_ready"_s)
        return CCSessionState::needsYou;
    if (*statusCategory == u"completed"_s)
        return CCSessionState::done;
    if (*statusCategory == u"failed"_s || *statusCategory == u"error"_s)
        return CCSessionState::failed;
    return CCSessionState::idle;
}

// Texts are cut by grapheme so that an emoji or accented letter is not split at the limit. The
// fallback title is used when the chat still carries the untitled text.
CCSession ClaudeDesktopChat::sessionRow(const QUuid &projectId, const QDateTime &now,
                                        const std::optional<QString> &fallbackTitle) const
{
    CCSession row;
    row.sessionId = cliSessionId;
    row.projectId = lowerText(projectId);
    row.source = u"desktop"_s;
    row.title = graphemePrefix(!hasTitle() && fallbackTitle ? *fallbackTitle : title, 300);
    row.state = state(now, 1800.0);
    row.statusDetail = graphemePrefix(statusDetail ? *statusDetail : wrapUp.value_or(QString()), 1000);
    QString action;
    // The action stays empty in other states. An explicit needsAction comes first, then a review
    // line built from the first text available, then the plain status detail.
    if (row.state == CCSessionState::needsYou) {
        if (needsAction)
            action = *needsAction;
        else if (statusCategory == u"review_ready"_s)
            action = u"Ready for your review: "_s + (statusDetail ? *statusDetail : wrapUp ? *wrapUp : title);
        else
            action = statusDetail.value_or(QString());
    }
    row.needsAction = graphemePrefix(action, 1000);
    row.recap = graphemePrefix(wrapUp.value_or(QString()), 2000);
    row.report = graphemePrefix(lastTurnReport.value_or(QString()), 4000);
    row.branch = branch;
    row.prUrl = prUrl;
    row.worktreePath = worktreePath;
    row.lastActivityAt = lastActivityAt ? CCDates::format(*lastActivityAt) : QString();
    return row;
}

// Takes the first sentence of the first line. "## Fix the login. Then test it" loses its leading
// marks, is cut at the first ". " and gives "Fix the login".
QString ClaudeDesktopChat::titleFromText(const QString &text, qsizetype maxLength)
{
    // Working on code points keeps characters outside the basic plane whole, which the letter test
    // needs.
    const QList<uint> points = text.toUcs4();
    qsizetype first = 0;
    qsizetype last = points.size();
    const auto letterOrDigit = [](uint point) { return QChar::isLetterOrNumber(char32_t(point)); };
    while (first < last && !letterOrDigit(points[first]))
        ++first;
    while (last > first && !letterOrDigit(points[last - 1]))
        --last;
    QString line = QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData() + first), last - first);
    line = line.section(u'\n', 0, 0);
    qsizetype cut = -1;
    for (const QString &mark : {u". "_s, u"? "_s, u"! "_s, u": "_s}) {
        // The earliest mark wins. Each mark includes a space, so the dot in "v1.2 notes" does not
        // end the title.
        const qsizetype at = line.indexOf(mark);
        if (at >= 0 && (cut < 0 || at < cut))
            cut = at;
    }
    if (cut >= 0)
        line.truncate(cut);
    const auto endMark = [](QChar c) { return c == u'.' || c == u'?' || c == u'!' || c == u':' || c == u' '; };
    while (!line.isEmpty() && endMark(line.front()))
        line.remove(0, 1);
    // The cut can leave marks behind: "Wait... no" is cut to "Wait.." and ends up as "Wait".
    while (!line.isEmpty() && endMark(line.back()))
        line.chop(1);
    // With maxLength 12, "Refactor the parser" is cut to "Refactor the", then back to the last
    // space, giving "Refactor…". The ellipsis is not counted in the limit, and a single long word
    // is cut inside.
    if (graphemeCount(line) > maxLength) {
        QString piece = graphemePrefix(line, maxLength);
        const qsizetype space = piece.lastIndexOf(u' ');
        if (space >= 0)
            piece.truncate(space);
        return trimmedWhitespace(piece) + u"…"_s;
    }
    return line.isEmpty() ? u"Claude Code chat"_s : line;
}

std::optional<QUrl> ClaudeDesktopChat::resumeURL(const QString &sessionId)
{
    if (!parseUuidText(sessionId))
        return std::nullopt;
    QUrl url(u"claude://resume?session="_s + sessionId, QUrl::StrictMode);
    return url.isValid() ? std::optional(url) : std::nullopt;
}

std::optional<CCProject> CCProject::bestMatch(const ClaudeDesktopChat &chat, const QList<CCProject> &projects)
{
    std::optional<CCProject> best;
    for (const CCProject &project : projects) {
        if (!project.containsPath(chat.originCwd) && !project.containsPath(chat.cwd))
            continue;
        // The longest matching repoPath wins, so a chat in /code/app/web goes to a project at
        // /code/app/web rather than one at /code/app. On equal lengths the earlier project stays.
        if (!best || project.repoPath.size() > best->repoPath.size())
            best = project;
    }
    return best;
}

} // namespace quorvel
