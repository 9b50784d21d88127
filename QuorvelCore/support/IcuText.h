#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <unicode/unistr.h>

namespace quorvel::icutext {

// Read-only ICU view of a Qt text: no copy; `text` must outlive it.
inline icu::UnicodeString aliasOf(QStringView text)
{
    if (text.isEmpty())
        return icu::UnicodeString();
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

inline QString toQString(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace quorvel::icutext
