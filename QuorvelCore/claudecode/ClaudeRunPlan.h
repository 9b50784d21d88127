#pragma once

#include "claudecode/CCBridgeRecords.h"
#include "claudecode/ClaudeChatDigest.h"

#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// The five kinds of claude run; the raw value is the mode word of a job record.
enum class ClaudeRunMode { plan, build, ask, chat, deep };
QString toString(ClaudeRunMode mode);
std::optional<ClaudeRunMode> parseClaudeRunMode(QStringView text);

// What a run may do with the user's mail: read it through the local endpoint at `url` (access), nothing
// (none), or nothing more because its chat already read some (history).
struct ClaudeRunMail
{
    enum class Kind { none, history, access };
    Kind kind = Kind::none;
    QString url;
    QString bearer;
    // The configuration's private file; its path goes on the command line instead of the bearer.
    QString configFile;

    static ClaudeRunMail none() { return {}; }
    static ClaudeRunMail history() { return {Kind::history, {}, {}}; }
    static ClaudeRunMail access(QString url, QString bearer) { return {Kind::access, std::move(url), std::move(bearer)}; }
    friend bool operator==(const ClaudeRunMail &, const ClaudeRunMail &) = default;
};

// How a local chat was set up.
struct ClaudeChatSettings
{
    std::optional<QString> model;
    std::optional<QString> effort;
    std::optional<QString> permissionMode;
    friend bool operator==(const ClaudeChatSettings &, const ClaudeChatSettings &) = default;
};

// Where a chat's code work happens.
struct ClaudeChatWhere
{
    std::optional<QString> currentBranch;
    std::optional<QString> defaultBranch;
    std::optional<QString> workBranch;
    std::optional<QString> workFolder;
    QString newBranch;
    QString newWorktree;

    // The chat's own branch and folder when both are set and the branch is not the default one.
    std::optional<std::pair<QString, QString>> separateWork() const;
    bool onSharedDefault() const;
    QString pushBranch() const;
    friend bool operator==(const ClaudeChatWhere &, const ClaudeChatWhere &) = default;
};

// A prepared run of the claude tool: its arguments, the task fed on its input, its time limit.
struct ClaudeRunPlan
{
    QStringList arguments;
    QString prompt;
    double timeout = 0;

    static const QStringList readOnlyTools;
    static const QStringList mailReadTools;
    static const QStringList editTools;
    static const QStringList askBlockedTools;
    static const QStringList blockedTools;
    static const QStringList chatPermissionModes;
    static const QStringList slugStopWords;

    static double spendingCap(ClaudeRunMode mode);
    static double timeLimit(ClaudeRunMode mode);

    // A plan, build or ask run.
    static ClaudeRunPlan make(ClaudeRunMode mode, const QString &task, const QString &owner, const QString &project,
                              const std::optional<QString> &folder, const std::optional<QString> &branch,
                              const std::optional<QString> &resumeSession, const std::optional<QString> &newSession,
                              const std::optional<QString> &name, const ClaudeRunMail &mail);
    // One new turn of an existing chat.
    static ClaudeRunPlan makeChat(const QString &message, const QString &owner, const QString &project,
                                  const QString &sessionId, const ClaudeChatSettings &settings, const ClaudeChatWhere &where,
                                  bool allowAuto);
    // A question answered from a throw-away copy of a whole chat; `restricted` leaves out the shell.
    static ClaudeRunPlan makeDeep(const QString &question, const QString &owner, const QString &project,
                                  const QString &sessionId, bool restricted);

    static QString systemPrompt(ClaudeRunMode mode, const QString &owner, const QString &project,
                                const std::optional<QString> &folder, const std::optional<QString> &branch);
    static QString mailNote(const ClaudeRunMail &mail);
    static QStringList buildTools(const QString &branch);
    static QString chatPrompt(const QString &owner, const QString &project, const ClaudeChatWhere &where);
    static QString branchSlug(const QString &task, const QUuid &id);

    // The task of a question about a chat: its description, as many of its newest messages as fit in
    // `budget` characters (oldest first), and the question, which is never cut.
    static QString askPrompt(const QString &title, const std::optional<CCSession> &session,
                             const QList<ClaudeDigestMessage> &messages, const QString &question, qsizetype budget);

    friend bool operator==(const ClaudeRunPlan &, const ClaudeRunPlan &) = default;
};

// When a run may touch the user's mail, and the checks on server data that reaches git.
namespace ClaudeRunPolicy {
extern const QString buildRefusal;
extern const QString callReplyRefusal;
// A mail or calendar word standing alone.
bool mentionsMail(const QString &text);
// The chat log shows a call of the mail tools.
bool usedMail(QStringView log);
inline constexpr auto mailToolMarker = u"\"name\":\"mcp__tuvo_google__";
// A branch name git takes as a branch and that cannot read as an option or a pattern: git's ref rules
// (no leading "-"), and no white space, "*", "(", ")" or ":".
bool branchAllowed(const QString &name);
// A chat id that can go into a path or an argument: a UUID in its plain text form.
bool chatIdAllowed(const QString &id);
} // namespace ClaudeRunPolicy

} // namespace quorvel
