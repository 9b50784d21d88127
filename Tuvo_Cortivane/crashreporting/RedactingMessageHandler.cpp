/*
 * Puts a Qt message handler in front of the one in place and hands each line on to it, with the
 * URLs in its text redacted unless its category starts with the exempt prefix.
 */
#include "RedactingMessageHandler.h"

#include "Breadcrumb.h"

#include <QtCore/QString>
#include <QtCore/qlogging.h>

#include <cstring>

namespace quorvel {
namespace {

QtMessageHandler handlerBeforeRedaction = nullptr;

void redactingMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (handlerBeforeRedaction)
        handlerBeforeRedaction(type, context, redactedForLog(context.category, message));
}

} // namespace

QString redactedForLog(const char *category, const QString &message)
{
    const bool content = category && std::strncmp(category, "quorvel.content", 15) == 0;
    return content ? message : redactURLsInText(message);
}

void installRedactingMessageHandler()
{
    // After a second install the previous handler would be this one, and passing a line on would
    // call itself without end.
    if (handlerBeforeRedaction)
        return;
    handlerBeforeRedaction = qInstallMessageHandler(redactingMessageHandler);
}

} // namespace quorvel
