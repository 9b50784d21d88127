#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace quorvel {

// What may reach product analytics: each catalogue event names its property keys and their value types,
// so no note text, title, file name, link, e-mail or name can ride along. A key outside the list, or a
// value of another type, is dropped and logged by its key only; an event outside the catalogue is
// dropped whole.
namespace AnalyticsAllowList {

bool isCatalogueEvent(const QString &event);
// The event's properties that its list allows; "is_first" is allowed on the first-use events.
QVariantMap eventProperties(const QString &event, const QVariantMap &properties);
// The profile carries only first-use dates ("first_" … "_at") and the first-run answers ("onboarding_" and a
// question's key, as text).
QVariantMap peopleProperties(const QVariantMap &properties);

} // namespace AnalyticsAllowList
} // namespace quorvel
