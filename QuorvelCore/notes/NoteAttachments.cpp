/*
 * Converts the attachments of a note entry and the results of link extraction to and from JSON,
 * hashes the attachments, and turns providers, kinds and failure codes into text for display. Each
 * toJson has a fromJson using the same snake_case keys, so a key renamed on one side alone would
 * break the round trip. Provider lookups all go through one constant table, read by enum value in
 * one direction and searched by text in the other. detectLinkProvider picks the provider from a
 * host and a kind, with web as the answer when nothing else fits.
 */
#include "notes/NoteAttachments.h"

#include <QtCore/QHashFunctions>

#include <array>

namespace quorvel {

namespace {

// Hashes a presence flag before the value, so a missing string and a present but empty one feed
// different input into the hash.
size_t hashOptional(const std::optional<QString> &text, size_t seed)
{
    return text ? qHashMulti(seed, true, *text) : qHashMulti(seed, false);
}

size_t hashOptional(const std::optional<qint64> &number, size_t seed)
{
    return number ? qHashMulti(seed, true, *number) : qHashMulti(seed, false);
}

// Plain pointers to literals let the whole table be a compile-time constant; the functions below
// build a QString from them on each call.
struct ProviderRow
{
    LinkProvider provider;
    const char16_t *text;
    const char16_t *name;
    const char16_t *symbol;
};

// The row order is part of the contract: rowOf uses the enum value as the index, so the rows must
// follow the values of LinkProvider from 0 without gaps. A new provider needs its row at the
// matching position and a larger array size.
constexpr std::array<ProviderRow, 7> kProviders{{
    {LinkProvider::youtube, u"youtube", u"YouTube", u"play.rectangle.fill"},
    {LinkProvider::instagram, u"instagram", u"Instagram", u"camera.fill"},
    {LinkProvider::tiktok, u"tiktok", u"TikTok", u"music.note"},
    {LinkProvider::x, u"x", u"X", u"at"},
    {LinkProvider::facebook, u"facebook", u"Facebook", u"person.2.fill"},
    {LinkProvider::vimeo, u"vimeo", u"Vimeo", u"play.rectangle"},
    {LinkProvider::web, u"web", u"Web", u"globe"},
}};

const ProviderRow &rowOf(LinkProvider provider)
{
    // The value must be one of the listed providers, since it goes straight into the index.
    return kProviders[static_cast<std::size_t>(provider)];
}

} // namespace

Json EntryImageAttachment::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("path", path).setOptional("uploaded_at", uploadedAt);
    return writer.take();
}

EntryImageAttachment EntryImageAttachment::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    EntryImageAttachment attachment;
    attachment.path = reader.required<QString>("path");
    attachment.uploadedAt = reader.optional<QString>("uploaded_at");
    return attachment;
}

Json EntryLinkAttachment::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("url", url).setOptional("title", title).setOptional("added_at", addedAt);
    return writer.take();
}

EntryLinkAttachment EntryLinkAttachment::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    EntryLinkAttachment attachment;
    attachment.url = reader.required<QString>("url");
    attachment.title = reader.optional<QString>("title");
    attachment.addedAt = reader.optional<QString>("added_at");
    return attachment;
}

QString EntryDocumentAttachment::displayName() const
{
    // A stored name that is empty counts as missing, so the path decides in both cases.
    if (name && !name->isEmpty())
        return *name;
    // For "docs/a.pdf" the last slash is at 4 and the result is "a.pdf". A path without a slash is
    // returned whole, and one ending in a slash gives an empty string.
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

Json EntryDocumentAttachment::toJson(const JsonOptions &options) const
{
    // The stored key order differs from the field order.
    JsonWriter writer(options);
    writer.set("path", path).setOptional("name", name).setOptional("mime", mime);
    writer.setOptional("text_path", textPath).setOptional("byte_size", byteSize);
    writer.setOptional("char_count", charCount).setOptional("added_at", addedAt);
    return writer.take();
}

EntryDocumentAttachment EntryDocumentAttachment::fromJson(const Json &json, const JsonOptions &options)
{
    // Values are looked up by key, so the order of these reads need not follow the order in which
    // toJson writes. Of all the fields only the path is read as required.
    const JsonReader reader(json, options);
    EntryDocumentAttachment attachment;
    attachment.path = reader.required<QString>("path");
    attachment.textPath = reader.optional<QString>("text_path");
    attachment.name = reader.optional<QString>("name");
    attachment.mime = reader.optional<QString>("mime");
    attachment.byteSize = reader.optional<qint64>("byte_size");
    attachment.charCount = reader.optional<qint64>("char_count");
    attachment.addedAt = reader.optional<QString>("added_at");
    return attachment;
}

size_t qHash(const EntryImageAttachment &attachment, size_t seed) noexcept
{
    // The hash of one field is the seed for the next, here and in the two overloads below. That
    // makes the result depend on position, so equal text in different fields does not simply
    // cancel out.
    return hashOptional(attachment.uploadedAt, qHash(attachment.path, seed));
}

size_t qHash(const EntryLinkAttachment &attachment, size_t seed) noexcept
{
    return hashOptional(attachment.addedAt, hashOptional(attachment.title, qHash(attachment.url, seed)));
}

size_t qHash(const EntryDocumentAttachment &attachment, size_t seed) noexcept
{
    // All seven fields take part. A field hashed here must also count in equality, or two equal
    // attachments could get different hashes and be missed in a QHash or QSet.
    size_t hash = qHash(attachment.path, seed);
    hash = hashOptional(attachment.textPath, hash);
    hash = hashOptional(attachment.name, hash);
    hash = hashOptional(attachment.mime, hash);
    hash = hashOptional(attachment.byteSize, hash);
    hash = hashOptional(attachment.charCount, hash);
    return hashOptional(attachment.addedAt, hash);
}

Json LinkExtraction::Failure::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.setOptional("code", code).setOptional("message", message);
    return writer.take();
}

LinkExtraction::Failure LinkExtraction::Failure::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    Failure failure;
    failure.code = reader.optional<QString>("code");
    failure.message = reader.optional<QString>("message");
    return failure;
}

bool LinkExtraction::isOK() const
{
    // A missing status, or one that is neither "ok" nor "failed", makes both isOK and isFailed
    // false, so one cannot stand in for the negation of the other.
    return status && *status == u"ok";
}

bool LinkExtraction::isFailed() const
{
    return status && *status == u"failed";
}

QString LinkExtraction::kindLabel() const
{
    // An empty optional compares unequal to each of these strings, so a missing kind needs no
    // check of its own and ends at "content", as an unknown one does.
    if (kind == u"youtube")
        return QStringLiteral("YouTube transcript");
    if (kind == u"video")
        return QStringLiteral("video transcript");
    if (kind == u"website")
        return QStringLiteral("web page");
    return QStringLiteral("content");
}

QString LinkExtraction::failureReason() const
{
    // Used at both ends of the method: when there is no failure or no code to look at, and when
    // the code is not in the list below. The failure's message and the status are not consulted.
    const QString fallback = QStringLiteral("it may be paywalled or blocking robots");
    if (!failure || !failure->code)
        return fallback;
    const QString &code = *failure->code;
    if (code == u"no-caption")
        return QStringLiteral("the post has no caption text");
    if (code == u"story")
        return QStringLiteral("Instagram Stories are login-gated and expire");
    if (code == u"auth-wall")
        return QStringLiteral("the page is behind a login wall");
    if (code == u"private-content")
        return QStringLiteral("the content is private, deleted, or age-restricted");
    if (code == u"no-speech")
        return QStringLiteral("the video has no spoken audio to transcribe");
    // Codes are compared as text, including those made of digits, so "206" matches here as a
    // string. Several codes may share one wording, as "402" and "limit-exceeded" do further down.
    if (code == u"transcript-unavailable" || code == u"206")
        return QStringLiteral("no captions available");
    if (code == u"job-timeout")
        return QStringLiteral("the video was still being transcribed when we gave up");
    if (code == u"unsupported-url")
        return QStringLiteral("this kind of link isn't supported yet");
    if (code == u"thin-content")
        return QStringLiteral("the page returned almost no readable content");
    if (code == u"upgrade-required" || code == u"limit-exceeded" || code == u"402" || code == u"429")
        return QStringLiteral("content service limit reached");
    if (code == u"timeout")
        return QStringLiteral("the page took too long to respond");
    return fallback;
}

Json LinkExtraction::toJson(const JsonOptions &options) const
{
    // The stored key order differs from the field order.
    JsonWriter writer(options);
    writer.setOptional("url", url).setOptional("kind", kind).setOptional("provider", provider);
    writer.setOptional("status", status).setOptional("title", title).setOptional("lang", lang);
    writer.setOptional("failure", failure).setOptional("extracted_at", extractedAt);
    writer.setOptional("char_count", charCount).setOptional("content_preview", contentPreview);
    return writer.take();
}

LinkExtraction LinkExtraction::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    // Every field is read as optional, so a record holding nothing but a url still loads, with
    // isOK and isFailed both false.
    LinkExtraction extraction;
    extraction.url = reader.optional<QString>("url");
    extraction.kind = reader.optional<QString>("kind");
    extraction.provider = reader.optional<QString>("provider");
    extraction.status = reader.optional<QString>("status");
    extraction.extractedAt = reader.optional<QString>("extracted_at");
    extraction.title = reader.optional<QString>("title");
    extraction.lang = reader.optional<QString>("lang");
    extraction.charCount = reader.optional<qint64>("char_count");
    extraction.contentPreview = reader.optional<QString>("content_preview");
    extraction.failure = reader.optional<Failure>("failure");
    return extraction;
}

QString toString(LinkProvider provider)
{
    return QString::fromUtf16(rowOf(provider).text);
}

std::optional<LinkProvider> parseLinkProvider(QStringView text)
{
    // The match is exact and case-sensitive: "youtube" is found, while the display name "YouTube"
    // gives nullopt. It accepts what toString returns, not what displayName returns.
    for (const auto &row : kProviders) {
        if (text == QStringView(row.text))
            return row.provider;
    }
    return std::nullopt;
}

QString displayName(LinkProvider provider)
{
    return QString::fromUtf16(rowOf(provider).name);
}

QString symbolName(LinkProvider provider)
{
    return QString::fromUtf16(rowOf(provider).symbol);
}

LinkProvider detectLinkProvider(const std::optional<QString> &host, const std::optional<QString> &kind)
{
    // The kind is checked before the host, so an extraction marked "youtube" keeps that provider
    // even when the host is missing or belongs to another site.
    if (kind == u"youtube")
        return LinkProvider::youtube;
    // The searches below are case-sensitive, hence the lowering. A missing host becomes an empty
    // string, which matches none of them and ends at web.
    const QString h = host.value_or(QString()).toLower();
    if (h.contains(u"youtube") || h.contains(u"youtu.be"))
        return LinkProvider::youtube;
    if (h.contains(u"instagram"))
        return LinkProvider::instagram;
    if (h.contains(u"tiktok"))
        return LinkProvider::tiktok;
    // This name is too short for a substring search, which would also accept any .com host whose
    // name merely ends in x. Only the exact host or a true subdomain counts, the leading dot in
    // the suffix marking the boundary.
    if (h == u"x.com" || h.endsWith(u".x.com") || h.contains(u"twitter"))
        return LinkProvider::x;
    if (h.contains(u"facebook") || h.contains(u"fb.watch"))
        return LinkProvider::facebook;
    if (h.contains(u"vimeo"))
        return LinkProvider::vimeo;
    return LinkProvider::web;
}

} // namespace quorvel
