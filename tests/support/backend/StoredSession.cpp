/*
 * Builds the JSON bytes of a signed-in session with fixed tokens, its expiry counted from the
 * system clock.
 */
#include "StoredSession.h"

#include <nlohmann/json.hpp>

#include <QtCore/QDateTime>

#include <algorithm>

namespace quorvel::test {

QByteArray storedSession(const char *userId, const char *email, qint64 validForSeconds)
{
    return QByteArray::fromStdString(nlohmann::ordered_json{
        {"access_token", "launch-access-token"},
        {"token_type", "bearer"},
        {"expires_in", std::max<qint64>(validForSeconds, 0)},
        {"expires_at", QDateTime::currentSecsSinceEpoch() + validForSeconds},
        {"refresh_token", "launch-refresh-token"},
        {"user", {{"id", userId}, {"email", email}, {"created_at", "2026-01-01T00:00:00Z"}}}}
                                         .dump());
}

} // namespace quorvel::test
