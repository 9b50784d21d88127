#pragma once

#include "claudecode/CCBridgeRecords.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// What the desktop app's session file says about one local Claude Code chat.
struct ClaudeDesktopChat
{
    QString cliSessionId;
    QString title;
    QString cwd;
    QString originCwd;
    std::optional<QString> worktreePath;
    std::optional<QString> branch;
    std::optional<QString> prUrl;
    bool isArchived = false;
    std::optional<QDateTime> lastActivityAt;
    std::optional<QDateTime> latestUserFrameAt;
    std::optional<QDateTime> lastTurnEdgeAt;
    std::optional<QString> statusCategory;
    std::optional<QString> statusDetail;
    std::optional<QString> needsAction;
    std::optional<QString> wrapUp;
    bool wrapUpNeedsUser = false;
    std::optional<QString> lastTurnReport;
    std::optional<QString> model;
    std::optional<QString> effort;
    std::optional<QString> permissionMode;

    static inline const QString untitledTitle = QStringLiteral("Untitled chat");

    static std::optional<ClaudeDesktopChat> fromSessionFile(const QByteArray &bytes);
    // `window` in seconds, may be infinite: how long an unfinished turn still counts as working.
    CCSessionState state(const QDateTime &now, double window) const;
    bool hasTitle() const { return title != untitledTitle; }
    CCSession sessionRow(const QUuid &projectId, const QDateTime &now,
                         const std::optional<QString> &fallbackTitle = std::nullopt) const;

    static QString titleFromText(const QString &text, qsizetype maxLength);
    // The desktop app's link to a chat; only for UUIDs, their letter case kept.
    static std::optional<QUrl> resumeURL(const QString &sessionId);

    friend bool operator==(const ClaudeDesktopChat &, const ClaudeDesktopChat &) = default;
};

} // namespace quorvel
