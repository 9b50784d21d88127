/*
 * Presents the library's items to QML as a flat list, one row per item, with display texts derived
 * from the item whenever a role is read. `setItems` compares the new list with the held one by id
 * and reports the smallest change it can, so paging and preview updates leave existing rows in
 * place.
 */
#include "MediaCardListModel.h"

#include "MacMediaImageState.h"

#include "support/UuidText.h"

namespace quorvel {

MediaCardListModel::MediaCardListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void MediaCardListModel::setItems(const QList<MediaLibraryItem> &items)
{
    const auto sameId = [](const MediaLibraryItem &a, const MediaLibraryItem &b) { return a.id() == b.id(); };
    const qsizetype common = std::min(m_items.size(), items.size());
    // Only the shared length is compared. [A,B] to [A,B,C] is a prefix and inserts row 2; [A,B] to
    // [X,A] differs at row 0 and resets. If either list is empty, `common` is 0 and the test
    // holds.
    const bool prefix = std::equal(items.cbegin(), items.cbegin() + common, m_items.cbegin(), sameId);
    if (!prefix) {
        beginResetModel();
        m_items = items;
        endResetModel();
        return;
    }
    if (m_items.size() > items.size()) {
        // Row ranges include their last row: going from 3 items to 2 removes rows 2 to 2.
        beginRemoveRows({}, int(items.size()), int(m_items.size()) - 1);
        m_items.resize(items.size());
        endRemoveRows();
    }
    // Equal ids do not mean equal content; a preview may have arrived, so kept rows are
    // overwritten.
    for (qsizetype row = 0; row < common; ++row)
        m_items[row] = items[row];
    // Without a role list every role counts as changed. With no common rows the last index would
    // be row -1.
    if (common > 0)
        Q_EMIT dataChanged(index(0), index(int(common) - 1));
    if (items.size() > m_items.size()) {
        // The range must be announced before `append` changes the size it is computed from.
        beginInsertRows({}, int(m_items.size()), int(items.size()) - 1);
        m_items.append(items.mid(m_items.size()));
        endInsertRows();
    }
}

int MediaCardListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QString MediaCardListModel::badgeSymbol(const MediaLibraryItem &item)
{
    // Video comes first, so a video with several images still gets the play badge.
    if (item.kind() == MediaKind::video)
        return QStringLiteral("play.fill");
    return item.imageCount() >= 2 ? QStringLiteral("square.on.square") : QString();
}

QString MediaCardListModel::sourceLine(const MediaLibraryItem &item)
{
    const std::optional<QUrl> link = item.linkURL();
    // An item without a link counts as a photo; a plain web link shows its host, or the platform's
    // name if it has none.
    if (!link)
        return displayName(MediaPlatform::photos);
    const MediaPlatform platform = mediaPlatformFromURL(*link);
    if (platform == MediaPlatform::web)
        return link->host().isEmpty() ? displayName(MediaPlatform::web) : link->host();
    return displayName(platform);
}

QString MediaCardListModel::accessibleLabel(const MediaLibraryItem &item)
{
    QString label = item.title() + QStringLiteral(", ") + displayName(item.platform());
    if (item.kind() == MediaKind::video)
        label += QStringLiteral(", video");
    return label;
}

QVariant MediaCardListModel::data(const QModelIndex &index, int role) const
{
    // Rejects rows out of range, so `at()` below cannot go past the end.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MediaLibraryItem &item = m_items.at(index.row());
    switch (Role(role)) {
    case EntryIdRole:
        return upperText(item.id());
    case TitleRole:
        return item.title();
    case KindRole:
        return toString(item.kind());
    case BadgeSymbolRole:
        return badgeSymbol(item);
    case BadgeCountRole:
        // Tied to the badge, not the count alone: a video with 3 images gets no number.
        return badgeSymbol(item) == u"square.on.square" ? QString::number(item.imageCount()) : QString();
    case SourceLineRole:
        return sourceLine(item);
    case PlatformNameRole:
        return displayName(item.platform());
    case AccessibleLabelRole:
        return accessibleLabel(item);
    case LinkRole:
        return item.linkURL() ? item.linkURL()->toString(QUrl::FullyEncoded) : QString();
    case ThumbnailRole:
        return MacMediaImageState::resourceText(item.thumbnailResource());
    case FetchedAtRole:
        return item.preview ? item.preview->fetchedAt.value_or(QString()) : QString();
    }
    // Reached for roles not listed above, such as `Qt::DisplayRole`.
    return {};
}

QHash<int, QByteArray> MediaCardListModel::roleNames() const
{
    // QML delegates bind to these names, so a new role needs an entry here as well as a case in
    // `data`.
    return {{EntryIdRole, "entryId"},
            {TitleRole, "title"},
            {KindRole, "kind"},
            {BadgeSymbolRole, "badgeSymbol"},
            {BadgeCountRole, "badgeCount"},
            {SourceLineRole, "sourceLine"},
            {PlatformNameRole, "platformName"},
            {AccessibleLabelRole, "accessibleLabel"},
            {LinkRole, "link"},
            {ThumbnailRole, "thumbnail"},
            {FetchedAtRole, "fetchedAt"}};
}

} // namespace quorvel
