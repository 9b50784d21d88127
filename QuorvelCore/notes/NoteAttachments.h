#pragma once

#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// A picture stored with a note; identified by its path. Times are kept as received, never parsed.
struct EntryImageAttachment
{
    QString path;
    std::optional<QString> uploadedAt;

    Json toJson(const JsonOptions &options = {}) const;
    static EntryImageAttachment fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const EntryImageAttachment &, const EntryImageAttachment &) = default;
};

// A web link attached to a note; identified by its address.
struct EntryLinkAttachment
{
    QString url;
    std::optional<QString> title;
    std::optional<QString> addedAt;

    Json toJson(const JsonOptions &options = {}) const;
    static EntryLinkAttachment fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const EntryLinkAttachment &, const EntryLinkAttachment &) = default;
};

// A document attached to a note, with where its extracted text is stored; identified by its path.
struct EntryDocumentAttachment
{
    QString path;
    std::optional<QString> textPath;
    std::optional<QString> name;
    std::optional<QString> mime;
    std::optional<qint64> byteSize;
    std::optional<qint64> charCount;
    std::optional<QString> addedAt;

    QString displayName() const;

    Json toJson(const JsonOptions &options = {}) const;
    static EntryDocumentAttachment fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const EntryDocumentAttachment &, const EntryDocumentAttachment &) = default;
};

size_t qHash(const EntryImageAttachment &attachment, size_t seed = 0) noexcept;
size_t qHash(const EntryLinkAttachment &attachment, size_t seed = 0) noexcept;
size_t qHash(const EntryDocumentAttachment &attachment, size_t seed = 0) noexcept;

// What the backend reported when it fetched the page or video of a note's link.
struct LinkExtraction
{
    struct Failure
    {
        std::optional<QString> code;
        std::optional<QString> message;

        Json toJson(const JsonOptions &options = {}) const;
        static Failure fromJson(const Json &json, const JsonOptions &options = {});

        friend bool operator==(const Failure &, const Failure &) = default;
    };

    std::optional<QString> url;
    std::optional<QString> kind;
    std::optional<QString> provider;
    std::optional<QString> status;
    std::optional<QString> extractedAt;
    std::optional<QString> title;
    std::optional<QString> lang;
    std::optional<qint64> charCount;
    std::optional<QString> contentPreview;
    std::optional<Failure> failure;

    bool isOK() const;
    bool isFailed() const;
    QString kindLabel() const;
    // A lower-case phrase the note page shows in parentheses.
    QString failureReason() const;

    Json toJson(const JsonOptions &options = {}) const;
    static LinkExtraction fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const LinkExtraction &, const LinkExtraction &) = default;
};

// The outside platform a note's link belongs to.
enum class LinkProvider { youtube, instagram, tiktok, x, facebook, vimeo, web };

QString toString(LinkProvider provider);
std::optional<LinkProvider> parseLinkProvider(QStringView text);
QString displayName(LinkProvider provider);
QString symbolName(LinkProvider provider);
// Always gives a provider; the host is compared without letter case.
LinkProvider detectLinkProvider(const std::optional<QString> &host, const std::optional<QString> &kind);

} // namespace quorvel
