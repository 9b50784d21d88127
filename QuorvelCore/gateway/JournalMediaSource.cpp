#include "gateway/JournalMediaSource.h"

#include "support/UrlError.h"

#include <QtCore/QStringDecoder>

#include <cctype>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString bucketName = u"journal-recordings"_s;

[[noreturn]] void reject()
{
    throw UrlError(UrlErrorKind::badUrl);
}

// General categories Cc and Cf, over whole code points.
bool hasControlCharacter(const QString &text)
{
    for (const char32_t codePoint : text.toUcs4()) {
        const QChar::Category category = QChar::category(codePoint);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
    }
    return false;
}

// An object path may never leave the bucket's folders.
void checkObjectPath(const QString &path)
{
    if (hasControlCharacter(path))
        reject();
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == u"."_s || segment == u".."_s)
            reject();
    }
}

QString decodedSegment(const QByteArray &encoded)
{
    const QByteArray bytes = QByteArray::fromPercentEncoding(encoded);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString segment = utf8.decode(bytes);
    if (utf8.hasError())
        reject();
    // fromPercentEncoding passes a stray "%" through; the platform's decoder refuses it.
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded.at(i) != '%')
            continue;
        if (i + 2 >= encoded.size() || !std::isxdigit(static_cast<unsigned char>(encoded.at(i + 1)))
            || !std::isxdigit(static_cast<unsigned char>(encoded.at(i + 2))))
            reject();
    }
    if (segment.contains(QLatin1Char('/')) || segment.contains(QLatin1Char('\\')))
        reject();
    return segment;
}

int portOrDefault(int port)
{
    return port < 0 ? 443 : port;
}

// The backend's own origin when it is configured on plain http: its addresses stay its own.
bool isPlainBackendAddress(const QUrl &url, const QUrl &projectUrl)
{
    return url.scheme().toLower() == u"http"_s && projectUrl.scheme().toLower() == u"http"_s
           && !projectUrl.host().isEmpty() && url.host().compare(projectUrl.host(), Qt::CaseInsensitive) == 0
           && url.port(80) == projectUrl.port(80);
}

} // namespace

JournalMediaSource JournalMediaSource::parse(const QString &reference, const QUrl &projectUrl)
{
    if (reference.isEmpty() || reference.contains(QLatin1Char('\\')) || hasControlCharacter(reference))
        reject();

    const QUrl url(reference, QUrl::StrictMode);
    if (!url.isValid())
        reject();

    if (url.scheme().isEmpty()) {
        if (!url.host().isEmpty() || url.hasQuery() || url.hasFragment() || reference.startsWith(u"//"_s))
            reject();
        checkObjectPath(reference);
        return storage(reference);
    }

    const bool plainBackend = isPlainBackendAddress(url, projectUrl);
    if ((url.scheme().toLower() != u"https"_s && !plainBackend) || url.host().isEmpty() || !url.userName().isEmpty()
        || !url.password().isEmpty() || url.authority().contains(QLatin1Char('@')))
        reject();

    const QString projectHost = projectUrl.host().toLower();
    if (!plainBackend
        && (projectHost.isEmpty() || url.host().toLower() != projectHost
            || portOrDefault(url.port()) != portOrDefault(projectUrl.port())))
        return remote(url);

    const QByteArray encodedPath = url.path(QUrl::FullyEncoded).toUtf8();
    QByteArray rest;
    bool matched = false;
    for (const char *access : {"public", "sign", "authenticated"}) {
        const QByteArray prefix = "/storage/v1/object/" + QByteArray(access) + '/' + bucketName.toLatin1() + '/';
        if (encodedPath.startsWith(prefix)) {
            rest = encodedPath.mid(prefix.size());
            matched = true;
            break;
        }
    }
    if (!matched)
        reject();

    QStringList segments;
    for (const QByteArray &encoded : rest.split('/'))
        segments.append(decodedSegment(encoded));
    const QString path = segments.join(QLatin1Char('/'));
    checkObjectPath(path);
    return storage(path);
}

bool JournalMediaSource::operator==(const JournalMediaSource &other) const
{
    if (m_kind != other.m_kind)
        return false;
    return m_kind == Kind::storage ? m_path == other.m_path : m_url == other.m_url;
}

} // namespace quorvel
