#include "PdfObjectNumbers.h"

#include <QtCore/QFile>

#include <algorithm>

namespace quorvel::pdfobjectnumbers {

namespace {

constexpr qint64 formatLimit = 8388607;
// Below this many object numbers a table is small whatever the file's size.
constexpr qint64 smallTable = 65536;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The integer ending just before `end` (after any spaces), or -1; `start` is where its digits begin.
qint64 numberBefore(QByteArrayView bytes, qsizetype end, qsizetype *start)
{
    qsizetype at = end;
    while (at > 0 && isSpace(bytes[at - 1]))
        --at;
    const qsizetype last = at;
    while (at > 0 && isDigit(bytes[at - 1]) && last - at < 18)
        --at;
    if (at == last)
        return -1;
    *start = at;
    return QByteArrayView(bytes.data() + at, last - at).toLongLong();
}

// The integer starting after `begin` (after any spaces), or -1; `end` is just past its digits.
qint64 numberAfter(QByteArrayView bytes, qsizetype begin, qsizetype *end)
{
    qsizetype at = begin;
    while (at < bytes.size() && isSpace(bytes[at]))
        ++at;
    const qsizetype first = at;
    while (at < bytes.size() && isDigit(bytes[at]) && at - first < 18)
        ++at;
    if (at == first)
        return -1;
    *end = at;
    return QByteArrayView(bytes.data() + first, at - first).toLongLong();
}

} // namespace

bool plausible(QByteArrayView bytes)
{
    const qint64 limit = std::min(formatLimit, std::max(smallTable, qint64(bytes.size())));
    const auto within = [limit](qint64 number) { return number <= limit; };
    for (qsizetype at = bytes.indexOf("obj"); at >= 0; at = bytes.indexOf("obj", at + 3)) {
        // "N G obj": N two numbers back.
        qsizetype genStart = 0;
        qsizetype numStart = 0;
        if (numberBefore(bytes, at, &genStart) >= 0 && !within(numberBefore(bytes, genStart, &numStart)))
            return false;
    }
    for (qsizetype at = bytes.indexOf("xref"); at >= 0; at = bytes.indexOf("xref", at + 4)) {
        // "startxref" gives a byte offset, not object numbers.
        if (at >= 5 && bytes.sliced(at - 5, 5) == QByteArrayView("start"))
            continue;
        qsizetype end = 0;
        const qint64 first = numberAfter(bytes, at + 4, &end);
        if (first < 0)
            continue;
        const qint64 count = numberAfter(bytes, end, &end);
        if (!within(first) || !within(std::max<qint64>(count, 0)) || !within(first + std::max<qint64>(count, 0)))
            return false;
    }
    for (qsizetype at = bytes.indexOf("/Size"); at >= 0; at = bytes.indexOf("/Size", at + 5)) {
        qsizetype end = 0;
        if (!within(numberAfter(bytes, at + 5, &end)))
            return false;
    }
    return true;
}

bool plausibleFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() == 0)
        return true;
    const uchar *mapped = file.map(0, file.size());
    if (!mapped)
        return plausible(file.readAll());
    return plausible(QByteArrayView(reinterpret_cast<const char *>(mapped), file.size()));
}

} // namespace quorvel::pdfobjectnumbers
