#pragma once

#include "meetings/EntryMetadataSeed.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>
#include <utility>
#include <variant>

namespace quorvel {

// What the user adds while a meeting records, with the upload state of each image and document. No
// input or output: the companion session uploads and reports the outcome here.
struct MeetingCompanionDraft
{
    static constexpr int maxImages = 5;
    static constexpr int maxLinks = 3;
    static constexpr int maxDocuments = 3;

    struct Uploaded
    {
        QString path;
        bool operator==(const Uploaded &) const = default;
    };
    struct Pending
    {
        bool operator==(const Pending &) const = default;
    };
    struct Failed
    {
        bool operator==(const Failed &) const = default;
    };
    using UploadState = std::variant<Uploaded, Pending, Failed>;

    struct ImageDraft
    {
        QUuid id;
        UploadState state = Pending{};
        std::optional<QString> uploadedAtISO;
        std::optional<QString> uploadedPath() const;
        bool operator==(const ImageDraft &) const = default;
    };
    struct LinkDraft
    {
        QUuid id;
        QString url;
        std::optional<QString> title;
        QString addedAtISO;
        bool operator==(const LinkDraft &) const = default;
    };
    struct DocumentDraft
    {
        QUuid id;
        QString name;
        QString mime;
        qint64 byteSize = 0;
        qint64 charCount = 0;
        UploadState state = Pending{};
        std::optional<QString> textPath;
        QString addedAtISO;
        std::optional<QString> uploadedPath() const;
        bool operator==(const DocumentDraft &) const = default;
    };

    QString noteText;
    QList<ImageDraft> images;
    QList<LinkDraft> links;
    QList<DocumentDraft> documents;

    bool operator==(const MeetingCompanionDraft &) const = default;

    // False when the draft already holds maxImages.
    bool addImage(const QUuid &id);
    void markImageUploaded(const QUuid &id, const QString &path, const QString &uploadedAtISO);
    void markImageFailed(const QUuid &id);
    // The stored path of the removed image, so the caller can delete it; nothing for pending or failed.
    std::optional<QString> removeImage(const QUuid &id);

    // Only trimmed http(s) links with a host, each text once, at most maxLinks.
    bool addLink(const QString &url, const std::optional<QString> &title, const QString &addedAtISO);
    void removeLink(const QUuid &id);

    bool addDocument(const QUuid &id, const QString &name, const QString &mime, qint64 byteSize, qint64 charCount,
                     const QString &addedAtISO);
    void markDocumentUploaded(const QUuid &id, const QString &path, const std::optional<QString> &textPath);
    void markDocumentFailed(const QUuid &id);
    // The stored path and text path of the removed document when it was uploaded.
    std::optional<std::pair<QString, std::optional<QString>>> removeDocument(const QUuid &id);

    std::optional<QString> firstImagePath() const;
    EntryMetadataSeed metadataSeed(const MeetingCaptureContext &context, double durationSeconds) const;
};

} // namespace quorvel
