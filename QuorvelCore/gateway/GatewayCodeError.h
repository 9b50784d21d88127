#pragma once

#include "support/QuorvelError.h"

namespace quorvel {

// An error of the gateway's own domain with a numeric code (401: an operation that needs the
// signed-in user found none).
class GatewayCodeError : public QuorvelError
{
public:
    GatewayCodeError(QString domain, int code, QString sentence)
        : QuorvelError(std::move(sentence))
        , m_domain(std::move(domain))
        , m_code(code)
    {
    }

    static GatewayCodeError notSignedIn()
    {
        return GatewayCodeError(QStringLiteral("SupabaseService"), 401, QStringLiteral("User not authenticated"));
    }

    const QString &domain() const { return m_domain; }
    int code() const { return m_code; }

private:
    QString m_domain;
    int m_code;
};

} // namespace quorvel
