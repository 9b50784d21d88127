#pragma once

#include "media/MediaLibraryItem.h"

#include <QtCore/QObject>
#include <QtQml/qqml.h>

namespace quorvel {

// The detail sheet of one saved item: which of its images is shown (wrapping round at both ends,
// clamped when the list shrinks), the picture's retry counter and failure, and what the sheet says.
class MacMediaDetailViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The library page owns the sheet's state.")
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(int retryID READ retryID NOTIFY changed)
    Q_PROPERTY(bool imageFailed READ imageFailed WRITE setImageFailed NOTIFY changed)
    Q_PROPERTY(bool previewFailed READ previewFailed NOTIFY changed)
    Q_PROPERTY(int imageCount READ imageCount NOTIFY changed)
    Q_PROPERTY(QString counterText READ counterText NOTIFY changed)
    Q_PROPERTY(QString currentResource READ currentResourceText NOTIFY changed)
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString fetchedAt READ fetchedAt NOTIFY changed)
    Q_PROPERTY(QString link READ link NOTIFY changed)
    Q_PROPERTY(QString platformName READ platformName NOTIFY changed)
    Q_PROPERTY(QString openLinkTitle READ openLinkTitle NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString author READ author NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool showsFailureRow READ showsFailureRow NOTIFY changed)

public:
    explicit MacMediaDetailViewState(QObject *parent = nullptr);

    // A new presentation: page 0, no failure.
    void present(const MediaLibraryItem &item, bool previewFailed);
    // The same sheet with the list's newer copy of its item.
    void update(const MediaLibraryItem &item, bool previewFailed);
    const MediaLibraryItem &item() const { return m_item; }

    int page() const { return m_page; }
    int retryID() const { return m_retryID; }
    bool imageFailed() const { return m_imageFailed; }
    void setImageFailed(bool failed);
    bool previewFailed() const { return m_previewFailed; }
    int imageCount() const { return int(m_images.size()); }
    QString counterText() const;
    std::optional<MediaImageResource> currentResource() const;
    QString currentResourceText() const;
    QString kind() const;
    QString fetchedAt() const;
    QString link() const;
    QString platformName() const;
    QString openLinkTitle() const;
    QString title() const { return m_item.title(); }
    QString author() const;
    QString summary() const;
    bool showsFailureRow() const;

    Q_INVOKABLE void step(int offset);
    Q_INVOKABLE void retryPreview();
    Q_INVOKABLE void openEntry() { Q_EMIT openEntryRequested(); }

Q_SIGNALS:
    void changed();
    // Asks the owner to fetch the item's preview again.
    void retry();
    void openEntryRequested();

private:
    MediaLibraryItem m_item;
    QList<MediaImageResource> m_images;
    bool m_previewFailed = false;
    int m_page = 0;
    int m_retryID = 0;
    bool m_imageFailed = false;
};

} // namespace quorvel
