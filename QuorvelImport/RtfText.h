#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The plain characters of an RTF document: paragraphs and line breaks as line feeds, tabs as tabs,
// escapes and Unicode characters decoded, font tables, pictures and other hidden groups left out. The
// double-byte code pages 932, 936, 949 and 950 are read as byte pairs; \binN data is skipped.
namespace RtfText {

// Nothing when the bytes are not an RTF document.
std::optional<QString> plainText(const QByteArray &rtf);

} // namespace RtfText

} // namespace quorvel
