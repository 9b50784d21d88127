#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

namespace quorvel {

// A function key that can be a whole shortcut on its own.
struct SingleKey
{
    QString label;
    // The key's code on the keyboards the shortcuts were first designed for; kept so both tables line up.
    int macKeyCode;
    // How the registry stores it (Qt's key) and how X grabs it (the keysym).
    int key;
    quint32 keysym;
};

namespace SingleKeyMenu {

// F1–F12.
const QList<SingleKey> &primaryKeys();
// F13–F19. X's keyboard maps give the keys F13–F18 the XF86 keysyms Tools and Launch5–Launch9, so those
// are what a press of them produces and what is grabbed; F19 has no such name and stays F19.
const QList<SingleKey> &extendedKeys();
std::optional<SingleKey> entry(const QString &label);
// The entry whose Qt key is `key`, in either list.
std::optional<SingleKey> entryForKey(int key);

} // namespace SingleKeyMenu

} // namespace quorvel
