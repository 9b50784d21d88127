#pragma once

#include <QtCore/QStringList>

namespace quorvel {

// A launch is normal when no argument after the program path starts with "--probe-", "--demo-",
// "--snapshot" or "--spike-"; those runs are headless for the upload queue (no recovery, no
// automatic uploads). `arguments` includes the program path first, as QCoreApplication gives it.
bool isNormalLaunch(const QStringList &arguments);

} // namespace quorvel
