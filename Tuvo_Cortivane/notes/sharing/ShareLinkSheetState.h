#pragma once

#include "sharing/PublicShareService.h"
#include "support/Clock.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// One presentation of the public link sheet of a note: loading, sharing off, creating, link active and
// stopping. The link is read once when the sheet shows; a create or stop takes its state from its own
// result. "Copied" holds for 1.5 s. The browser gets the link only as http/https.
class ShareLinkSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString entryId READ entryIdText WRITE setEntryIdText NOTIFY changed)
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(QString linkText READ linkText NOTIFY changed)
    Q_PROPERTY(QString expiryText READ expiryLine NOTIFY changed)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool didCopy READ didCopy NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)

public:
    using ShareLinkInfo = PublicShareService::ShareLinkInfo;
    static constexpr Clock::Duration copiedFor{1500};

    enum class Phase { loading, sharingOff, creating, linkActive, stopping };

    struct Services
    {
        std::function<QCoro::Task<std::optional<ShareLinkInfo>>(QUuid)> currentShare;
        std::function<QCoro::Task<ShareLinkInfo>(QUuid)> createShare;
        std::function<QCoro::Task<>(QUuid)> revokeShare;
        std::function<void(const QString &)> copyText;
        std::function<bool(const QUrl &)> openLink;
        Clock *clock = nullptr;
        // ICU locale id of the expiry date; empty: the application's.
        QString locale;
    };

    explicit ShareLinkSheetState(QObject *parent = nullptr);
    // Anything left empty in `services` is the app's: the shared public share service, the clipboard,
    // the safe link opener and the system clock.
    ShareLinkSheetState(Services services, QObject *parent = nullptr);
    ~ShareLinkSheetState() override;

    QString entryIdText() const;
    void setEntryIdText(const QString &id);
    void setEntryId(QUuid id);

    Phase phase() const;
    QString phaseName() const;
    const std::optional<ShareLinkInfo> &link() const { return m_link; }
    QString linkText() const;
    std::optional<QString> expiryText() const;
    QString expiryLine() const { return expiryText().value_or(QString()); }
    bool isWorking() const { return m_isWorking; }
    bool isLoading() const { return m_isLoading; }
    bool didCopy() const { return m_didCopy; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }

    // "Stops working on " and the medium date of `locale` (an ICU id).
    static QString expiryText(const QDateTime &expiresAt, const QString &locale);

    QCoro::Task<> load();
    QCoro::Task<> createLink();
    QCoro::Task<> stopSharing();
    // A new presentation: everything back to its start, then the read. Late answers of an earlier
    // presentation are dropped.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void end() { ++m_presentation; }
    Q_INVOKABLE void create();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void copy();
    // Answers whether the desktop took the link.
    Q_INVOKABLE bool openInBrowser();

Q_SIGNALS:
    void changed();

private:
    Services m_services;
    QUuid m_entryId;
    std::optional<ShareLinkInfo> m_link;
    bool m_isWorking = false;
    bool m_isLoading = true;
    bool m_didCopy = false;
    std::optional<QString> m_error;
    std::unique_ptr<ClockTimer> m_copyReset;
    int m_presentation = 0;
};

} // namespace quorvel
