#include "dictation/DictationTriggerKey.h"

#include "preferences/Preferences.h"

namespace quorvel::DictationTriggerKeys {

using Key = DictationTriggerKey;

QList<DictationTriggerKey> all()
{
    return {Key::none,       Key::globe,      Key::rightCommand, Key::leftCommand,
            Key::rightOption, Key::leftOption, Key::rightControl, Key::leftControl};
}

QList<DictationTriggerKey> offered()
{
    QList<DictationTriggerKey> keys = all();
    keys.removeAll(Key::globe);
    return keys;
}

QString rawValue(DictationTriggerKey key)
{
    switch (key) {
    case Key::none: return QStringLiteral("none");
    case Key::globe: return QStringLiteral("globe");
    case Key::rightCommand: return QStringLiteral("rightCommand");
    case Key::leftCommand: return QStringLiteral("leftCommand");
    case Key::rightOption: return QStringLiteral("rightOption");
    case Key::leftOption: return QStringLiteral("leftOption");
    case Key::rightControl: return QStringLiteral("rightControl");
    case Key::leftControl: return QStringLiteral("leftControl");
    }
    return QStringLiteral("none");
}

std::optional<DictationTriggerKey> fromRawValue(const QString &raw)
{
    for (Key key : all()) {
        if (rawValue(key) == raw)
            return key;
    }
    return std::nullopt;
}

DictationTriggerKey current(const Preferences &preferences)
{
    const std::optional<QString> stored = preferences.stringValue(QString::fromUtf16(storageKey));
    return stored ? fromRawValue(*stored).value_or(Key::none) : Key::none;
}

QString label(DictationTriggerKey key)
{
    switch (key) {
    case Key::none: return QStringLiteral("Off");
    case Key::globe: return QStringLiteral("Fn");
    case Key::rightCommand: return QStringLiteral("Right Super");
    case Key::leftCommand: return QStringLiteral("Left Super");
    case Key::rightOption: return QStringLiteral("Right Alt");
    case Key::leftOption: return QStringLiteral("Left Alt");
    case Key::rightControl: return QStringLiteral("Right Ctrl");
    case Key::leftControl: return QStringLiteral("Left Ctrl");
    }
    return {};
}

QString tapSymbol(DictationTriggerKey key)
{
    switch (key) {
    case Key::none:
    case Key::globe: return {};
    case Key::rightCommand:
    case Key::leftCommand: return QStringLiteral("Super");
    case Key::rightOption:
    case Key::leftOption: return QStringLiteral("Alt");
    case Key::rightControl:
    case Key::leftControl: return QStringLiteral("Ctrl");
    }
    return {};
}

} // namespace quorvel::DictationTriggerKeys
