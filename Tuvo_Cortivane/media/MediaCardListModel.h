#pragma once

#include "media/MediaLibraryItem.h"

#include <QtCore/QAbstractListModel>
#include <QtQml/qqml.h>

namespace quorvel {

// The library's cards: one row per item, in the list's order; rows are kept by note id across pages
// and preview updates, so cards and their pictures are not rebuilt.
class MediaCardListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The library page owns its cards.")

public:
    enum Role {
        EntryIdRole = Qt::UserRole + 1, // upper-case note id
        TitleRole,
        KindRole,           // "video", "image", "carousel", "link"
        BadgeSymbolRole,    // "" (no badge), "play.fill" or "square.on.square"
        BadgeCountRole,     // "" or the image count
        SourceLineRole,     // "Photos", a host name, "Web" or a platform name
        PlatformNameRole,   // "Photos" without a link, else the platform's display name
        AccessibleLabelRole,
        LinkRole,           // "" without a link
        ThumbnailRole,      // the picture loader's resource text, "" for none
        FetchedAtRole,
    };
    Q_ENUM(Role)

    explicit MediaCardListModel(QObject *parent = nullptr);

    void setItems(const QList<MediaLibraryItem> &items);
    const QList<MediaLibraryItem> &items() const { return m_items; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString badgeSymbol(const MediaLibraryItem &item);
    static QString sourceLine(const MediaLibraryItem &item);
    static QString accessibleLabel(const MediaLibraryItem &item);

private:
    QList<MediaLibraryItem> m_items;
};

} // namespace quorvel
