#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUuid>
#include <QtGui/QImage>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

class AnalyticsService;
class IPhonePresenceService;
class Preferences;
class SafeLinkOpener;
class SupabaseService;

// The sidebar's phone-app card: shown only on a definite "no iPhone" for a signed-in user who has not
// hidden it, neither for good (a per-user preference) nor for this run (kept per user id, so another
// account that signs in is not hidden by it).
// "iphone_promo_shown" goes out once per run. The store code is drawn by `media/MediaPictureItem` unsmoothed with 4
// px round corners; the card fades in rising from the sidebar foot's bottom edge and leaves the same way.
class IPhonePromoPillState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    // The store link's QR code; a null image when there is no code.
    Q_PROPERTY(QImage qrImage READ qrImage CONSTANT)
    Q_PROPERTY(bool hasQRImage READ hasQRImage CONSTANT)

public:
    struct Services
    {
        IPhonePresenceService *presence = nullptr;
        SupabaseService *backend = nullptr;
        Preferences *preferences = nullptr;
        AnalyticsService *analytics = nullptr;
        SafeLinkOpener *links = nullptr;
        // Set once "iphone_promo_shown" went out; the process's own flag unless a test gives one.
        bool *shownReported = nullptr;
    };

    // The shared instances.
    explicit IPhonePromoPillState(QObject *parent = nullptr);
    IPhonePromoPillState(const Services &services, QObject *parent = nullptr);

    static QString dismissedKey(const QUuid &userId);

    bool shown() const { return m_shown; }
    QImage qrImage() const;
    bool hasQRImage() const;

    Q_INVOKABLE void openStore();
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void shownChanged();

private:
    void recompute();
    std::optional<QUuid> userId() const;

    Services m_services;
    QSet<QUuid> m_dismissedThisRun;
    bool m_shown = false;
};

} // namespace quorvel
