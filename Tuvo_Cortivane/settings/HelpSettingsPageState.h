#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace quorvel {

class FeedbackFormState;
class GlobalShortcutRegistry;
class Preferences;
class SafeLinkOpener;
class SupabaseService;

// The Help & Feedback page: the user's capture shortcuts, the sign-in notice, the feedback form, the
// support mail and the site's roadmap, privacy and terms pages, the version and the diagnostics text.
class HelpSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString dictationKey READ dictationKey NOTIFY shortcutsChanged)
    Q_PROPERTY(bool dictationIsHeld READ dictationIsHeld NOTIFY shortcutsChanged)
    Q_PROPERTY(QString noteShortcut READ noteShortcut NOTIFY shortcutsChanged)
    Q_PROPERTY(QString meetingShortcut READ meetingShortcut NOTIFY shortcutsChanged)
    Q_PROPERTY(bool showsSignInNotice READ showsSignInNotice NOTIFY accountChanged)
    Q_PROPERTY(FeedbackFormState *feedback READ feedback CONSTANT)
    Q_PROPERTY(QString supportAddress READ supportAddress CONSTANT)
    Q_PROPERTY(QString versionString READ versionString CONSTANT)

public:
    struct Services
    {
        SupabaseService &gateway;
        Preferences &preferences;
        GlobalShortcutRegistry &shortcuts;
        SafeLinkOpener &links;
        // Puts plain text on the clipboard.
        std::function<void(QString)> copyText;
        FeedbackFormState *feedback = nullptr; // taken over; made over the shared client when null
    };

    static constexpr auto roadmapPath = u"/roadmap";
    static constexpr auto privacyPath = u"/privacy";
    static constexpr auto termsPath = u"/terms";

    // Over the app's shared services and the system clipboard.
    explicit HelpSettingsPageState(QObject *parent = nullptr);
    HelpSettingsPageState(Services services, QObject *parent = nullptr);
    ~HelpSettingsPageState() override;

    QString dictationKey() const;
    bool dictationIsHeld() const;
    QString noteShortcut() const;
    QString meetingShortcut() const;
    bool showsSignInNotice() const;
    FeedbackFormState *feedback() const { return m_feedback; }
    static QString supportAddress();
    QString versionString() const;
    // "<version> (<build>)", "?" for what is not known.
    static QString versionStringOf(const QString &version, const QString &build);
    // Three lines: the app and its version, this system's name and version, the profile's e-mail.
    QString diagnostics() const;
    // The site's address for one of its paths.
    static QUrl siteUrl(QStringView path);

    // The shortcuts are read again (the page came on screen or a shortcut changed).
    Q_INVOKABLE void refreshShortcuts();
    Q_INVOKABLE void copyDiagnostics();
    Q_INVOKABLE void emailSupport();
    Q_INVOKABLE void openRoadmap();
    Q_INVOKABLE void openPrivacyPolicy();
    Q_INVOKABLE void openTerms();

Q_SIGNALS:
    void shortcutsChanged();
    void accountChanged();

private:
    void openSitePage(QStringView path);

    Services m_services;
    FeedbackFormState *m_feedback = nullptr;
};

} // namespace quorvel
