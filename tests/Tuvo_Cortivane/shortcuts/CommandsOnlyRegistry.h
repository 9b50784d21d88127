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

// A session where combinations pressed in any program reach the app (X11 grabs, or a shortcuts portal).
class KeysReachRegistry final : public GlobalShortcutRegistry
{
public:
    using GlobalShortcutRegistry::GlobalShortcutRegistry;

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
        {QRegularExpression(u"(?<![\\w+])F([1-9]|1[0-9]|2[0-4])\\b"_s), "a function key"},
        // Any verb before a key's name: "Hit Esc", "hold Super", "press the Tab key".
        {QRegularExpression(u"\\b\\w+ (the )?(Super|Ctrl|Control|Shift|Alt|AltGr|Meta|Fn|Esc|Escape|Enter|Return|Tab|Space|"
                            "Backspace|Caps Lock)\\b(?!\\s*[+·])"_s),
         "a key by its name"},
    };
    return promises;
}

// What no sentence says where dictated words do not reach other programs (and another program's selection or
// clipboard cannot be read): that dictation or a read works in any app, at the cursor of the app in front.
inline const QRegularExpression &typingPromise()
{
    using namespace Qt::StringLiterals;
    static const QRegularExpression promise(
        u"\\b(into|in) (any|every) apps?\\b|\\bthe app you're using\\b|\\blands? (at|wherever) your cursor|\\btyped at your cursor|"
        "\\bthe field you were typing in\\b|\\bOpen any app\\b"_s,
        QRegularExpression::CaseInsensitiveOption);
    return promise;
}

} // namespace quorvel::test
