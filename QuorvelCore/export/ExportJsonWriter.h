#pragma once

#include "support/Json.h"

#include <QtCore/QByteArray>

namespace quorvel {

// The export file's own JSON form, which neither Qt's writer nor nlohmann's produce: pretty printed with
// two spaces a level and " : " after a key, the members of every object in ascending key order at every
// depth, non-ASCII as UTF-8, and every "/" escaped as "\/". Empty lists and objects are "[]" and "{}".
// No line feed after the last brace.
QByteArray writeExportJson(const Json &value);

} // namespace quorvel
