#pragma once

#include "google/GoogleReadTools.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// JSON-RPC 2.0 of the local MCP endpoint that offers the Google read tools to the claude tool.
// The listener has already checked path, bearer token and method.
namespace GoogleMCP {

inline constexpr auto serverName = u"tuvo_google";
inline constexpr auto defaultProtocolVersion = u"2025-03-26";
inline constexpr auto serverVersion = u"1.0.0";

QStringList toolNames();
// "mcp__tuvo_google__" + each tool name.
QStringList allowedToolNames();
QString instructions();

// The response body, or nothing for a notification. Never throws. Parameters by value: the
// handler outlives the listener's request.
QCoro::Task<std::optional<QByteArray>> handle(QByteArray body, GoogleReadTools tools);

// The claude tool's MCP client configuration: compact, keys sorted; empty when it can't be written.
QString clientConfig(const QString &url, const QString &bearerToken);

} // namespace GoogleMCP

} // namespace quorvel
