#pragma once

#include "people/UserProfile.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;
class GlobalShortcutRegistry;
class ProfileGateway;
class SupabaseService;

// The Dictation page beyond its shared rows: whether this computer lets us type into other windows
// (polled every second while the page shows), the polish shortcut's text, the size of the personal
// dictionary and the way to it. It stores nothing of its own.
// The page holds recorders for `startDictation` (with `SingleKeyMenu`) and `polishSelection` and the shared
// `DictationSettingsRows` with their Accessibility rows; on a Wayland session the "Other apps" row stands instead
// (`TextInsertionService::portalTypingText`, the portal asked through `TextInsertionService::checkPortalTyping` as
// the page shows). Trust means XTEST is present, polled while the window is on screen (closing the settings window
// only hides it); "Enable" opens the auto-insert sheet. The summary follows the published profile, reloaded on
// appearance; "Open Dictionary…" goes through `MainWindowActivator::openDictionary`.
class DictationSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool axTrusted READ axTrusted NOTIFY axTrustedChanged)
    // On a Wayland session, how words reach other programs there (and why they are only copied); empty on X11,
    // where the permission row says it.
    Q_PROPERTY(QString otherProgramsText READ otherProgramsText NOTIFY axTrustedChanged)
    Q_PROPERTY(QString dictionarySummary READ dictionarySummary NOTIFY dictionarySummaryChanged)
    Q_PROPERTY(QString polishShortcutText READ polishShortcutText NOTIFY polishShortcutTextChanged)
    Q_PROPERTY(QString polishCaption READ polishCaption NOTIFY polishShortcutTextChanged)

public:
    struct Collaborators
    {
        SupabaseService &service;
        GlobalShortcutRegistry &shortcuts;
        Clock &clock;
        std::function<bool()> isTrusted;
        // The main window's auto-insert sheet: this desktop has no permission pane.
        std::function<void()> openAccessibilitySettings;
        // Brings the main window forward on its dictionary.
        std::function<void()> openDictionary;
        // The Wayland session's sentence (empty: none), read with the trust; and the ask behind it, made as
        // the page shows.
        std::function<QString()> otherProgramsText = {};
        std::function<void()> checkOtherPrograms = {};
    };

    static constexpr std::chrono::milliseconds trustPollInterval{1000};

    // Over the shared services.
    explicit DictationSettingsPageState(QObject *parent = nullptr);
    explicit DictationSettingsPageState(Collaborators collaborators, QObject *parent = nullptr);
    ~DictationSettingsPageState() override;

    // "3 words · 1 replacement"; no profile or no lists count 0.
    static QString dictationSummary(const std::optional<UserProfile> &profile);

    bool axTrusted() const { return m_axTrusted; }
    QString otherProgramsText() const { return m_otherProgramsText; }
    QString dictionarySummary() const;
    QString polishShortcutText() const;
    // What polishing does with the edited text: on a Wayland session the desktop decides whether it is typed.
    // `commandsOnly`: no key reaches the app, and the user runs the command.
    static QString polishCaption(bool commandsOnly, bool readsSelection);
    QString polishCaption() const;

    // On screen: reads the trust now and every second, and reloads the profile; off screen: stops polling.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void enableAccessibility();
    Q_INVOKABLE void openDictionary();

Q_SIGNALS:
    void axTrustedChanged();
    void dictionarySummaryChanged();
    void polishShortcutTextChanged();

private:
    void readTrust();

    Collaborators m_collaborators;
    std::shared_ptr<ProfileGateway> m_profiles;
    std::unique_ptr<ClockTimer> m_trustPoll;
    bool m_axTrusted = false;
    QString m_otherProgramsText;
};

} // namespace quorvel
