#include "onboarding/ShortcutLabel.h"

#include <array>

namespace quorvel::ShortcutLabel {

namespace {

struct ModifierName
{
    const char16_t *cap;
    std::array<const char16_t *, 3> spellings;
};

// In the order the desktop writes them ("Super+Ctrl+Alt+Shift+K"). Qt's own text names the logo key Meta;
// keyboards print Super or a logo, so the cap says Super, as the app's texts do.
const std::array<ModifierName, 4> modifierOrder = {{
    {u"Super", {u"Meta", u"Super", u"Win"}},
    {u"Ctrl", {u"Ctrl", u"Control", nullptr}},
    {u"Alt", {u"Alt", u"AltGr", nullptr}},
    {u"Shift", {u"Shift", nullptr, nullptr}},
}};

int modifierIndex(const QString &token)
{
    for (int at = 0; at < int(modifierOrder.size()); ++at)
        for (const char16_t *spelling : modifierOrder[at].spellings)
            if (spelling && token.compare(QString::fromUtf16(spelling), Qt::CaseInsensitive) == 0)
                return at;
    return -1;
}

} // namespace

QStringList keyCaps(const QString &label)
{
    QString body = label;
    QString plusKey;
    // "Ctrl++": the key itself is the plus sign.
    if (body.endsWith(u"++")) {
        plusKey = QStringLiteral("+");
        body.chop(2);
    }
    std::array<bool, 4> held{};
    bool anyModifier = false;
    QStringList rest;
    for (const QString &part : body.split(u'+')) {
        const QString token = part.trimmed();
        const int at = modifierIndex(token);
        if (at >= 0) {
            held[size_t(at)] = true;
            anyModifier = true;
        } else if (!token.isEmpty()) {
            rest.append(token);
        }
    }
    if (!anyModifier)
        return {label};
    QStringList caps;
    for (size_t at = 0; at < modifierOrder.size(); ++at)
        if (held[at])
            caps.append(QString::fromUtf16(modifierOrder[at].cap));
    if (!plusKey.isEmpty())
        rest.append(plusKey);
    if (!rest.isEmpty())
        caps.append(rest.join(u'+'));
    return caps;
}

} // namespace quorvel::ShortcutLabel
