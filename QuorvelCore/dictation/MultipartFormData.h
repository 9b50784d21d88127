#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace quorvel {

// A multipart/form-data body, written byte for byte as the transcription function reads it: every part
// ends with CR LF, nothing is escaped, no preamble.
class MultipartFormData
{
public:
    explicit MultipartFormData(QString boundary);

    const QString &boundary() const { return m_boundary; }
    const QByteArray &body() const { return m_body; }
    // "multipart/form-data; boundary=<boundary>".
    QString contentType() const;

    void appendField(const QString &name, const QString &value);
    void appendFile(const QString &name, const QString &fileName, const QString &contentType, const QByteArray &bytes);
    // The body followed by the closing line; the stored body stays as it was.
    QByteArray finish() const;

private:
    void appendBoundaryLine();

    QString m_boundary;
    QByteArray m_body;
};

} // namespace quorvel
