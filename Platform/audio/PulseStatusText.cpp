#include "audio/PulseStatusText.h"

#include "audio/PulseLibrary.h"

#include <pulse/def.h>
#include <pulse/error.h>

namespace quorvel {

QString osStatusText(int status)
{
    if (status == 0)
        return QStringLiteral("noErr");
    // Without libpulse there is no server's name for a code: the code alone.
    if (const pulse::Functions *library = status > 0 && status < PA_ERR_MAX ? pulse::opened().whole() : nullptr) {
        if (const char *text = library->pa_strerror(status))
            return QString::fromUtf8(text) + QStringLiteral(" (") + QString::number(status) + u')';
    }
    return QString::number(status);
}

} // namespace quorvel
