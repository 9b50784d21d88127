/*
 * Small helpers for talking to the AI proxy: strict UTF-8 decoding of reply bodies and the headers
 * of a JSON request.
 */
#include "ai/ProxyWire.h"

#include <QtCore/QStringDecoder>

namespace quorvel {

std::optional<QString> utf8Text(const QByteArray &body)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    // Valid only after the assignment above, because `decode` is lazy and runs on conversion to
    // `QString`.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString utf8TextOrUnknownError(const QByteArray &body)
{
    return utf8Text(body).value_or(QStringLiteral("Unknown error"));
}

QList<QPair<QByteArray, QByteArray>> bearerJsonHeaders(const QString &token)
{
    return {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.toUtf8()},
            {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
}

} // namespace quorvel
