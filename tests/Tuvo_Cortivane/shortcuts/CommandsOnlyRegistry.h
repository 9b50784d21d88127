#pragma once

#include "GlobalShortcutRegistry.h"

#include <QtCore/QList>
#include <QtCore/QRegularExpression>

#include <utility>

namespace quorvel::test {

// A session where nothing listens for combinations (a Wayland desktop without the shortcuts portal).
class CommandsOnlyRegistry final : public GlobalShortcutRegistry
{
public:
    using GlobalShortcutRegistry::GlobalShortcutRegistry;
    bool commandsOnly() const override { return true; }

protected:
    void bindingChanged(GlobalShortcutName) override {}
};

// What no sentence says where keys do not reach the app: a combination, a key to press, tap or hold, "your
// shortcut", or a copy or typing the desktop does not make.
inline const QList<std::pair<QRegularExpression, const char *>> &commandsOnlyKeyPromises()
{
    using namespace Qt::StringLiterals;
    static const QList<std::pair<QRegularExpression, const char *>> promises{
        {QRegularExpression(u"\\b(Super|Ctrl|Shift|Alt|Meta)\\s*[+·]"_s), "a key combination"},
        {QRegularExpression(u"\\bSuper Shift\\b"_s), "a key combination"},
        {QRegularExpression(u"\\b[Pp]ress(es)? (it|them|again|the shortcut|the keys|to\\b|—)|\\b[Pp]ress,"_s), "a key to press"},
        {QRegularExpression(u"\\bthen press\\b"_s), "a key to press"},
        {QRegularExpression(u"\\b[Tt]ap(,| again| to\\b)"_s), "a key to tap"},
        {QRegularExpression(u"\\b[Hh]old (it|the key)\\b|\\bLet go\\b|\\blet go\\b"_s), "a key to hold"},
        {QRegularExpression(u"\\b[Yy]our shortcuts?\\b"_s), "a shortcut"},
        {QRegularExpression(u"Nothing happened\\? Try once more"_s), "a press the app could have heard"},
        {QRegularExpression(u"Copied only|[Pp]aste (them )?with|lands? (wherever|at) your cursor"_s), "a copy or typing"},
        {QRegularExpression(u"\\(\\s*(\u2014\\s*)?\\)"_s), "a shortcut that is not there"},
    };
    return promises;
}

} // namespace quorvel::test
