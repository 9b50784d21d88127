#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// What the typed text of the capture box becomes, in the order of its mode chips.
enum class CaptureMode { note, task, ask };

namespace CaptureModes {

QList<CaptureMode> allCases();
QString toString(CaptureMode mode);
// Exactly "note", "task" or "ask".
std::optional<CaptureMode> parse(QStringView text);
QString label(CaptureMode mode);
QString symbol(CaptureMode mode);
QString placeholder(CaptureMode mode);

} // namespace CaptureModes

} // namespace quorvel
