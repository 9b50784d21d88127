/*
 * Assembles the connector address at compile time; a build without the host macro stops here.
 */
#include "account/MCPConnector.h"

#ifndef TUVO_MCP_CONNECTOR_HOST
#error "TUVO_MCP_CONNECTOR_HOST must name the host of the hosted MCP endpoint"
#endif

namespace quorvel {

const QString MCPConnector::serverURL = QStringLiteral("https://" TUVO_MCP_CONNECTOR_HOST "/mcp");

} // namespace quorvel
