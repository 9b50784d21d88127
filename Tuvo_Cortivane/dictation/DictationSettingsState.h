#pragma once

#include "dictation/DictationTriggerKey.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class DictationTriggerService;
class GlobalShortcutRegistry;
class Preferences;

// The dictation settings: the dictation key (applied at once through the trigger service), how text
// reaches the front program, and smart formatting. Each choice is stored as soon as it is made.
class DictationSettingsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList triggerKeyLabels READ triggerKeyLabels CONSTANT)
    Q_PROPERTY(int triggerKeyIndex READ triggerKeyIndex WRITE setTriggerKeyIndex NOTIFY triggerKeyChanged)
    Q_PROPERTY(bool keyUnavailable READ keyUnavailable NOTIFY triggerKeyChanged)
    Q_PROPERTY(QString keyUnavailableText READ keyUnavailableText NOTIFY triggerKeyChanged)
    // Where no key reaches the app: what to do instead, as this desktop allows (its keyboard settings, if any).
    Q_PROPERTY(QString commandsCaption READ commandsCaption CONSTANT)
    Q_PROPERTY(bool keyCanWork READ keyCanWork NOTIFY triggerKeyChanged)
    Q_PROPERTY(bool keyChosen READ keyChosen NOTIFY triggerKeyChanged)
    Q_PROPERTY(QStringList insertionModeLabels READ insertionModeLabels CONSTANT)
    Q_PROPERTY(int insertionModeIndex READ insertionModeIndex WRITE setInsertionModeIndex NOTIFY insertionModeChanged)
    Q_PROPERTY(bool smartFormatting READ smartFormatting WRITE setSmartFormatting NOTIFY smartFormattingChanged)

public:
    // Over the app's standard preferences and shared trigger service.
    explicit DictationSettingsState(QObject *parent = nullptr);
    DictationSettingsState(Preferences &preferences, DictationTriggerService &service, QObject *parent = nullptr);
    // `shortcuts` tells whether this desktop binds any key for the app, or only the commands bound in its
    // own keyboard settings.
    DictationSettingsState(Preferences &preferences, DictationTriggerService &service, GlobalShortcutRegistry &shortcuts,
                           QObject *parent = nullptr);

    QStringList triggerKeyLabels() const;
    int triggerKeyIndex() const;
    void setTriggerKeyIndex(int index);
    DictationTriggerKey triggerKey() const { return m_triggerKey; }
    // A key other than "Off".
    bool keyChosen() const { return m_triggerKey != DictationTriggerKey::none; }
    // A key is chosen but this session cannot watch it (Wayland, no XInput 2.1).
    bool keyUnavailable() const;
    // Why, and what to use instead: on a Wayland session a key combination or a bound command.
    QString keyUnavailableText() const;
    static QString commandsCaption();
    // False on a Wayland session whose desktop binds nothing for the app (no key alone either): only the
    // bound command starts a dictation there.
    bool keyCanWork() const;

    QStringList insertionModeLabels() const;
    int insertionModeIndex() const;
    void setInsertionModeIndex(int index);

    bool smartFormatting() const;
    void setSmartFormatting(bool on);

Q_SIGNALS:
    void triggerKeyChanged();
    void insertionModeChanged();
    void smartFormattingChanged();

private:
    Preferences &m_preferences;
    DictationTriggerService &m_service;
    GlobalShortcutRegistry &m_shortcuts;
    DictationTriggerKey m_triggerKey;
};

} // namespace quorvel
