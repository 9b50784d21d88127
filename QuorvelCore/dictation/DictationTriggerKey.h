#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

class Preferences;

// The modifier key that starts a dictation when held or double-tapped; stored under "dictation.triggerKey"
// as the case name. `globe` is kept so a stored value stays readable, but it never arms: Fn never reaches
// programs on Linux.
enum class DictationTriggerKey { none, globe, rightCommand, leftCommand, rightOption, leftOption, rightControl, leftControl };

namespace DictationTriggerKeys {

inline constexpr auto storageKey = u"dictation.triggerKey";

// Every case, in declaration order.
QList<DictationTriggerKey> all();
// What the settings offer: every case but `globe`.
QList<DictationTriggerKey> offered();

QString rawValue(DictationTriggerKey key);
std::optional<DictationTriggerKey> fromRawValue(const QString &raw);
// The stored key; `none` when nothing or an unknown text is stored.
DictationTriggerKey current(const Preferences &preferences);

// "Right Super", "Left Alt", …; "Off" for `none`.
QString label(DictationTriggerKey key);
// The key's family as the tap hint names it ("Super", "Alt", "Ctrl"); empty for `none` and `globe`.
QString tapSymbol(DictationTriggerKey key);

} // namespace DictationTriggerKeys

} // namespace quorvel
