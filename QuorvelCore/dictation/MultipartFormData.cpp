/*
 * Parts are appended straight to one byte array, so they go out in call order. finish() returns a
 * copy with the closing line added.
 */
#include "dictation/MultipartFormData.h"

namespace quorvel {

namespace {
constexpr char crlf[] = "\r\n";
}

MultipartFormData::MultipartFormData(QString boundary)
    : m_boundary(std::move(boundary))
{
}

QString MultipartFormData::contentType() const
{
    return QStringLiteral("multipart/form-data; boundary=") + m_boundary;
}

void MultipartFormData::appendBoundaryLine()
{
    // For the boundary "x" this writes "--x" and CR LF; contentType() names the boundary without
    // the two hyphens.
    m_body += "--";
    m_body += m_boundary.toUtf8();
    m_body += crlf;
}

void MultipartFormData::appendField(const QString &name, const QString &value)
{
    appendBoundaryLine();
    m_body += "Content-Disposition: form-data; name=\"";
    m_body += name.toUtf8();
    m_body += "\"\r\n\r\n";
    m_body += value.toUtf8();
    m_body += crlf;
}

void MultipartFormData::appendFile(const QString &name, const QString &fileName, const QString &contentType,
                                   const QByteArray &bytes)
{
    appendBoundaryLine();
    m_body += "Content-Disposition: form-data; name=\"";
    m_body += name.toUtf8();
    m_body += "\"; filename=\"";
    m_body += fileName.toUtf8();
    m_body += "\"\r\nContent-Type: ";
    m_body += contentType.toUtf8();
    m_body += "\r\n\r\n";
    // Added as raw bytes, so zero bytes and line ends inside a file survive; the boundary must not
    // occur in them.
    m_body += bytes;
    m_body += crlf;
}

QByteArray MultipartFormData::finish() const
{
    return m_body + "--" + m_boundary.toUtf8() + "--" + crlf;
}

} // namespace quorvel
