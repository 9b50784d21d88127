#pragma once

#include "MainWindowRequests.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>

class QGuiApplication;

namespace quorvel {

class Clock;
class ClockTimer;
class DictationHistoryViewModel;
class DictionaryViewModel;
class GlobalShortcutRegistry;
class NotificationCenter;

// The dictation page's own state (QML: DictationHistoryView.qml over DictationHistoryViewState): its two
// models, the selected tab, the auto-insert banner, the row that was just copied, and the texts that name
// the user's shortcuts. Made afresh each time the page is shown.
// It is the sidebar route "dictation". "--open-dictionary", the run's pending request (`pendingOpenDictionary`, set
// by `MainWindowActivator::openDictionary` and taken by the next page) and "Quorvel.OpenDictionary" select the
// Dictionary tab; the search field goes into the window toolbar's page slot. Program icons come from
// `DesktopAppLookup`; only found icons are remembered, and the rows are made again only when the records, the
// search or the installed programs read change.
class DictationHistoryView : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DictationHistoryViewState)
    Q_MOC_INCLUDE("DictationHistoryViewModel.h")
    Q_MOC_INCLUDE("DictionaryViewModel.h")
    Q_PROPERTY(DictationHistoryViewModel *history READ history CONSTANT)
    Q_PROPERTY(DictionaryViewModel *dictionary READ dictionary CONSTANT)
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    Q_PROPERTY(QString searchPrompt READ searchPrompt NOTIFY tabChanged)
    Q_PROPERTY(bool showsBanner READ showsBanner NOTIFY bannerChanged)
    Q_PROPERTY(QString copiedRecordId READ copiedRecordId NOTIFY copiedRecordIdChanged)
    Q_PROPERTY(QString hoveredRecordId READ hoveredRecordId NOTIFY hoveredRecordIdChanged)
    Q_PROPERTY(QString introLine READ introLine NOTIFY shortcutsChanged)
    // The intro's title: what dictation reaches here (DictationReachText::title).
    Q_PROPERTY(QString introTitle READ introTitle NOTIFY shortcutsChanged)
    Q_PROPERTY(QString emptyInstruction READ emptyInstruction NOTIFY shortcutsChanged)
    Q_PROPERTY(QString polishTooltip READ polishTooltip NOTIFY shortcutsChanged)

public:
    static constexpr auto historyTab = u"History";
    static constexpr auto dictionaryTab = u"Dictionary";
    static constexpr std::chrono::milliseconds copiedShownFor{1500};

    struct Collaborators
    {
        DictationHistoryViewModel *history;
        DictionaryViewModel *dictionary;
        GlobalShortcutRegistry &shortcuts;
        NotificationCenter &notifications;
        Clock &clock;
        std::function<bool()> isProcessTrusted;
        // Reads and clears the request for the Dictionary tab (`pendingOpenDictionary` in the app).
        std::function<bool()> takePendingDictionaryTab;
        std::function<void(const QString &)> copyToClipboard;
        QStringList arguments;
        // Its return to the foreground reloads the page; none in tests.
        QGuiApplication *application = nullptr;
        // The settings window on its Dictation page.
        std::function<void()> openDictationSettings = {};
        // "Enable auto-insert": the sheet that tells how to let dictations type themselves.
        std::function<void()> openAccessibilitySettings = {};
        // Dictated words can reach other programs here (TextInsertionService::typesIntoOtherPrograms); none: they can.
        std::function<bool()> typesIntoOtherPrograms = {};
    };

    // Over the app's shared services (QML creates it this way).
    explicit DictationHistoryView(QObject *parent = nullptr);
    explicit DictationHistoryView(Collaborators collaborators, QObject *parent = nullptr);
    ~DictationHistoryView() override;

    DictationHistoryViewModel *history() const { return m_history; }
    DictionaryViewModel *dictionary() const { return m_dictionary; }
    const QString &tab() const { return m_tab; }
    void setTab(const QString &tab);
    static QStringList tabs();
    QString searchPrompt() const;
    bool axTrusted() const { return m_axTrusted; }
    // Not on Wayland: there the desktop's portal types or not, and Settings → Dictation says which.
    bool showsBanner() const;
    const QString &copiedRecordId() const { return m_copiedRecordId; }
    const QString &hoveredRecordId() const { return m_hoveredRecordId; }

    // "Super+Shift+D" as the desktop writes it, or "—" when none is set.
    QString startDictationShortcutText() const;
    QString polishShortcutText() const;
    QString introLine() const;
    QString introTitle() const;
    QString emptyInstruction() const;
    QString polishTooltip() const;

    // Each showing: the trust check, a pending or launch request for the Dictionary tab, then a load.
    Q_INVOKABLE void appear();
    // The application became active again: the trust check and a new load.
    Q_INVOKABLE void becameActive();
    Q_INVOKABLE void dismissBanner();
    // Shows the auto-insert sheet; the banner stays until a later trust check passes.
    Q_INVOKABLE void enableAutoInsert();
    Q_INVOKABLE void openDictationSettings();
    Q_INVOKABLE void copy(const QString &text, const QString &recordId);
    Q_INVOKABLE void hoverEntered(const QString &recordId);
    Q_INVOKABLE void hoverLeft(const QString &recordId);

    // A request for the Dictionary tab that no page has seen yet (the page shown next takes it); this run only.
    static inline bool &pendingOpenDictionary = MainWindowRequests::pendingOpenDictionary;
    // The user hid the banner during this run; later pages start with it hidden.
    static bool bannerDismissedThisLaunch();
    static void resetBannerForTests();

Q_SIGNALS:
    void tabChanged();
    void bannerChanged();
    void copiedRecordIdChanged();
    void hoveredRecordIdChanged();
    void shortcutsChanged();

private:
    static Collaborators appCollaborators();
    void setAxTrusted(bool trusted);
    bool typesIntoOtherPrograms() const;

    DictationHistoryViewModel *m_history;
    DictionaryViewModel *m_dictionary;
    GlobalShortcutRegistry &m_shortcuts;
    Clock &m_clock;
    std::function<bool()> m_isProcessTrusted;
    std::function<bool()> m_takePendingDictionaryTab;
    std::function<void(const QString &)> m_copyToClipboard;
    std::function<void()> m_openDictationSettings;
    std::function<void()> m_openAccessibilitySettings;
    std::function<bool()> m_typesIntoOtherPrograms;
    QStringList m_arguments;
    QString m_tab = QString::fromUtf16(historyTab);
    bool m_axTrusted = false;
    bool m_bannerDismissed;
    QString m_copiedRecordId;
    QString m_hoveredRecordId;
    std::unique_ptr<ClockTimer> m_copyReset;
};

} // namespace quorvel
