/*
 * Keeps what the detail sheet shows for one media item and derives its texts from that item on
 * each read. The images are copied out of the item when it is set, and m_page is a zero-based
 * index into that copy. present() starts over, while update() swaps the item and keeps the page
 * where it can. All properties share one change signal, so it is sent after the fields are
 * consistent.
 */
#include "MacMediaDetailViewState.h"

#include "MacMediaImageState.h"

#include <algorithm>

namespace quorvel {

MacMediaDetailViewState::MacMediaDetailViewState(QObject *parent)
    : QObject(parent)
{
}

void MacMediaDetailViewState::present(const MediaLibraryItem &item, bool previewFailed)
{
    m_item = item;
    m_images = item.imageResources();
    m_previewFailed = previewFailed;
    m_page = 0;
    m_retryID = 0;
    m_imageFailed = false;
    Q_EMIT changed();
}

void MacMediaDetailViewState::update(const MediaLibraryItem &item, bool previewFailed)
{
    QList<MediaImageResource> images = item.imageResources();
    // With page 4 and 3 images left, the page becomes 2; with none left, the inner max gives 0
    // rather than -1. The retry counter and the image failure are kept.
    if (images != m_images)
        m_page = std::min(m_page, std::max(0, int(images.size()) - 1));
    m_item = item;
    m_images = std::move(images);
    m_previewFailed = previewFailed;
    Q_EMIT changed();
}

void MacMediaDetailViewState::setImageFailed(bool failed)
{
    if (m_imageFailed == failed)
        return;
    m_imageFailed = failed;
    Q_EMIT changed();
}

QString MacMediaDetailViewState::counterText() const
{
    const int count = imageCount();
    // Counts from one: page 0 of 3 reads "1 of 3". Without images the min gives "0 of 0".
    return tr("%1 of %2").arg(std::min(m_page + 1, count)).arg(count);
}

std::optional<MediaImageResource> MacMediaDetailViewState::currentResource() const
{
    if (m_images.isEmpty())
        return std::nullopt;
    return m_page >= 0 && m_page < m_images.size() ? m_images.at(m_page) : m_images.constFirst();
}

QString MacMediaDetailViewState::currentResourceText() const
{
    return MacMediaImageState::resourceText(currentResource());
}

QString MacMediaDetailViewState::kind() const
{
    return toString(m_item.kind());
}

QString MacMediaDetailViewState::fetchedAt() const
{
    return m_item.preview ? m_item.preview->fetchedAt.value_or(QString()) : QString();
}

QString MacMediaDetailViewState::link() const
{
    const std::optional<QUrl> url = m_item.linkURL();
    return url ? url->toString(QUrl::FullyEncoded) : QString();
}

QString MacMediaDetailViewState::platformName() const
{
    return displayName(m_item.platform());
}

QString MacMediaDetailViewState::openLinkTitle() const
{
    if (!m_item.linkURL())
        return {};
    return m_item.platform() == MediaPlatform::web ? tr("Open original") : tr("Open in %1").arg(platformName());
}

QString MacMediaDetailViewState::author() const
{
    return m_item.preview ? m_item.preview->author.value_or(QString()) : QString();
}

QString MacMediaDetailViewState::summary() const
{
    return m_item.entry.displaySummary().value_or(QString());
}

bool MacMediaDetailViewState::showsFailureRow() const
{
    // The last case is an item that has a link but no picture to show.
    return m_previewFailed || m_imageFailed || (m_item.linkURL() && !currentResource());
}

void MacMediaDetailViewState::step(int offset)
{
    const int count = imageCount();
    if (count == 0)
        return;
    // The failure belonged to the picture being left.
    m_imageFailed = false;
    // In C++ the remainder of a negative number is negative, so count is added before the second
    // one: with 3 images, stepping -1 from page 0 gives -1, then 2.
    m_page = ((m_page + offset) % count + count) % count;
    Q_EMIT changed();
}

void MacMediaDetailViewState::retryPreview()
{
    m_imageFailed = false;
    // MacMediaImageState has its retry ID in its load key, so a new number there counts as a new
    // load even for the same picture.
    ++m_retryID;
    Q_EMIT changed();
    Q_EMIT retry();
}

} // namespace quorvel
