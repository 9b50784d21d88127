#pragma once

#include "SetupPermissionsStatus.h"

#include <QtCore/QVariantList>

namespace quorvel::SetupRequirementTexts {

// How the banner and the wizard's skip notice name a missing requirement.
QString title(SetupRequirement requirement);
QString detail(SetupRequirement requirement);
// [{name, title, detail}] in the given order; `name` is the raw value.
QVariantList rows(const QList<SetupRequirement> &requirements);

} // namespace quorvel::SetupRequirementTexts
