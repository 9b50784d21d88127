#pragma once

#include <QtCore/QObject>

namespace quorvel::test {

// A value an item of a C++ list can carry: turning the item into a script object copies it, so `copies`
// counts the conversions a view's script makes of the list. A test pairs it with a count of the reads of the
// list's property; a view whose state class is given, not made by the test, is handed a subclass of that class
// that declares the list's property again over a counting getter (QML finds a property by name on the object).
struct CopyCounted
{
    Q_GADGET
public:
    CopyCounted() = default;
    CopyCounted(const CopyCounted &) { ++copies; }
    CopyCounted &operator=(const CopyCounted &)
    {
        ++copies;
        return *this;
    }
    bool operator==(const CopyCounted &) const { return true; }
    static inline int copies = 0;
};

} // namespace quorvel::test
