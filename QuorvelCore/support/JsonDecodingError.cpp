/*
 * Builds the error for a failed JSON read together with its one-line sentence. The constructor
 * composes that sentence once from kind, path and description, so a longer path needs a new error:
 * prefixed() makes one with the outer components in front, and the factories start from an empty
 * path that callers can extend this way.
 */
#include "support/JsonDecodingError.h"

namespace quorvel {

namespace {

QString joinPath(const QStringList &components)
{
    QString text;
    for (const QString &component : components) {
        // A list position attaches without a dot: "generated_tasks", "[2]", "title" gives
        // "generated_tasks[2].title".
        if (!text.isEmpty() && !component.startsWith(u'['))
            text += u'.';
        text += component;
    }
    return text;
}

QString sentenceFor(JsonDecodingErrorKind kind, const QStringList &path, const QString &description)
{
    QString sentence = path.isEmpty() ? QStringLiteral("Cannot read JSON: ")
                                      : QStringLiteral("Cannot read \"%1\": ").arg(joinPath(path));
    sentence += JsonDecodingError::kindText(kind);
    if (!description.isEmpty())
        sentence += QStringLiteral(" (%1)").arg(description);
    return sentence;
}

} // namespace

// The base is initialised before the members, so sentenceFor() reads the path and description
// before they are moved from.
JsonDecodingError::JsonDecodingError(Kind kind, QStringList codingPath, QString description)
    : KindedError(kind, sentenceFor(kind, codingPath, description))
    , m_codingPath(std::move(codingPath))
    , m_description(std::move(description))
{
}

QString JsonDecodingError::pathText() const
{
    return joinPath(m_codingPath);
}

JsonDecodingError JsonDecodingError::prefixed(const QString &component) const
{
    return prefixed(QStringList{component});
}

JsonDecodingError JsonDecodingError::prefixed(const QStringList &components) const
{
    // The description is passed on bare, so the new sentence adds its parentheses just once.
    return JsonDecodingError(kind(), components + m_codingPath, m_description);
}

QString JsonDecodingError::kindText(Kind kind)
{
    switch (kind) {
    case Kind::keyNotFound:
        return QStringLiteral("key not found");
    case Kind::valueNotFound:
        return QStringLiteral("value not found");
    case Kind::typeMismatch:
        return QStringLiteral("type mismatch");
    case Kind::dataCorrupted:
        return QStringLiteral("corrupted data");
    }
    // Reached only by a value outside the four enumerators.
    return {};
}

QString JsonDecodingError::indexComponent(qsizetype index)
{
    return QStringLiteral("[%1]").arg(index);
}

JsonDecodingError JsonDecodingError::typeMismatch(QString expected)
{
    return JsonDecodingError(Kind::typeMismatch, {}, QStringLiteral("expected ") + expected);
}

JsonDecodingError JsonDecodingError::corrupted(QString description)
{
    return JsonDecodingError(Kind::dataCorrupted, {}, std::move(description));
}

} // namespace quorvel
