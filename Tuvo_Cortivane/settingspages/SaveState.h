#pragma once

#include <QtCore/QString>

namespace quorvel {

// The save state of an editable profile row, shared by the settings' profile rows and the personal
// dictionary: idle, saving, saved (for a moment), or error with the failure's sentence.
struct SaveState
{
    enum class Kind { error, idle, saving, saved };

    Kind kind = Kind::idle;
    // Only for error.
    QString message;

    static SaveState idle() { return {}; }
    static SaveState saving() { return {Kind::saving, {}}; }
    static SaveState saved() { return {Kind::saved, {}}; }
    static SaveState error(QString message) { return {Kind::error, std::move(message)}; }

    // "error", "idle", "saving", "saved": what QML switches on.
    QString name() const
    {
        switch (kind) {
        case Kind::error: return QStringLiteral("error");
        case Kind::idle: return QStringLiteral("idle");
        case Kind::saving: return QStringLiteral("saving");
        case Kind::saved: return QStringLiteral("saved");
        }
        return QStringLiteral("idle");
    }

    friend bool operator==(const SaveState &, const SaveState &) = default;
};

} // namespace quorvel
