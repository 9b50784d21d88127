#pragma once

#include <QtCore/QString>

namespace quorvel {

class Preferences;

// The one-time move of settings and files out of an older sandboxed install. No sandbox container has
// ever existed on Linux, so the once-only flag is set and nothing is read or copied.
namespace SandboxMigration {
inline const QString completedKey = QStringLiteral("mac.sandboxMigration.completed.v1");
}
void migrateSandboxContainer(Preferences &standard);

} // namespace quorvel
