#include "claudecode/CCBridgeRecords.h"

#include "support/DateCoding.h"
#include "support/JsonDecodingError.h"

#include <array>
#include <utility>

namespace quorvel {

namespace {
constexpr std::array states{std::pair{CCSessionState::working, u"working"}, std::pair{CCSessionState::needsYou, u"needs_you"},
                            std::pair{CCSessionState::done, u"done"}, std::pair{CCSessionState::idle, u"idle"},
                            std::pair{CCSessionState::failed, u"failed"}};
}

CCBridgeStatus CCBridgeStatus::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return CCBridgeStatus{reader.required<QString>("device_name"), reader.required<QString>("app_version"),
                          reader.optional<QString>("claude_version"), reader.required<bool>("claude_signed_in"),
                          reader.required<QString>("last_seen_at")};
}

QString toString(CCSessionState state)
{
    for (const auto &[value, text] : states)
        if (value == state)
            return QString::fromUtf16(text);
    return {};
}

std::optional<CCSessionState> parseCCSessionState(QStringView text)
{
    for (const auto &[value, name] : states)
        if (text == QStringView(name))
            return value;
    return std::nullopt;
}

CCSession CCSession::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    CCSession session;
    session.sessionId = reader.required<QString>("session_id");
    session.projectId = reader.optional<QString>("project_id");
    session.source = reader.optional<QString>("source");
    session.title = reader.valueOr<QString>("title", QString());
    const QString state = reader.required<QString>("state");
    const std::optional<CCSessionState> parsed = parseCCSessionState(state);
    if (!parsed) {
        QStringList path = reader.path();
        path << QStringLiteral("state");
        throw JsonDecodingError(JsonDecodingErrorKind::dataCorrupted, path, QStringLiteral("Unknown session state"));
    }
    session.state = *parsed;
    session.statusDetail = reader.optional<QString>("status_detail");
    session.needsAction = reader.optional<QString>("needs_action");
    session.recap = reader.optional<QString>("recap");
    session.report = reader.optional<QString>("report");
    session.branch = reader.optional<QString>("branch");
    session.prUrl = reader.optional<QString>("pr_url");
    session.worktreePath = reader.optional<QString>("worktree_path");
    session.lastActivityAt = reader.optional<QString>("last_activity_at");
    return session;
}

std::optional<QDateTime> CCDates::parse(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    if (std::optional<QDateTime> date = DateCoding::parseInternetDateTimeWithFraction(*text))
        return date;
    return DateCoding::parseInternetDateTime(*text);
}

} // namespace quorvel
