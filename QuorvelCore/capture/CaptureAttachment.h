#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

namespace quorvel {

// One photo or document held by the capture box.
struct CaptureAttachment
{
    enum class Kind { image, document };

    QUuid id;
    // The file's last path component as the caller gave it.
    QString name;
    Kind kind = Kind::image;
    // The encoded image of an image (JPEG as the view prepares it).
    QByteArray imageData;
    // The text already pulled out of a document, trimmed.
    QString documentText;

    static CaptureAttachment image(QUuid id, QString name, QByteArray jpeg)
    {
        return {id, std::move(name), Kind::image, std::move(jpeg), {}};
    }
    static CaptureAttachment document(QUuid id, QString name, QString text)
    {
        return {id, std::move(name), Kind::document, {}, std::move(text)};
    }

    bool isImage() const { return kind == Kind::image; }

    // Same id, name, kind and payload.
    friend bool operator==(const CaptureAttachment &, const CaptureAttachment &) = default;
};

} // namespace quorvel
