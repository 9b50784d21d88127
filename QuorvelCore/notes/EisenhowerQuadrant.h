#pragma once

#include "support/Json.h"

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The urgent/important matrix; the member order maps priorities high…minimal to q1…q4.
enum class EisenhowerQuadrant { q1, q2, q3, q4 };

QString toString(EisenhowerQuadrant quadrant);
std::optional<EisenhowerQuadrant> parseEisenhowerQuadrant(QStringView text);
// The backend column form: "do_first", "schedule", "delegate", "eliminate".
QString columnText(EisenhowerQuadrant quadrant);

template<>
struct JsonValueCoding<EisenhowerQuadrant>
    : TextEnumJsonCoding<EisenhowerQuadrant, parseEisenhowerQuadrant, toString>
{
};

} // namespace quorvel
