/*
 * Looks up and replaces headers without regard to case, reads a response body as JSON, and builds
 * the encoded URL of a request. Query names and values are encoded inside buildUrl, but its path
 * is appended as given, so callers encode path parts first with the segment or object path
 * function.
 */
#include "BackendRequest.h"

#include "BackendError.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

std::optional<QByteArray> findHeader(const HeaderList &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

} // namespace

// Replaces the value of an existing entry, keeping that entry's spelling of the name, so setting a
// header twice does not send it twice.
void BackendRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    headers.append({name, value});
}

std::optional<QByteArray> BackendRequest::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

std::optional<QByteArray> BackendResponse::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

Json BackendResponse::json() const
{
    return body.isEmpty() ? Json() : parseBackendJson(body);
}

namespace wire {

// PostgREST operators and lists stay readable: "eq.", "in.(…)", "name.asc.nullslast" keep . , ( ) : *
QByteArray encodeQueryComponent(const QString &text)
{
    return text.toUtf8().toPercentEncoding(QByteArrayLiteral(".,()*:-_~"));
}

// A "/" is encoded as well, so a name cannot add a path level: "a b/c" becomes "a%20b%2Fc".
QByteArray encodePathSegment(const QString &text)
{
    return text.toUtf8().toPercentEncoding(QByteArrayLiteral("-_.~"));
}

QByteArray encodeObjectPath(const QString &path)
{
    const QStringList segments = path.split(QLatin1Char('/'));
    QByteArrayList encoded;
    for (const QString &segment : segments) {
        // Dots are not changed by percent-encoding, so "." and ".." have to be refused here. An
        // empty path, a leading or trailing slash and a double slash each give an empty segment
        // and throw.
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            throw BackendError(BackendErrorKind::invalidRequest,
                               u"Storage paths must not contain empty, \".\" or \"..\" segments"_s);
        encoded.append(encodePathSegment(segment));
    }
    return encoded.join('/');
}

QUrl buildUrl(const QUrl &base, const QString &path, const QueryItems &query)
{
    // A base path such as "/api/" loses its last slash, so `path` has to begin with one.
    QByteArray text = base.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    text += path.toUtf8();
    if (!query.isEmpty()) {
        QByteArrayList pairs;
        for (const auto &[name, value] : query)
            pairs.append(encodeQueryComponent(name) + '=' + encodeQueryComponent(value));
        text += '?' + pairs.join('&');
    }
    // The text is already encoded; strict mode yields an invalid QUrl for malformed input instead
    // of repairing it.
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

} // namespace wire

} // namespace quorvel
