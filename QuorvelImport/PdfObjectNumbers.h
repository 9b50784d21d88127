#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

namespace quorvel::pdfobjectnumbers {

// Poppler sizes its cross-reference table by the largest object number a file names ("N G obj", an xref
// section's first and count, the trailer's /Size), so a few hundred bytes naming object 20,000,000 make it
// fill hundreds of megabytes. A real file names no object beyond what its own size could hold (or the
// format's limit of 8,388,607): such a file is refused before Poppler opens it.
bool plausible(QByteArrayView bytes);
// The same for a file on disk, read through a mapping; false when it cannot be read.
bool plausibleFile(const QString &path);

} // namespace quorvel::pdfobjectnumbers
