/*
 * Holds two fixed lists of function keys and two linear searches over them, one by label and one
 * by Qt key. Each list is built on its first call and shared from then on. The searches go through
 * the primary list before the extended one and hand back a copy of the row, or nothing when no row
 * matches.
 */
#include "SingleKeyTable.h"

#include <Qt>

namespace quorvel::SingleKeyMenu {
namespace {

// XF86 keysyms of the extended function keys on X's standard keyboard maps.
constexpr quint32 xf86Tools = 0x1008ff81;
constexpr quint32 xf86Launch5 = 0x1008ff45;
constexpr quint32 xf86Launch6 = 0x1008ff46;
constexpr quint32 xf86Launch7 = 0x1008ff47;
constexpr quint32 xf86Launch8 = 0x1008ff48;
constexpr quint32 xf86Launch9 = 0x1008ff49;
constexpr quint32 xkF1 = 0xffbe;

// `number` counts from 1: 5 gives the label "F5", Qt::Key_F1 + 4 and keysym 0xffbe + 4 = 0xffc2.
// The Mac codes follow no such order, so the caller passes them.
SingleKey functionKey(int number, int macKeyCode)
{
    return {QStringLiteral("F%1").arg(number), macKeyCode, Qt::Key_F1 + number - 1, xkF1 + quint32(number - 1)};
}

} // namespace

const QList<SingleKey> &primaryKeys()
{
    static const QList<SingleKey> keys = {
        functionKey(1, 122), functionKey(2, 120), functionKey(3, 99),   functionKey(4, 118),
        functionKey(5, 96),  functionKey(6, 97),  functionKey(7, 98),   functionKey(8, 100),
        functionKey(9, 101), functionKey(10, 109), functionKey(11, 103), functionKey(12, 111),
    };
    return keys;
}

const QList<SingleKey> &extendedKeys()
{
    // The XF86 rows pair the label with the Qt key of the XF86 name, so a search for
    // Qt::Key_Launch5 finds "F14". The last row is computed: F19 has keysym 0xffbe + 18 = 0xffd0.
    static const QList<SingleKey> keys = {
        {QStringLiteral("F13"), 105, Qt::Key_Tools, xf86Tools},
        {QStringLiteral("F14"), 107, Qt::Key_Launch5, xf86Launch5},
        {QStringLiteral("F15"), 113, Qt::Key_Launch6, xf86Launch6},
        {QStringLiteral("F16"), 106, Qt::Key_Launch7, xf86Launch7},
        {QStringLiteral("F17"), 64, Qt::Key_Launch8, xf86Launch8},
        {QStringLiteral("F18"), 79, Qt::Key_Launch9, xf86Launch9},
        functionKey(19, 80),
    };
    return keys;
}

std::optional<SingleKey> entry(const QString &label)
{
    for (const QList<SingleKey> *list : {&primaryKeys(), &extendedKeys()})
        for (const SingleKey &key : *list)
            if (key.label == label)
                return key;
    return std::nullopt;
}

std::optional<SingleKey> entryForKey(int key)
{
    for (const QList<SingleKey> *list : {&primaryKeys(), &extendedKeys()})
        for (const SingleKey &entry : *list)
            if (entry.key == key)
                return entry;
    return std::nullopt;
}

} // namespace quorvel::SingleKeyMenu
