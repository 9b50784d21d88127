#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace quorvel {

// The occasion on which the carry-over prompt is offered, with the prompt's texts.
// In this order: the texts are looked up by position.
enum class CarryoverType { evening, morning, appLaunch };

// "evening", "morning", "appLaunch".
QString toString(CarryoverType type);
// Exactly one of the three raw values; anything else (another letter case included) gives nothing.
std::optional<CarryoverType> parseCarryoverType(QStringView text);

namespace CarryoverTypeCopy {

QString title(CarryoverType type);
QString message(CarryoverType type);
QString primaryButtonTitle(CarryoverType type);
QString secondaryButtonTitle(CarryoverType type);

} // namespace CarryoverTypeCopy

} // namespace quorvel
