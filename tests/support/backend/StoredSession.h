#pragma once

#include <QtCore/QByteArray>

namespace quorvel::test {

// A session as the auth client keeps it in the keyring, for `userId`, valid for an hour from now (or
// `validForSeconds`; a negative count has it expired, so the app refreshes it first): what a launched app restores
// to start signed in (AppLaunch::useBackend). Its tokens are fixed test values.
QByteArray storedSession(const char *userId, const char *email = "launch@example.test", qint64 validForSeconds = 3600);

} // namespace quorvel::test
