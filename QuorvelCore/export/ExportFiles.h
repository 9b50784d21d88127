#pragma once

#include "export/DataExportService.h"

#include <QtCore/QString>

#include <optional>

namespace quorvel {

struct ExportDocument;

// Writes the document as "Tuvo-export-<stamp>.json" and its Markdown companion ".md" into `folder`
// (created with its parents), or without one into a user-only folder "Tuvo-export-<stamp>" in the
// temporary location (refused when that name is taken by anything but a folder of this user's own). Both
// files are replaced atomically and readable by the user only. Blocks: call it off the UI thread.
// Throws FileWriteError, or ExportCompanionError when only the Markdown file failed: the complete JSON
// file stays.
DataExportBundle writeExportFiles(const ExportDocument &document, const std::optional<QString> &folder,
                                  const QString &stamp);

} // namespace quorvel
