#pragma once

#include <QtCore/QString>

namespace quorvel {

// The hosted MCP connector: the address MCP clients (Claude Code, Claude Desktop) reach with a
// personal access token as bearer token. Settings pages show and copy it verbatim.
struct MCPConnector
{
    // "https://" + the host fixed at build time (TUVO_MCP_CONNECTOR_HOST) + "/mcp"; no port, no
    // trailing slash, no query.
    static const QString serverURL;

    MCPConnector() = delete;
};

} // namespace quorvel
