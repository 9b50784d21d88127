#pragma once

#include "onboarding/FourWaysCardState.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace quorvel {

class GlobalShortcutRegistry;
class ModeUsageTracker;
class Preferences;
class SetupPermissionsStatus;
class TuvoCallCoordinator;
class VoiceCaptureCoordinator;

// The "Four ways to talk to Tuvo" card: whether it shows, its four columns with their key caps and buttons
// over the usage record, the missing setup and what records now, and its practice field. Refusals are the
// called feature's to report.
class FourWaysCardViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shows READ shows NOTIFY showsChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    // Maps of mode, symbol, title, description, buttonTitle, enabled, done, prefix ("Hold" or empty) and
    // caps, in the modes' order.
    Q_PROPERTY(QVariantList rows READ rowsForView NOTIFY rowsChanged)
    Q_PROPERTY(bool isTryFieldOpen READ isTryFieldOpen NOTIFY tryFieldChanged)
    Q_PROPERTY(QString tryText READ tryText WRITE setTryText NOTIFY tryTextChanged)
    Q_PROPERTY(QString tryPlaceholder READ tryPlaceholder NOTIFY rowsChanged)
    // No key reaches the app here: the card names commands to run, not shortcuts.
    Q_PROPERTY(bool runsCommands READ runsCommands NOTIFY rowsChanged)

public:
    struct Collaborators
    {
        ModeUsageTracker &usage;
        SetupPermissionsStatus &permissions;
        Preferences &preferences;
        GlobalShortcutRegistry &shortcuts;
        std::function<void()> toggleQuickNote;
        std::function<void()> startCall;
        std::function<void()> endCall;
        std::function<void()> toggleMeeting;
        // Opens the settings window on the page just stored.
        std::function<void()> showStoredCategory;
        // Followed for what records and whether a call runs; none: only `setLive` changes them.
        VoiceCaptureCoordinator *capture = nullptr;
        TuvoCallCoordinator *call = nullptr;
        // Shown always, in place of the live state.
        std::optional<FourWaysCardState> demoState;
        // Dictated words reach other programs here (TextInsertionService::typesIntoOtherPrograms); none: they do.
        std::function<bool()> typesIntoOtherPrograms = {};
    };

    struct ModeContent
    {
        QString symbol;
        QString title;
        QString description;
    };
    // A column's fixed texts: for keys or for the commands to run where no key reaches the app (`commands`), and
    // promising any app for dictation only where its words reach other programs.
    static ModeContent content(FourWaysMode mode, bool commands = false, bool typesIntoOtherPrograms = true);

    // Over the shared tracker, setup status, preferences, registry and coordinators.
    explicit FourWaysCardViewState(QObject *parent = nullptr);
    explicit FourWaysCardViewState(Collaborators collaborators, QObject *parent = nullptr);
    ~FourWaysCardViewState() override;

    bool shows() const;
    QString title() const;
    // The demonstration state when one is given, else the live one.
    FourWaysCardState cardState() const;
    QVariantList rowsForView() const;
    // What a column's shortcut line shows: an optional word before the caps, and the caps.
    QString shortcutPrefix(FourWaysMode mode) const;
    QStringList shortcutCaps(FourWaysMode mode) const;
    bool isTryFieldOpen() const { return m_tryFieldOpen; }
    QString tryText() const { return m_tryText; }
    void setTryText(const QString &text);
    QString tryPlaceholder() const;
    bool runsCommands() const;

    // What records and whether a call runs; each changes only when it differs.
    void setLive(bool isCapturing, bool isMeetingCapture, bool isOnCall);

    // On screen, and each time the application becomes active: the setup is looked at again.
    Q_INVOKABLE void appear();
    // A column's button, by its mode's raw value.
    Q_INVOKABLE void perform(const QString &mode);
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void hide();
    Q_INVOKABLE void closeTryField();

Q_SIGNALS:
    void showsChanged();
    void rowsChanged();
    void tryFieldChanged();
    void tryTextChanged();
    // The practice field was opened: the view puts the caret in it once it is there.
    void focusTryField();

private:
    void perform(const FourWaysRow &row);
    void followCoordinators();

    Collaborators m_collaborators;
    bool m_isCapturing = false;
    bool m_isMeetingCapture = false;
    bool m_isOnCall = false;
    bool m_tryFieldOpen = false;
    QString m_tryText;
};

} // namespace quorvel
