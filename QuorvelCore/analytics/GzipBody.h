#pragma once

#include <QtCore/QByteArray>

#include <optional>

namespace quorvel {

// A request body in the gzip format (RFC 1952).
QByteArray gzipCompress(const QByteArray &bytes);
// The inverse, for the test double; nothing when the bytes are not one whole gzip member.
std::optional<QByteArray> gzipDecompress(const QByteArray &bytes);

} // namespace quorvel
