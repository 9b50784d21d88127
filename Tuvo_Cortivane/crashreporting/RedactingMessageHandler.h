#pragma once

class QString;

namespace quorvel {

// A line as the handler passes it on.
QString redactedForLog(const char *category, const QString &message);

// Installs the app's message handler in front of the one in place: every line but those of
// "quorvel.content" (which holds user text only while it is switched on) reaches the log with the query
// values of its URLs redacted, as breadcrumbs keep them. Qt's own warnings quote addresses too (a meeting
// link a QML binding or a network request failed on). Call once, first thing in main.
void installRedactingMessageHandler();

} // namespace quorvel
