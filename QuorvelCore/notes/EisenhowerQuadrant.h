#pragma once

#include "support/Color.h"
#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The urgent/important matrix; the member order maps priorities high…minimal to q1…q4 and is the
// order quadrants rank in (q1 first).
enum class EisenhowerQuadrant { q1, q2, q3, q4 };

// The application's own form, "q1" … "q4" (a task's camelCase JSON, stored quadrant choices).
QString toString(EisenhowerQuadrant quadrant);
std::optional<EisenhowerQuadrant> parseEisenhowerQuadrant(QStringView text);
// The backend column form: "do_first", "schedule", "delegate", "eliminate". The two forms are never
// accepted in each other's place.
QString dbValue(EisenhowerQuadrant quadrant);
std::optional<EisenhowerQuadrant> quadrantFromDbValue(QStringView text);

QList<EisenhowerQuadrant> allEisenhowerQuadrants();

// What screens show for a quadrant.
QString actionLabel(EisenhowerQuadrant quadrant);
QString title(EisenhowerQuadrant quadrant);
QString explanation(EisenhowerQuadrant quadrant);
QString symbolName(EisenhowerQuadrant quadrant);
// Text, icons and borders; fills.
Color color(EisenhowerQuadrant quadrant);
Color backgroundColor(EisenhowerQuadrant quadrant);

template<>
struct JsonValueCoding<EisenhowerQuadrant>
    : TextEnumJsonCoding<EisenhowerQuadrant, parseEisenhowerQuadrant, toString>
{
};

} // namespace quorvel
