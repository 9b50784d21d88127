#pragma once

#include "support/Logger.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SupabaseService;
struct AuthResponse;

// E-mail based sign-in: a one-time code by mail, and e-mail/password sign-up and sign-in. Every client
// error reaches the caller unchanged, with nothing published.
class EmailSignIn
{
public:
    explicit EmailSignIn(SupabaseService &service);

    QCoro::Task<> sendEmailCode(QString email, bool shouldCreateUser);
    QCoro::Task<> verifyEmailCode(QString email, QString code);
    QCoro::Task<> signUp(QString email, QString password, std::optional<QString> fullName = std::nullopt);
    QCoro::Task<> signIn(QString email, QString password);

    // Trimmed of white space and line breaks, then lower-cased.
    static QString normalizedEmail(const QString &email);

private:
    void applyAuthResponse(const AuthResponse &response);

    SupabaseService &m_service;
    Logger m_log{QStringLiteral("SupabaseService")};
};

} // namespace quorvel
