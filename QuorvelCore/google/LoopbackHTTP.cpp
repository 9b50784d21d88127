/*
 * Parses an HTTP/1.x request from a byte buffer and encodes the response to it, with no socket
 * work of its own. parse keeps no state between calls: it looks at the whole buffer and answers
 * bad, incomplete or a finished request, so after incomplete it has to be called again with the
 * earlier bytes plus the new ones. path and queryItems decode the stored target each time they are
 * called.
 */
#include "google/LoopbackHTTP.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QUrl>

#include <limits>

namespace quorvel::LoopbackHTTP {

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimSpacesAndTabs(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceOrTab(text[start]))
        ++start;
    while (end > start && isSpaceOrTab(text[end - 1]))
        --end;
    return text.mid(start, end - start).toString();
}

// An optional sign and one or more ASCII digits within a signed 64-bit integer.
std::optional<qint64> readContentLength(QStringView text)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    // Empty text and a lone sign are both refused here.
    if (at == text.size())
        return std::nullopt;
    quint64 value = 0;
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = c - u'0';
        // Tested before multiplying, so value can't overflow. With the limit 9223372036854775807
        // and value 922337203685477580, a final digit 7 still fits and 8 is refused.
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (negative && value != 0)
        return std::nullopt; // a negative length makes no sense; "-0" is zero
    return qint64(value);
}

QUrl targetURL(const QString &target)
{
    return QUrl(target, QUrl::StrictMode);
}

} // namespace

QString Request::path() const
{
    const QUrl url = targetURL(target);
    // A target that doesn't parse as a URL comes back unchanged, so callers still have something
    // to compare.
    if (!url.isValid())
        return target;
    return url.path(QUrl::FullyDecoded);
}

QList<QueryItem> Request::queryItems() const
{
    const QUrl url = targetURL(target);
    QList<QueryItem> items;
    if (!url.isValid() || !url.hasQuery())
        return items;
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty())
        return items;
    // Splitting comes before decoding, so an escaped & or = stays inside its value:
    // code=a%26b&flag gives code with a&b, and flag with no value. A piece like x= has an empty
    // value instead, and a=b=c splits at the first sign. A plus stays a plus.
    for (const QString &piece : query.split(u'&')) {
        const qsizetype equals = piece.indexOf(u'=');
        if (equals < 0) {
            items.append({QUrl::fromPercentEncoding(piece.toUtf8()), std::nullopt});
            continue;
        }
        items.append({QUrl::fromPercentEncoding(piece.left(equals).toUtf8()),
                      QUrl::fromPercentEncoding(piece.mid(equals + 1).toUtf8())});
    }
    return items;
}

Parsed parse(const QByteArray &buffer, qsizetype bodyLimit, qsizetype headLimit)
{
    const qsizetype blank = buffer.indexOf("\r\n\r\n");
    // Without this limit, a sender that never finishes its head would be answered with incomplete
    // forever.
    if (blank < 0)
        return buffer.size() > headLimit ? Parsed::bad() : Parsed::incomplete();
    if (blank > headLimit)
        return Parsed::bad();

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode converts lazily; storing the result in a QString runs it, and hasError means
    // something only after that.
    const QString head = decoder.decode(QByteArrayView(buffer.constData(), blank));
    if (decoder.hasError())
        return Parsed::bad();

    const QStringList lines = head.split(QStringLiteral("\r\n"), Qt::KeepEmptyParts);
    const QStringList pieces = lines.first().split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() != 3 || !pieces.at(2).startsWith(QStringLiteral("HTTP/1.")))
        return Parsed::bad();

    Request request;
    request.method = pieces.at(0);
    request.target = pieces.at(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            return Parsed::bad();
        // Names are lowercased because the lookups below use lowercase keys, while header names
        // may arrive in any letter case.
        request.headers.insert(line.left(colon).toLower(), trimSpacesAndTabs(QStringView(line).mid(colon + 1)));
    }
    // The body's extent is taken from Content-Length alone, so a chunked body couldn't be
    // delimited.
    if (request.headers.contains(QStringLiteral("transfer-encoding")))
        return Parsed::bad();

    qint64 length = 0;
    if (const auto declared = request.headers.constFind(QStringLiteral("content-length"));
        declared != request.headers.constEnd()) {
        const std::optional<qint64> read = readContentLength(*declared);
        if (!read)
            return Parsed::bad();
        length = *read;
    }
    // Checked before waiting for the body, so an oversized request is refused from its head. A
    // length equal to the limit passes.
    if (length > bodyLimit)
        return Parsed::bad();

    const qsizetype bodyStart = blank + 4;
    // With the blank line at offset 40 the body starts at 44, so a length of 10 needs 54 bytes in
    // the buffer. Bytes past that are left out of the request.
    if (buffer.size() - bodyStart < length)
        return Parsed::incomplete();
    request.body = buffer.mid(bodyStart, qsizetype(length));
    return {Parsed::Kind::request, std::move(request)};
}

QString reasonPhrase(int status)
{
    switch (status) {
    case 200: return QStringLiteral("OK");
    case 202: return QStringLiteral("Accepted");
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 404: return QStringLiteral("Not Found");
    case 405: return QStringLiteral("Method Not Allowed");
    default: return QStringLiteral("Error");
    }
}

QByteArray Response::encoded() const
{
    QString head = QStringLiteral("HTTP/1.1 %1 %2\r\n").arg(status).arg(reasonPhrase(status));
    if (contentType)
        head += QStringLiteral("Content-Type: ") + *contentType + QStringLiteral("\r\n");
    // The body is already bytes, so its size is the length the header needs; counting characters
    // would fall short for non-ASCII text.
    head += QStringLiteral("Content-Length: %1\r\n").arg(body.size());
    head += QStringLiteral("Connection: close\r\nCache-Control: no-store\r\n\r\n");
    return head.toUtf8() + body;
}

Response Response::html(const QString &text, int status)
{
    return {status, QStringLiteral("text/html; charset=utf-8"), text.toUtf8()};
}

} // namespace quorvel::LoopbackHTTP
