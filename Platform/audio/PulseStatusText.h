#pragma once

#include <QtCore/QString>

namespace quorvel {

// A sound-server status as diagnostics print it: "noErr" for 0, the server's own name of a known error code
// with the code ("Connection refused (6)"), the decimal code otherwise.
QString osStatusText(int status);

} // namespace quorvel
