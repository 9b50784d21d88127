/*
 * Turns a note's stored attachments, links and texts into plain maps and strings for the read-only
 * sections. Each page-taking method casts its QObject to the page model and passes the current
 * entry to a static or free function, so the shaping itself depends on the entry alone. Opening
 * works in two ways: link text goes through openWebLinkText directly, while a stored file's path
 * is first exchanged for a signed address, which then passes the same scheme check.
 */
#include "NoteSectionRows.h"

#include "ChatDetailViewModel.h"
#include "SafeLinkOpener.h"

#include "gateway/RecordingsBucket.h"
#include "gateway/SupabaseService.h"
#include "notes/JournalEntry.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"
#include "support/UuidSource.h"

#include <QtCore/QLocale>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

using namespace Qt::StringLiterals;

namespace quorvel {

QString shortDisplayURL(const QUrl &url)
{
    QString text = url.toString(QUrl::FullyEncoded);
    if (text.startsWith(u"https://"_s))
        text.remove(0, 8);
    if (text.startsWith(u"http://"_s))
        text.remove(0, 7);
    if (text.startsWith(u"www."_s))
        text.remove(0, 4);
    if (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

QString imagesHeading(qsizetype count)
{
    // Zero would read "0 images", but imagesOf returns before asking for a heading when there are
    // none.
    return count == 1 ? u"Image"_s : QString::number(count) + u" images"_s;
}

QString documentsHeading(qsizetype count)
{
    return count == 1 ? u"Document"_s : QString::number(count) + u" documents"_s;
}

QString meetingLinksHeading(qsizetype count)
{
    return count == 1 ? u"Link from the meeting"_s : u"Links from the meeting"_s;
}

QString fileSizeText(qint64 bytes)
{
    // One decimal and powers of 1000: 1500 bytes read "1.5 kB" under an English default locale.
    // The decimal mark and the unit text follow the locale.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString captureNoteText(const JournalEntry &entry)
{
    if (entry.isSharedWithMe || !entry.captureNote)
        return {};
    return trimmedWhitespaceAndNewlines(*entry.captureNote);
}

QStringList voiceTranscripts(const JournalEntry &entry)
{
    QStringList transcripts;
    // Starting at 1 also covers an empty list and a single text: the loop never runs and the
    // result is empty.
    for (qsizetype i = 1; i < entry.allRawContent.size(); ++i) {
        const QString text = trimmedWhitespaceAndNewlines(entry.allRawContent.at(i));
        if (!text.isEmpty())
            transcripts.append(text);
    }
    return transcripts;
}

bool openWebLinkText(const QString &text, SafeLinkOpener &opener)
{
    // Strict parsing rejects malformed text instead of repairing it. Text without a scheme, such
    // as a bare host name, has an empty scheme and is refused as well.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s))
        return false;
    return opener.open(url);
}

namespace {

const ChatDetailViewModel *modelOf(QObject *page)
{
    // Gives null for a null page and for an object of another class; the callers then return an
    // empty value.
    return qobject_cast<const ChatDetailViewModel *>(page);
}

QString providerSymbol(LinkProvider provider)
{
    switch (provider) {
    case LinkProvider::youtube: return u"play.rectangle.fill"_s;
    case LinkProvider::instagram: return u"camera.fill"_s;
    case LinkProvider::tiktok: return u"music.note"_s;
    case LinkProvider::x: return u"at"_s;
    case LinkProvider::facebook: return u"person.2.fill"_s;
    case LinkProvider::vimeo: return u"play.rectangle"_s;
    // Leaves the switch for the globe below, which a value without a case of its own would get
    // too.
    case LinkProvider::web: break;
    }
    return u"globe"_s;
}

QString providerName(LinkProvider provider)
{
    switch (provider) {
    case LinkProvider::youtube: return u"YouTube"_s;
    case LinkProvider::instagram: return u"Instagram"_s;
    case LinkProvider::tiktok: return u"TikTok"_s;
    case LinkProvider::x: return u"X"_s;
    case LinkProvider::facebook: return u"Facebook"_s;
    case LinkProvider::vimeo: return u"Vimeo"_s;
    case LinkProvider::web: break;
    }
    return u"Web"_s;
}

// The path is taken by value because the coroutine can outlast the caller's string.
QCoro::Task<> openSigned(QString path)
{
    // Created on the first call, then shared by later ones and never deleted.
    static RecordingsBucket *const bucket = new RecordingsBucket(SupabaseService::shared(), UuidSource::system());
    QUrl url;
    try {
        QCoro::Task<QUrl> signing = bucket->mediaSource(path);
        url = co_await std::move(signing);
    } catch (...) {
        co_return;
    }
    // The signed address must be http or https as well. The result is dropped, so a refusal here
    // is as silent as a failed signing.
    openWebLinkText(url.toString(QUrl::FullyEncoded), SafeLinkOpener::shared());
}

} // namespace

NoteSectionRows::NoteSectionRows(QObject *parent)
    : QObject(parent)
{
}

QVariantMap NoteSectionRows::documentsOf(const JournalEntry &entry)
{
    if (entry.documentAttachments.isEmpty())
        return {};
    QVariantList rows;
    for (const EntryDocumentAttachment &document : entry.documentAttachments) {
        // An unknown byte size gives an empty size text rather than a zero. hasText is false both
        // for a missing character count and for a count of 0.
        rows.append(QVariantMap{{u"path"_s, document.path},
                                {u"title"_s, document.displayName()},
                                {u"size"_s, document.byteSize ? fileSizeText(*document.byteSize) : QString()},
                                {u"hasText"_s, document.charCount.value_or(0) != 0}});
    }
    return {{u"heading"_s, documentsHeading(entry.documentAttachments.size())}, {u"rows"_s, rows}};
}

QVariantMap NoteSectionRows::imagesOf(const JournalEntry &entry)
{
    if (entry.imageAttachments.isEmpty())
        return {};
    QStringList paths;
    for (const EntryImageAttachment &image : entry.imageAttachments)
        paths.append(image.path);
    return {{u"heading"_s, imagesHeading(paths.size())}, {u"paths"_s, paths}};
}

QVariantMap NoteSectionRows::meetingLinksOf(const JournalEntry &entry)
{
    if (entry.linkAttachments.isEmpty())
        return {};
    QVariantList rows;
    for (const EntryLinkAttachment &link : entry.linkAttachments) {
        const QUrl url(link.url, QUrl::StrictMode);
        // The empty test is on the stored text, and a skipped link leaves no gap in the rows.
        if (!url.isValid() || link.url.isEmpty())
            continue;
        // The stored title wins whenever one is present, then the host, and the raw text only for
        // an address without a host.
        const QString title = link.title ? *link.title : (!url.host().isEmpty() ? url.host() : link.url);
        rows.append(QVariantMap{{u"url"_s, link.url}, {u"title"_s, title}, {u"address"_s, shortDisplayURL(url)}});
    }
    // The count is taken from the stored list, not from the rows: two links of which one is
    // unreadable give the plural heading above a single row.
    return {{u"heading"_s, meetingLinksHeading(entry.linkAttachments.size())}, {u"rows"_s, rows}};
}

QVariantMap NoteSectionRows::sourceLinkOf(const JournalEntry &entry)
{
    const std::optional<QUrl> url = entry.sharedURL();
    if (!url)
        return {};
    // A link without a recognised provider is shown as plain web, with the globe and the name
    // "Web".
    const LinkProvider provider = entry.linkProvider().value_or(LinkProvider::web);
    QString title = providerName(provider);
    QString statusKind;
    QString statusText;
    if (const std::optional<LinkExtraction> &extraction = entry.linkExtraction) {
        // The fetched title replaces the provider's name whatever the status is, unless it is
        // missing or blank.
        const QString fetched = trimmedWhitespaceAndNewlines(extraction->title.value_or(QString()));
        if (!fetched.isEmpty())
            title = fetched;
        // Any status other than these two leaves kind and text empty, so the view gets no status
        // to show.
        if (extraction->status == u"ok"_s) {
            statusKind = u"ok"_s;
            statusText = u"Fetched · "_s + extraction->kindLabel();
        } else if (extraction->status == u"failed"_s) {
            statusKind = u"failed"_s;
            statusText = u"Couldn't fetch the content — this summary is from the link + your note ("_s
                         + extraction->failureReason() + u")"_s;
        }
    }
    const QString full = url->toString(QUrl::FullyEncoded);
    return {{u"url"_s, full},        {u"title"_s, title},         {u"address"_s, shortDisplayURL(*url)},
            {u"symbol"_s, providerSymbol(provider)}, {u"statusKind"_s, statusKind}, {u"statusText"_s, statusText}};
}

QVariantMap NoteSectionRows::documents(QObject *page) const
{
    const ChatDetailViewModel *model = modelOf(page);
    return model ? documentsOf(model->entry()) : QVariantMap();
}

QVariantMap NoteSectionRows::images(QObject *page) const
{
    const ChatDetailViewModel *model = modelOf(page);
    return model ? imagesOf(model->entry()) : QVariantMap();
}

QVariantMap NoteSectionRows::meetingLinks(QObject *page) const
{
    const ChatDetailViewModel *model = modelOf(page);
    return model ? meetingLinksOf(model->entry()) : QVariantMap();
}

QVariantMap NoteSectionRows::sourceLink(QObject *page) const
{
    const ChatDetailViewModel *model = modelOf(page);
    return model ? sourceLinkOf(model->entry()) : QVariantMap();
}

QString NoteSectionRows::captureNote(QObject *page) const
{
    const ChatDetailViewModel *model = modelOf(page);
    return model ? captureNoteText(model->entry()) : QString();
}

QStringList NoteSectionRows::transcripts(QObject *page) const
{
    const ChatDetailViewModel *model = modelOf(page);
    return model ? voiceTranscripts(model->entry()) : QStringList();
}

bool NoteSectionRows::openLink(const QString &text) const
{
    return openWebLinkText(text, SafeLinkOpener::shared());
}

void NoteSectionRows::copyLink(const QString &text) const
{
    // The stored text exactly, scheme and final "/" included.
    QGuiApplication::clipboard()->setText(text);
}

void NoteSectionRows::openStoredFile(const QString &path) const
{
    // Returns at once; the file opens later, when signing has finished.
    fireAndForget(openSigned(path), u"open document"_s);
}

} // namespace quorvel
