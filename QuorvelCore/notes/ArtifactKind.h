#pragma once

#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <variant>

namespace quorvel {

class Clock;

// The generated extras a note can carry.
enum class ArtifactKind { linkedIn, email, listen, handoff };

QString toString(ArtifactKind kind);
std::optional<ArtifactKind> parseArtifactKind(QStringView text);
QList<ArtifactKind> allArtifactKinds();

QString label(ArtifactKind kind);
QString title(ArtifactKind kind);
// How a sentence names the artifact ("email draft").
QString phrase(ArtifactKind kind);
QString symbolName(ArtifactKind kind);
QString progressText(ArtifactKind kind);
// The journal_entries columns that hold the artifact.
QStringList columns(ArtifactKind kind);

// One write of one artifact of a note.
struct EntryArtifactWrite
{
    struct LinkedIn
    {
        QString text;
        friend bool operator==(const LinkedIn &, const LinkedIn &) = default;
    };
    struct Email
    {
        QString text;
        friend bool operator==(const Email &, const Email &) = default;
    };
    struct Listen
    {
        QString path;
        double duration = 0;
        friend bool operator==(const Listen &, const Listen &) = default;
    };
    struct Translations
    {
        QMap<QString, QString> translations;
        friend bool operator==(const Translations &, const Translations &) = default;
    };
    struct Handoff
    {
        QString text;
        friend bool operator==(const Handoff &, const Handoff &) = default;
    };

    std::variant<LinkedIn, Email, Listen, Translations, Handoff> value;

    static EntryArtifactWrite linkedIn(QString text) { return {LinkedIn{std::move(text)}}; }
    static EntryArtifactWrite email(QString text) { return {Email{std::move(text)}}; }
    static EntryArtifactWrite listen(QString path, double duration) { return {Listen{std::move(path), duration}}; }
    static EntryArtifactWrite translations(QMap<QString, QString> map) { return {Translations{std::move(map)}}; }
    static EntryArtifactWrite handoff(QString text) { return {Handoff{std::move(text)}}; }

    friend bool operator==(const EntryArtifactWrite &, const EntryArtifactWrite &) = default;
};

// The column update of a note row for one write: the artifact's columns and "updated_at" (now, with
// fractional seconds, UTC).
Json columnUpdate(const EntryArtifactWrite &write, const Clock &clock);

} // namespace quorvel
