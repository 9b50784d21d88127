#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace quorvel {

class DictationTrial;
class FeedbackFormState;
class GlobalShortcutRegistry;
class NotificationCenter;
class QuickNoteTrial;
class Preferences;
class SafeLinkOpener;
class SupabaseService;

// The Help & Feedback page: the user's capture shortcuts, the sign-in notice, the feedback form, the
// support mail and the site's roadmap, privacy and terms pages, the version and the diagnostics text.
// The shortcuts show as `CheatSheetView` with "Practice dictation" and "Practice a quick note": a 620×440 sheet
// (`HelpPracticeSheet.qml`) hosting `DictationTrialStep` or `QuickNoteStep` over the page's own try-outs, made once
// when the page first appears; a practised note closes the sheet, then posts "Quorvel.OpenEntry". The site's pages
// (host `NoteLink::webHost`) open through `SafeLinkOpener`; the diagnostics (version,
// `QSysInfo::prettyProductName`, the profile's e-mail) reach the clipboard only on request.
class HelpSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString dictationKey READ dictationKey NOTIFY shortcutsChanged)
    // What the shortcut sheet's dictation row says it reaches (DictationReachText::title).
    Q_PROPERTY(QString dictationTitle READ dictationTitle NOTIFY shortcutsChanged)
    Q_PROPERTY(bool dictationIsHeld READ dictationIsHeld NOTIFY shortcutsChanged)
    Q_PROPERTY(QString noteShortcut READ noteShortcut NOTIFY shortcutsChanged)
    Q_PROPERTY(QString meetingShortcut READ meetingShortcut NOTIFY shortcutsChanged)
    Q_PROPERTY(bool showsSignInNotice READ showsSignInNotice NOTIFY accountChanged)
    Q_PROPERTY(FeedbackFormState *feedback READ feedback CONSTANT)
    Q_PROPERTY(QString supportAddress READ supportAddress CONSTANT)
    Q_PROPERTY(QString versionString READ versionString CONSTANT)
    // The try-out in the practice sheet: "", "dictation" or "quickNote".
    Q_PROPERTY(QString practice READ practice NOTIFY practiceChanged)
    Q_PROPERTY(QObject *dictationTrial READ dictationTrialObject NOTIFY trialsChanged)
    Q_PROPERTY(QObject *quickNoteTrial READ quickNoteTrialObject NOTIFY trialsChanged)
    // Read when a practice sheet opens.
    Q_PROPERTY(bool accessibilityTrusted READ accessibilityTrusted NOTIFY practiceChanged)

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
        // Where "Quorvel.OpenEntry" is posted for a practised note; none posts nothing.
        NotificationCenter *notifications = nullptr;
        // The page's own try-outs, made once when it first appears; either may be empty.
        std::function<std::unique_ptr<DictationTrial>()> makeDictationTrial;
        std::function<std::unique_ptr<QuickNoteTrial>()> makeQuickNoteTrial;
        std::function<bool()> accessibilityTrusted;
        // Dictated words reach other programs here (TextInsertionService::typesIntoOtherPrograms); none: they do.
        std::function<bool()> typesIntoOtherPrograms = {};
    };

    static constexpr auto roadmapPath = u"/roadmap";
    static constexpr auto privacyPath = u"/privacy";
    static constexpr auto termsPath = u"/terms";

    // Over the app's shared services and the system clipboard.
    explicit HelpSettingsPageState(QObject *parent = nullptr);
    HelpSettingsPageState(Services services, QObject *parent = nullptr);
    ~HelpSettingsPageState() override;

    QString dictationKey() const;
    QString dictationTitle() const;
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

    QString practice() const { return m_practice; }
    DictationTrial *dictationTrial() const { return m_dictationTrial.get(); }
    QuickNoteTrial *quickNoteTrial() const { return m_quickNoteTrial.get(); }
    QObject *dictationTrialObject() const;
    QObject *quickNoteTrialObject() const;
    bool accessibilityTrusted() const { return m_accessibilityTrusted; }

    // The page came on screen: the shortcuts are read again and the try-outs made, once per page.
    Q_INVOKABLE void appear();
    // The shortcuts are read again (a shortcut changed elsewhere).
    Q_INVOKABLE void refreshShortcuts();
    // "dictation" or "quickNote" opens its practice sheet; anything else closes it.
    Q_INVOKABLE void startPractice(const QString &which);
    Q_INVOKABLE void endPractice() { startPractice(QString()); }
    // The quick-note try-out's "open the note": the sheet closes, then the main window is asked to show it.
    Q_INVOKABLE void openPracticedNote(const QString &entryId);
    Q_INVOKABLE void copyDiagnostics();
    Q_INVOKABLE void emailSupport();
    Q_INVOKABLE void openRoadmap();
    Q_INVOKABLE void openPrivacyPolicy();
    Q_INVOKABLE void openTerms();

Q_SIGNALS:
    void shortcutsChanged();
    void accountChanged();
    void practiceChanged();
    void trialsChanged();

private:
    void openSitePage(QStringView path);

    Services m_services;
    FeedbackFormState *m_feedback = nullptr;
    QString m_practice;
    bool m_accessibilityTrusted = false;
    std::unique_ptr<DictationTrial> m_dictationTrial;
    std::unique_ptr<QuickNoteTrial> m_quickNoteTrial;
};

} // namespace quorvel
