#pragma once

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The paragraphs of a Word document's main text, one line each.
namespace DocxText {

// The largest "word/document.xml" that is read.
inline constexpr qint64 largestDocumentXml = 10'000'000;

// Throws ZipError (tooLarge for a member above the limit or inflating past its size),
// DocumentTextExtractor::ExtractionError (no main text member) or FileReadError.
QString text(const QString &filePath);
// The paragraphs of the document XML, trimmed at both ends.
QString paragraphsOf(const QString &xml);
// Character references and the five XML entities decoded; anything else stays as written.
QString decodeEntities(const QString &text);
std::optional<QString> decodeEntity(QStringView name);

} // namespace DocxText

} // namespace quorvel
