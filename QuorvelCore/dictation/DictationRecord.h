#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

class UuidSource;

// One finished dictation (or polished selection): a row of "dictations", an element of the local
// history and of the recent list. "created_at" follows the coder's date strategy.
struct DictationRecord
{
    QUuid id;
    std::optional<QString> rawText;
    std::optional<QString> cleanedText;
    std::optional<QString> language;
    std::optional<double> durationSeconds;
    std::optional<QString> appBundleId;
    std::optional<QString> appName;
    QDateTime createdAt;
    std::optional<QString> source;
    std::optional<QString> kind;

    bool isPolish() const { return kind == QStringLiteral("polish"); }

    // A polished selection made here: the selection as raw text, the polished text as cleaned text,
    // source "mac" and kind "polish", no language or duration.
    static DictationRecord polish(QString selectedText, QString polishedText, std::optional<QString> appBundleId,
                                  std::optional<QString> appName, QDateTime createdAt, UuidSource &uuids);

    // "id" and "created_at" are required; the others may be missing or null and are written only when set.
    static DictationRecord fromJson(const Json &json, const JsonOptions &options = {});
    Json toJson(const JsonOptions &options = {}) const;

    friend bool operator==(const DictationRecord &, const DictationRecord &) = default;
};

} // namespace quorvel
