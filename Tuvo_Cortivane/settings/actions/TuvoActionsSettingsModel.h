#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class Clock;
class MacTuvoActionsBackend;

// The per-user switch that lets the assistant act on voice notes, which lives on the backend. It loads with
// retries, saves optimistically and rolls a refused save back; the page shows its own sentences, never the
// backend's. At most one save is in flight, and none starts before a load succeeded.
// Over `MacTuvoActionsBackend` ("settings_get", "settings_set"); `load(attempts)` tries 0.5 s apart on `Clock`.
class TuvoActionsSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool hasLoaded READ hasLoaded NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    static constexpr auto loadFailedText = u"Couldn't load this setting. Check your connection and open Settings again.";
    static constexpr auto saveFailedText = u"Couldn't save the change. Check your connection and try again.";
    static constexpr std::chrono::milliseconds retryDelay{500};
    // How many loads the page tries.
    static constexpr int pageAttempts = 10;

    // Over the shared actions service and the system clock.
    explicit TuvoActionsSettingsModel(QObject *parent = nullptr);
    TuvoActionsSettingsModel(MacTuvoActionsBackend &backend, Clock &clock, QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    bool hasLoaded() const { return m_hasLoaded; }
    bool isSaving() const { return m_isSaving; }
    QString errorText() const { return m_errorText.value_or(QString()); }

    // Start the operations below without waiting for them.
    Q_INVOKABLE void startLoad(int attempts);
    Q_INVOKABLE void startSetEnabled(bool wanted);

    // Never throw. `attempts` tries, 0.5 s apart; after the last failure (or none at all) the load sentence. One
    // asked for while another is out does nothing.
    QCoro::Task<> load(int attempts);
    QCoro::Task<> setEnabled(bool wanted);

Q_SIGNALS:
    void changed();

private:
    MacTuvoActionsBackend &m_backend;
    Clock &m_clock;
    bool m_enabled = true;
    // Counts every assignment of m_enabled: a failed save puts the switch back only when nothing set it since.
    quint64 m_enabledChanges = 0;
    bool m_hasLoaded = false;
    // A load is out (its reads and its waits between them).
    bool m_loading = false;
    bool m_isSaving = false;
    std::optional<QString> m_errorText;
};

} // namespace quorvel
