#pragma once

#include <QtCore/QString>

namespace quorvel::FourWaysCopy {

inline constexpr auto title = u"Four ways to talk to Tuvo";

// The placeholder of the card's practice field for the dictation trigger `keyLabel`.
QString dictationHint(const QString &keyLabel, bool holdToTalk);

} // namespace quorvel::FourWaysCopy
