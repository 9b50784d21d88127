#pragma once

#include "support/JsonTemplate.h"
#include "support/QuorvelError.h"

#include <QtCore/QStringList>

namespace quorvel {

// Every JSON value of the product: keeps member order as written and tells null from missing.
using Json = nlohmann::ordered_json;

enum class JsonDecodingErrorKind {
    keyNotFound,   // a required member is missing
    valueNotFound, // a required member is null
    typeMismatch,  // a member holds a JSON value of the wrong type
    dataCorrupted, // the value has the right type but its content cannot be used
};

// A JSON read that failed. The path names where (members joined by ".", list positions as "[n]"),
// the kind says what, and the description adds detail, e.g. "Unparseable ISO date: 2025-03-01".
// Sentence: `"metadata.last_error.stage": type mismatch (expected text)`.
class JsonDecodingError : public KindedError<JsonDecodingErrorKind>
{
public:
    using Kind = JsonDecodingErrorKind;

    JsonDecodingError(Kind kind, QStringList codingPath, QString description = {});

    const QStringList &codingPath() const noexcept { return m_codingPath; }
    const QString &description() const noexcept { return m_description; }
    // The path as one text: "generated_tasks[2].title"; empty at the top level.
    QString pathText() const;

    // The same error seen from one level up: `component` is a member key or "[n]".
    JsonDecodingError prefixed(const QString &component) const;
    JsonDecodingError prefixed(const QStringList &components) const;

    // "key not found", "value not found", "type mismatch", "corrupted data".
    static QString kindText(Kind kind);
    static QString indexComponent(qsizetype index);

    static JsonDecodingError typeMismatch(QString expected); // description "expected <expected>"
    static JsonDecodingError corrupted(QString description);

private:
    QStringList m_codingPath;
    QString m_description;
};

} // namespace quorvel
