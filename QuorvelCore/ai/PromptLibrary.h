#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

namespace quorvel {

// The fixed prompt texts of the AI operations, kept as UTF-8 files in the library's resources
// (QuorvelCore/ai/prompts/<name>.txt, no line feed after the last line).
namespace PromptLibrary {

// The prompt's text; throws std::logic_error for a name the resources lack (a build fault).
QString text(const QString &name);
// `prompt` with every "{{key}}" replaced by its value in one pass: a value is never read again, so
// note text holding "{{…}}" stays as written. Unknown keys stay as they are.
QString fill(const QString &prompt, const QMap<QString, QString> &values);

} // namespace PromptLibrary

} // namespace quorvel
