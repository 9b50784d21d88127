#include "audio/PulseStatusText.h"

#include <pulse/def.h>
#include <pulse/error.h>

namespace quorvel {

QString osStatusText(int status)
{
    if (status == 0)
        return QStringLiteral("noErr");
    if (status > 0 && status < PA_ERR_MAX) {
        if (const char *text = pa_strerror(status))
            return QString::fromUtf8(text) + QStringLiteral(" (") + QString::number(status) + u')';
    }
    return QString::number(status);
}

} // namespace quorvel
