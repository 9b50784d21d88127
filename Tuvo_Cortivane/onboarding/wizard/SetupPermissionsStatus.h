#pragma once

#include "MicrophoneProbe.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace quorvel {

class AccessibilityTrust;

// What dictation needs of this computer, in this order. On Linux neither is a per-program permission:
// typing for the user needs the display's XTEST extension, and the microphone is a capture source that
// opens through the sound server.
enum class SetupRequirement { accessibility, microphone };

namespace SetupRequirements {
QString rawValue(SetupRequirement requirement);
QList<SetupRequirement> all();
} // namespace SetupRequirements

// The requirements dictation still lacks; read again only when someone calls `refresh`.
class SetupPermissionsStatus final : public QObject
{
    Q_OBJECT
    // The raw values, in order.
    Q_PROPERTY(QStringList missingNames READ missingNames NOTIFY missingChanged)

public:
    static inline const QString forceSwitch = QStringLiteral("--force-setup-banner");

    struct Collaborators
    {
        const AccessibilityTrust &trust;
        std::function<QCoro::Task<MicrophoneProbeResult>()> probeMicrophone;
        // "--force-setup-banner": both count as missing.
        bool forceMissing = false;
        // The main window's guide to typing for the user.
        std::function<void()> openTypingGuide;
        // The desktop's sound settings; false when none could be started.
        std::function<bool()> openSoundSettings;
        // Without sound settings: the app's own Recording page, which says what was found.
        std::function<void()> openRecordingSettings;
    };

    explicit SetupPermissionsStatus(Collaborators collaborators, QObject *parent = nullptr);
    ~SetupPermissionsStatus() override;

    // Over the X display, the sound server and this run's launch arguments; refreshed once when made.
    static SetupPermissionsStatus &shared();
    static bool forceMissing(const QStringList &arguments);

    const QList<SetupRequirement> &missing() const { return m_missing; }
    QStringList missingNames() const;
    // What the last microphone check found; none before the first answer.
    std::optional<MicrophoneProbeResult> microphoneResult() const { return m_microphoneResult; }

    // Looks again; the new list is published, even when unchanged, once the microphone has answered. A later
    // refresh supersedes one still waiting.
    void refresh();
    // Leads the user to what one requirement needs; the caller refreshes when the user comes back.
    void resolve(SetupRequirement requirement);

Q_SIGNALS:
    void missingChanged();

private:
    QCoro::Task<> readMicrophone(quint64 generation);
    void publish(QList<SetupRequirement> missing);

    Collaborators m_collaborators;
    QList<SetupRequirement> m_missing;
    std::optional<MicrophoneProbeResult> m_microphoneResult;
    quint64 m_generation = 0;
};

} // namespace quorvel
