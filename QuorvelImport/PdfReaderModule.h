#pragma once

#include "pdfreader/PdfReaderFunctions.h"

#include <QtCore/QString>

namespace quorvel::pdfreader {

// The module tuvo-pdf-reader as opened: its table, or nothing with what is missing.
struct OpenedModule
{
    const PdfReaderFunctions *functions = nullptr;
    QString problem;
};

// The module at `path`, loaded and never unloaded.
OpenedModule open(const QString &path);

// The module beside the running program (the build puts it beside the app), else where the build made it (the
// test programs); opened on the first call, from any thread, and kept for the run, with Poppler's messages sent
// to the log. Nothing when it cannot be opened: every PDF then reads as one that does not open, and what is
// missing is logged once.
const PdfReaderFunctions *functions();

} // namespace quorvel::pdfreader
