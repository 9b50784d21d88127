#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace quorvel {

class Preferences;

// Texts of the one-time consent prompt before meeting recording.
struct RecordingConsentCopy
{
    static inline const QString title = QStringLiteral("Everyone in the room gets recorded");
    static inline const QString body = QStringLiteral(
        "Tuvo captures the whole conversation — every voice on the call, not just yours. That recording and its "
        "transcript are personal data about each person in it.\n\n"
        "Before you record, tell the other participants and get their agreement. Some places require it by law: "
        "twelve US states need every person to consent, and in the EU and UK a recording of someone identifiable "
        "comes with obligations attached. Where people are in different countries, assume the strictest rule "
        "applies.");
    static inline const QString acknowledgeButton = QStringLiteral("I understand");
    static inline const QString cancelButton = QStringLiteral("Not now");
    static inline const QString inlineReminder =
        QStringLiteral("Everyone on the call will be recorded — make sure they know.");
};

// Every meeting-recording start passes its action through gate(): after the user's one-time
// acknowledgement it runs at once; before it, the prompt is shown and the latest action waits for
// the answer. Used from the UI thread only.
// While the gate has no presenter the app shows `capture/meeting/RecordingConsentSheet.qml` (state in
// `RecordingConsentSheetModel`), which `Main.qml` hosts for the shared gate: Escape answers "Not now", Return "I
// understand".
class RecordingConsentGate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPresenting READ isPresenting WRITE setPresenting NOTIFY isPresentingChanged)

public:
    using Action = std::function<void()>;
    // Receives the acknowledge callback, then the cancel callback; calls exactly one once answered.
    using Presenter = std::function<void(Action acknowledge, Action cancel)>;

    static inline const QString acknowledgedKey = QStringLiteral("hasAcknowledgedRecordingConsent");

    explicit RecordingConsentGate(Preferences &defaults, QObject *parent = nullptr);

    // The application's gate, on the user's standard preferences; made on first use.
    static RecordingConsentGate &shared();

    bool hasAcknowledged() const;
    bool isPresenting() const { return m_isPresenting; }
    void setPresenting(bool presenting);
    bool hasPresenter() const { return m_hasPresenter; }
    bool hasPendingAction() const { return m_pendingAction.has_value(); }

    void gate(Action action);
    void installPresenter(Presenter presenter);
    Q_INVOKABLE void acknowledge();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void isPresentingChanged();

private:
    Preferences &m_defaults;
    bool m_isPresenting = false;
    Presenter m_presenter = [](Action, Action) {};
    bool m_hasPresenter = false;
    std::optional<Action> m_pendingAction;
};

} // namespace quorvel
