#pragma once

#include "meetings/CalendarConnection.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class CallDetectionService;

// The floating panel that hosts the detected-call card.
class DetectedCallPanel
{
public:
    virtual ~DetectedCallPanel() = default;
    // Builds the panel when none is up, else places it again and brings it to the front.
    virtual void show() = 0;
    virtual void close() = 0;
};

// The state behind the detected-call card, and what the user's choices on it do. Owned by the call
// detection service, which it reaches for the policy, the settings and the capture.
class DetectedCallCoordinator final : public QObject
{
    Q_OBJECT

public:
    enum class Flavor { prompt, callEnded };
    using PanelFactory = std::function<std::unique_ptr<DetectedCallPanel>(DetectedCallCoordinator &)>;

    explicit DetectedCallCoordinator(CallDetectionService &service, QObject *parent = nullptr);
    ~DetectedCallCoordinator() override;

    const std::optional<Flavor> &flavor() const { return m_flavor; }
    // Kept after the card hides: the call-ended card names the program being recorded.
    const std::optional<QString> &appKey() const { return m_appKey; }
    const std::optional<CalendarMeetingPreview> &correlatedMeeting() const { return m_correlatedMeeting; }

    // The app's panel; a card asked for before it exists shows once it is set.
    void setPanelFactory(PanelFactory factory);
    DetectedCallPanel *panel() const { return m_panel.get(); }

    void showPrompt(const QString &appKey, std::optional<CalendarMeetingPreview> meeting);
    // Keeps the key and the meeting.
    void showCallEnded();

    // Beeps and stays while a capture is busy; otherwise records through the consent gate and hides.
    Q_INVOKABLE void record();
    // On the prompt the call counts as answered and the program cools down; on the call-ended card it
    // only hides.
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void disableApp();
    Q_INVOKABLE void stopAndSave();
    Q_INVOKABLE void hide();

Q_SIGNALS:
    void changed();

private:
    void showPanel();

    CallDetectionService &m_service;
    std::optional<Flavor> m_flavor;
    std::optional<QString> m_appKey;
    std::optional<CalendarMeetingPreview> m_correlatedMeeting;
    PanelFactory m_panelFactory;
    std::unique_ptr<DetectedCallPanel> m_panel;
};

} // namespace quorvel
