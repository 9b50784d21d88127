#pragma once

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The text's dominant language as a short code ("en", "de"); none when it cannot be told.
std::optional<QString> guessLanguage(const QString &text);

} // namespace quorvel
