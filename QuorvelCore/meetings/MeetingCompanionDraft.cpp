#include "meetings/MeetingCompanionDraft.h"

#include <QtCore/QUrl>

#include <algorithm>

namespace quorvel {

namespace {

std::optional<QString> companionUploadedPath(const MeetingCompanionDraft::UploadState &state)
{
    if (const auto *uploaded = std::get_if<MeetingCompanionDraft::Uploaded>(&state))
        return uploaded->path;
    return std::nullopt;
}

template<typename List>
auto *companionItemWithId(List &list, const QUuid &id)
{
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto &item) { return item.id == id; });
    return found == list.end() ? nullptr : &*found;
}

} // namespace

std::optional<QString> MeetingCompanionDraft::ImageDraft::uploadedPath() const { return companionUploadedPath(state); }
std::optional<QString> MeetingCompanionDraft::DocumentDraft::uploadedPath() const { return companionUploadedPath(state); }

bool MeetingCompanionDraft::addImage(const QUuid &id)
{
    if (images.size() >= maxImages)
        return false;
    images.append(ImageDraft{id, Pending{}, std::nullopt});
    return true;
}

void MeetingCompanionDraft::markImageUploaded(const QUuid &id, const QString &path, const QString &uploadedAtISO)
{
    if (auto *image = companionItemWithId(images, id)) {
        image->state = Uploaded{path};
        image->uploadedAtISO = uploadedAtISO;
    }
}

void MeetingCompanionDraft::markImageFailed(const QUuid &id)
{
    if (auto *image = companionItemWithId(images, id))
        image->state = Failed{};
}

std::optional<QString> MeetingCompanionDraft::removeImage(const QUuid &id)
{
    for (qsizetype i = 0; i < images.size(); ++i) {
        if (images[i].id == id) {
            const auto path = images[i].uploadedPath();
            images.removeAt(i);
            return path;
        }
    }
    return std::nullopt;
}

bool MeetingCompanionDraft::addLink(const QString &url, const std::optional<QString> &title, const QString &addedAtISO)
{
    if (links.size() >= maxLinks)
        return false;
    const QString trimmed = url.trimmed();
    const QUrl parsed(trimmed, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != u"http" && scheme != u"https") || parsed.host().isEmpty())
        return false;
    if (std::any_of(links.cbegin(), links.cend(), [&](const LinkDraft &link) { return link.url == trimmed; }))
        return false;
    std::optional<QString> cleanTitle;
    if (title && !title->trimmed().isEmpty())
        cleanTitle = title->trimmed();
    links.append(LinkDraft{QUuid::createUuid(), trimmed, cleanTitle, addedAtISO});
    return true;
}

void MeetingCompanionDraft::removeLink(const QUuid &id)
{
    links.removeIf([&](const LinkDraft &link) { return link.id == id; });
}

bool MeetingCompanionDraft::addDocument(const QUuid &id, const QString &name, const QString &mime, qint64 byteSize,
                                        qint64 charCount, const QString &addedAtISO)
{
    if (documents.size() >= maxDocuments)
        return false;
    documents.append(DocumentDraft{id, name, mime, byteSize, charCount, Pending{}, std::nullopt, addedAtISO});
    return true;
}

void MeetingCompanionDraft::markDocumentUploaded(const QUuid &id, const QString &path,
                                                 const std::optional<QString> &textPath)
{
    if (auto *document = companionItemWithId(documents, id)) {
        document->state = Uploaded{path};
        document->textPath = textPath;
    }
}

void MeetingCompanionDraft::markDocumentFailed(const QUuid &id)
{
    if (auto *document = companionItemWithId(documents, id))
        document->state = Failed{};
}

std::optional<std::pair<QString, std::optional<QString>>> MeetingCompanionDraft::removeDocument(const QUuid &id)
{
    for (qsizetype i = 0; i < documents.size(); ++i) {
        if (documents[i].id == id) {
            const auto path = documents[i].uploadedPath();
            const auto textPath = documents[i].textPath;
            documents.removeAt(i);
            if (!path)
                return std::nullopt;
            return std::make_pair(*path, textPath);
        }
    }
    return std::nullopt;
}

std::optional<QString> MeetingCompanionDraft::firstImagePath() const
{
    for (const ImageDraft &image : images) {
        if (auto path = image.uploadedPath())
            return path;
    }
    return std::nullopt;
}

EntryMetadataSeed MeetingCompanionDraft::metadataSeed(const MeetingCaptureContext &context, double durationSeconds) const
{
    EntryMetadataSeed seed = context.metadataSeed(durationSeconds);
    const QString note = noteText.trimmed();
    seed.captureNote = note.isEmpty() ? std::nullopt : std::optional<QString>(note);

    // Only what is stored belongs to the note; an empty list is left out.
    QList<EntryMetadataSeed::ImageAttachmentSeed> imageSeeds;
    for (const ImageDraft &image : images) {
        if (auto path = image.uploadedPath(); path && image.uploadedAtISO)
            imageSeeds.append({*path, *image.uploadedAtISO});
    }
    QList<EntryMetadataSeed::LinkAttachmentSeed> linkSeeds;
    for (const LinkDraft &link : links)
        linkSeeds.append({link.url, link.title, link.addedAtISO});
    QList<EntryMetadataSeed::DocumentAttachmentSeed> documentSeeds;
    for (const DocumentDraft &document : documents) {
        if (auto path = document.uploadedPath())
            documentSeeds.append({*path, document.textPath, document.name, document.mime, document.byteSize,
                                  document.charCount, document.addedAtISO});
    }
    if (!imageSeeds.isEmpty())
        seed.imageAttachments = imageSeeds;
    if (!linkSeeds.isEmpty())
        seed.linkAttachments = linkSeeds;
    if (!documentSeeds.isEmpty())
        seed.documentAttachments = documentSeeds;
    return seed;
}

} // namespace quorvel
