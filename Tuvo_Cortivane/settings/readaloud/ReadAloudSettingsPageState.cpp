/*
 * Backs the Read Aloud page: engine, voices, speed, mode, shortcut and permissions. Engine, speed
 * and buffering live in the SpeechReader and the shortcut in the registry, so the page forwards
 * their signals; voice choices and the mode go to the preferences. System voices arrive later
 * through the synthesizer's changed signal, and takeSystemVoices() turns them into picker options,
 * on another thread when the list is long. A build number ties each option list to the voices it
 * was made from, so a late result can't replace a newer one.
 */
#include "ReadAloudSettingsPageState.h"
#include "DesktopOffers.h"

#include "GlobalShortcutRegistry.h"
#include "ShortcutText.h"
#include "SingleKeyTable.h"
#include "TextInsertionService.h"
#include "ai/OpenAISpeechService.h"
#include "preferences/SettingsPreferences.h"
#include "DesktopScreenTextCapture.h"
#include "ReadAloudCoordinator.h"
#include "SpeechReader.h"
#include "SystemSpeechEngine.h"
#include "speech/SpeechDispatcherSynthesizer.h"
#include "support/FireAndForget.h"
#include "support/OffThread.h"

#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorvel {
namespace {

const QString voiceIdentifierKey = QStringLiteral("readAloud.voiceIdentifier");
const QString naturalVoiceKey = QStringLiteral("readAloud.naturalVoice");
const QString modeKey = QStringLiteral("readAloud.mode");

QKeySequence combination(Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    return QKeySequence(QKeyCombination(modifiers, key));
}

// The ready-made combinations. The desktop's Super key stands where the read-aloud default has its
// Control, Alt for Option and Ctrl for Command; each is labelled as the "Currently" row reads it.
const QList<QKeySequence> &suggestedShortcuts()
{
    // Built on first use and then shared. QML hands back only a label, so assignSuggested() finds
    // the combination again by its readable text.
    static const QList<QKeySequence> shortcuts{
        combination(Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_R),
        combination(Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_L),
        combination(Qt::AltModifier | Qt::ShiftModifier, Qt::Key_R),
        combination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Y),
    };
    return shortcuts;
}

// These labels are both what the page shows and what assignSingleKey() accepts, and each needs an
// entry in SingleKeyMenu to have an effect.
const QStringList singleKeys{QStringLiteral("F6"),  QStringLiteral("F7"),  QStringLiteral("F8"),  QStringLiteral("F9"),
                             QStringLiteral("F10"), QStringLiteral("F11"), QStringLiteral("F12"), QStringLiteral("F13")};

QString languageName(const QString &code)
{
    // QLocale is given the underscore form. "en-US" becomes "en_US" and is named "English (United
    // States)".
    const QLocale locale(QString(code).replace(u'-', u'_'));
    // QLocale falls back to the C locale for a code it doesn't know; the raw code is then shown
    // instead of "C".
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return code;
    QString name = QLocale::languageToString(locale.language());
    // QLocale fills in a likely territory for a bare language, so the territory is added only when
    // the code has a second part: "en" stays "English".
    if (code.contains(u'-') || code.contains(u'_'))
        name += QStringLiteral(" (") + QLocale::territoryToString(locale.territory()) + u')';
    return name;
}

QString labelled(const SynthesisVoice &voice, const QString &languageName)
{
    QString label = voice.name + QStringLiteral(" — ") + languageName;
    if (systemVoiceQuality(voice) == SystemVoiceQuality::enhanced)
        label += QStringLiteral(" · Enhanced");
    return label;
}

QVariantMap option(const QVariant &value, const QString &label)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

// What one build yields, kept together so that a worker thread can hand both parts to the page at
// once.
struct SystemVoiceOptions
{
    QVariantList options;
    bool onlyCompact = true;
};

// The picker's options: Automatic, then the voices sorted and labelled. Runs on any thread.
SystemVoiceOptions systemVoiceOptions(const QList<SynthesisVoice> &installed)
{
    // A hundred languages among espeak-ng's 13,000 voices: each is named once.
    QHash<QString, QString> languageNames;
    SystemVoiceOptions built;
    // One more than the voices, for the Automatic row.
    built.options.reserve(installed.size() + 1);
    built.options.append(option(QString(), QStringLiteral("Automatic (best for the text's language)")));
    for (const SynthesisVoice &voice : ReadAloudSettingsPageState::sortedVoices(installed)) {
        // The iterator is used at once, before a later insert could rehash the table and make it
        // invalid.
        auto name = languageNames.constFind(voice.language);
        if (name == languageNames.constEnd())
            name = languageNames.insert(voice.language, languageName(voice.language));
        // The value saved for a voice is its name; the label is only for reading.
        built.options.append(option(voice.name, labelled(voice, *name)));
    }
    // Also true for an empty list, since no voice there is better than compact.
    built.onlyCompact = std::none_of(installed.begin(), installed.end(), [](const SynthesisVoice &voice) {
        return systemVoiceQuality(voice) != SystemVoiceQuality::compact;
    });
    return built;
}

} // namespace

SystemVoiceQuality systemVoiceQuality(const SynthesisVoice &voice)
{
    // Decided by the name prefix alone: "mb-us1" is enhanced, any name without "mb-" in front is
    // compact.
    return voice.name.startsWith(QLatin1String("mb-")) ? SystemVoiceQuality::enhanced : SystemVoiceQuality::compact;
}

ReadAloudSettingsPageState::ReadAloudSettingsPageState(QObject *parent)
    : ReadAloudSettingsPageState(
          Collaborators{
              ReadAloudCoordinator::shared().reader(), SettingsPreferences::standard(), GlobalShortcutRegistry::shared(),
              SpeechDispatcherSynthesizer::shared(),
              [] { return TextInsertionService::shared().isProcessTrusted(); },
              [] { TextInsertionService::shared().openAccessibilitySettings(); },
              [] { return appScreenTextCapture().canCapture(); },
              [] { return appScreenTextCapture().windowProbeAllows(); },
              [] { return DesktopOffers::screenAreaCapture(); }},
          parent)
{
    // Whether a Wayland desktop runs the screenshot portal comes in from the session bus.
    DesktopOffers::checkScreenAreaCapture(this, [this] { refreshPermissions(); });
}

// Signals are connected before the first reads at the end, so an answer to ask() that comes at
// once is not missed. isTrusted and screenCaptureOffered are called from here and must be set; the
// synthesizer may be null.
ReadAloudSettingsPageState::ReadAloudSettingsPageState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{
    SpeechReader &reader = m_collaborators.reader;
    connect(&reader, &SpeechReader::preferredEngineChanged, this, &ReadAloudSettingsPageState::engineChanged);
    // Switching to the system engine while the page is open asks for its voices then.
    connect(&reader, &SpeechReader::preferredEngineChanged, this, &ReadAloudSettingsPageState::askWhenShown);
    if (m_collaborators.synthesizer)
        connect(m_collaborators.synthesizer.get(), &SpeechSynthesizer::changed, this,
                &ReadAloudSettingsPageState::takeSystemVoices);
    connect(&reader, &SpeechReader::speedChanged, this, &ReadAloudSettingsPageState::speedChanged);
    connect(&reader, &SpeechReader::isBufferingChanged, this, &ReadAloudSettingsPageState::isBufferingChanged);
    connect(&reader, &SpeechReader::engineNoteChanged, this, &ReadAloudSettingsPageState::engineNoteChanged);
    // The registry reports each shortcut by name; only the read-aloud one changes this page's
    // text.
    connect(&m_collaborators.shortcuts, &GlobalShortcutRegistry::shortcutChanged, this, [this](GlobalShortcutName name) {
        if (name == GlobalShortcutName::readAloud)
            Q_EMIT shortcutTextChanged();
    });
    // A permission granted elsewhere shows when the user comes back to the app, not before.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refreshPermissions();
        });
    }
    refreshPermissions();
    // Run before asking, so the picker has its Automatic row and a note even while no voices are
    // known.
    takeSystemVoices();
    askWhenShown();
}

ReadAloudSettingsPageState::~ReadAloudSettingsPageState() = default;

void ReadAloudSettingsPageState::askWhenShown()
{
    // The synthesizer is asked only when the system engine is the chosen one; with another engine
    // the page leaves it alone.
    if (m_collaborators.synthesizer && m_collaborators.reader.preferredEngine() == ReadAloudVoiceEngine::system)
        m_collaborators.synthesizer->ask();
}

void ReadAloudSettingsPageState::takeSystemVoices()
{
    // No synthesizer and no answer yet both count as an empty list; currentSystemVoicesNote()
    // tells them apart.
    const QList<SynthesisVoice> installed = m_collaborators.synthesizer
                                                ? m_collaborators.synthesizer->voices().value_or(QList<SynthesisVoice>())
                                                : QList<SynthesisVoice>();
    // The first call builds even for an empty list, as nothing has been taken yet. After that, a
    // changed signal with the same voices skips the sorting and only checks the note.
    if (!m_systemVoicesTaken || installed != *m_systemVoicesTaken) {
        m_systemVoicesTaken = installed;
        // Marks builds still running as out of date. If 5,000 voices start build 1 and a list of
        // 40 then makes build 2, build 2 is finished here and the result of build 1 is dropped
        // because 1 is no longer the current number.
        ++m_optionsBuild;
        // espeak-ng's 13,000 voices take the UI thread's budget to sort and label: a list that long is built off it.
        if (installed.size() > 200) {
            // The earlier options stay in the picker until this build is done; the code below
            // updates the note meanwhile.
            fireAndForget(buildSystemVoiceOptions(m_optionsBuild, installed), QStringLiteral("ReadAloudSettingsPage.voices"));
        } else {
            SystemVoiceOptions built = systemVoiceOptions(installed);
            m_systemVoiceOptions.setOptions(std::move(built.options));
            m_onlyCompactVoices = built.onlyCompact;
            // Set before the note is worked out, since the note compares the two numbers to see
            // whether sorting is still going on.
            m_optionsBuilt = m_optionsBuild;
            m_systemVoicesNote = currentSystemVoicesNote();
            Q_EMIT systemVoicesChanged();
            return;
        }
    }
    const QString note = currentSystemVoicesNote();
    // Signals only when the text differs, so repeated reports from the synthesizer don't make QML
    // read everything again.
    if (note == m_systemVoicesNote)
        return;
    m_systemVoicesNote = note;
    Q_EMIT systemVoicesChanged();
}

QCoro::Task<> ReadAloudSettingsPageState::buildSystemVoiceOptions(int build, QList<SynthesisVoice> installed)
{
    // Taken before the wait: afterwards no member may be touched until this pointer has been
    // checked.
    const QPointer<ReadAloudSettingsPageState> self(this);
    // Captures its own copy of the list and nothing of the page, so the worker shares no page
    // state with the UI thread.
    auto work = [installed] { return systemVoiceOptions(installed); };
    SystemVoiceOptions built = co_await runOffThread(std::move(work));
    // A newer list replaced it meanwhile, or the page went.
    if (!self || build != m_optionsBuild)
        co_return;
    // Back from the worker with the build still current: options, flag, build number and note
    // change together before one signal.
    m_systemVoiceOptions.setOptions(std::move(built.options));
    m_onlyCompactVoices = built.onlyCompact;
    m_optionsBuilt = build;
    m_systemVoicesNote = currentSystemVoicesNote();
    Q_EMIT systemVoicesChanged();
}

QString ReadAloudSettingsPageState::currentSystemVoicesNote() const
{
    // A missing synthesizer is reported like one that is unavailable.
    const SynthesizerAvailability availability =
        m_collaborators.synthesizer ? m_collaborators.synthesizer->availability() : SynthesizerAvailability::unavailable;
    switch (availability) {
    case SynthesizerAvailability::unasked:
    case SynthesizerAvailability::checking: return checkingVoicesNote;
    case SynthesizerAvailability::notAnswering: return SystemSpeechEngine::notAnsweringMessage;
    case SynthesizerAvailability::unavailable: return SystemSpeechEngine::missingMessage;
    // Ready is left to the last line, which gives no note only once the options match the newest
    // voices.
    case SynthesizerAvailability::ready: break;
    }
    // The voices that came are still being sorted and labelled.
    return m_optionsBuilt == m_optionsBuild ? QString() : checkingVoicesNote;
}

QString ReadAloudSettingsPageState::speedLabel(double speed)
{
    // Whole speeds lose their decimals, so 2.0 reads "2×"; others keep up to two significant
    // digits, so 1.5 reads "1.5×".
    if (speed == std::round(speed))
        return QString::number(static_cast<long long>(std::round(speed))) + u'×';
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", speed);
    return QString::fromLatin1(text) + u'×';
}

QList<SynthesisVoice> ReadAloudSettingsPageState::sortedVoices(QList<SynthesisVoice> voices)
{
    // Ordered by language code and then by name, so the voices of one language stand together. The
    // list is taken by value, and the caller's own order stays as it was.
    std::stable_sort(voices.begin(), voices.end(), [](const SynthesisVoice &a, const SynthesisVoice &b) {
        if (a.language != b.language)
            return a.language < b.language;
        return a.name < b.name;
    });
    return voices;
}

QString ReadAloudSettingsPageState::voiceLabel(const SynthesisVoice &voice)
{
    return labelled(voice, languageName(voice.language));
}

QString ReadAloudSettingsPageState::engine() const
{
    return rawValue(m_collaborators.reader.preferredEngine());
}

void ReadAloudSettingsPageState::setEngine(const QString &engine)
{
    // QML passes the engine as text; engineChanged comes from the reader's own signal, not from
    // here.
    m_collaborators.reader.setPreferredEngine(readAloudVoiceEngineFrom(engine));
}

QVariantList ReadAloudSettingsPageState::naturalVoices() const
{
    QVariantList voices;
    for (const OpenAISpeechVoice &voice : OpenAISpeechService::voices())
        voices.append(option(voice.id, voice.label));
    return voices;
}

QString ReadAloudSettingsPageState::naturalVoice() const
{
    return SpeechReader::naturalVoice(m_collaborators.preferences);
}

void ReadAloudSettingsPageState::setNaturalVoice(const QString &id)
{
    // Choosing the current voice again neither writes nor signals.
    if (id == naturalVoice())
        return;
    // naturalVoice() reads this back through SpeechReader, so both sides must use the same key.
    m_collaborators.preferences.setString(naturalVoiceKey, id);
    Q_EMIT naturalVoiceChanged();
}

QString ReadAloudSettingsPageState::systemVoiceIdentifier() const
{
    // With nothing stored this gives a null string, the same value the Automatic row carries.
    return m_collaborators.preferences.stringValue(voiceIdentifierKey).value_or(QString());
}

void ReadAloudSettingsPageState::setSystemVoiceIdentifier(const QString &identifier)
{
    if (identifier == systemVoiceIdentifier())
        return;
    m_collaborators.preferences.setString(voiceIdentifierKey, identifier);
    Q_EMIT systemVoiceIdentifierChanged();
}

QVariantList ReadAloudSettingsPageState::speedOptions() const
{
    QVariantList options;
    // The value is the speed itself, but the page selects by position through speedIndex().
    for (const double speed : SpeechReader::speedSteps)
        options.append(option(speed, speedLabel(speed)));
    return options;
}

int ReadAloudSettingsPageState::speedIndex() const
{
    const double speed = m_collaborators.reader.speed();
    const auto &steps = SpeechReader::speedSteps;
    // The stored speed need not be one of the steps, so the nearest is picked. On a tie
    // min_element keeps the one that comes earlier in the list.
    const auto nearest = std::min_element(steps.begin(), steps.end(), [speed](double a, double b) {
        return std::abs(a - speed) < std::abs(b - speed);
    });
    return static_cast<int>(nearest - steps.begin());
}

void ReadAloudSettingsPageState::setSpeedIndex(int index)
{
    // An index outside the list, such as -1 from a picker with no selection, is ignored.
    if (index >= 0 && index < SpeechReader::speedSteps.size())
        m_collaborators.reader.setSpeed(SpeechReader::speedSteps.at(index));
}

QString ReadAloudSettingsPageState::mode() const
{
    // Anything but "summary", a missing value included, reads as "asIs".
    return m_collaborators.preferences.stringValue(modeKey) == QLatin1String("summary") ? QStringLiteral("summary")
                                                                                         : QStringLiteral("asIs");
}

void ReadAloudSettingsPageState::setMode(const QString &mode)
{
    // Compared with the mode as read, so picking "asIs" when nothing is stored writes nothing.
    if (mode == this->mode())
        return;
    // The coordinator reads this when it is made: the mode applies from the next launch.
    m_collaborators.preferences.setString(modeKey, mode);
    Q_EMIT modeChanged();
}

QString ReadAloudSettingsPageState::shortcutText() const
{
    return ShortcutText::readableShortcutText(m_collaborators.shortcuts, GlobalShortcutName::readAloud);
}

QStringList ReadAloudSettingsPageState::suggestedLabels() const
{
    QStringList labels;
    for (const QKeySequence &shortcut : suggestedShortcuts())
        labels.append(ShortcutText::readable(shortcut));
    return labels;
}

QStringList ReadAloudSettingsPageState::singleKeyLabels() const
{
    return singleKeys;
}

bool ReadAloudSettingsPageState::isBuffering() const
{
    return m_collaborators.reader.isBuffering();
}

QString ReadAloudSettingsPageState::engineNote() const
{
    return m_collaborators.reader.engineNoteText();
}

void ReadAloudSettingsPageState::assignSuggested(const QString &label)
{
    for (const QKeySequence &shortcut : suggestedShortcuts()) {
        // Matches on the same text suggestedLabels() gave out; a label that fits none leaves the
        // shortcut as it was.
        if (ShortcutText::readable(shortcut) == label) {
            m_collaborators.shortcuts.setShortcut(GlobalShortcutName::readAloud, shortcut);
            return;
        }
    }
}

void ReadAloudSettingsPageState::assignSingleKey(const QString &label)
{
    if (!singleKeys.contains(label))
        return;
    // Assigned without modifiers, so the key works alone. With no entry in the table nothing
    // changes.
    if (const std::optional<SingleKey> key = SingleKeyMenu::entry(label))
        m_collaborators.shortcuts.setShortcut(GlobalShortcutName::readAloud, combination(Qt::NoModifier, Qt::Key(key->key)));
}

void ReadAloudSettingsPageState::testVoice()
{
    // Tests the engine now chosen, not necessarily the one whose voices were last shown.
    m_collaborators.reader.testVoice(m_collaborators.reader.preferredEngine());
}

bool ReadAloudSettingsPageState::readsSelections()
{
    return DesktopOffers::otherProgramsSelection();
}

void ReadAloudSettingsPageState::turnOnAccessibility()
{
    m_collaborators.openAccessibilitySettings();
}

void ReadAloudSettingsPageState::refreshPermissions()
{
    const bool trusted = m_collaborators.isTrusted();
    // Where capture isn't offered, neither the capture check nor the window probe runs and capture
    // counts as unavailable.
    const bool offered = m_collaborators.screenCaptureOffered();
    // Either check is enough, and the probe runs only if the first says no. A probe without an
    // answer counts as no.
    const bool capture
        = offered && (m_collaborators.canCaptureScreen() || m_collaborators.windowProbeAllows().value_or(false));
    // Runs each time the app becomes active, so it signals only when one of the three values has
    // changed.
    if (trusted == m_accessibilityTrusted && capture == m_screenCaptureAvailable && offered == m_screenCaptureOffered)
        return;
    m_accessibilityTrusted = trusted;
    m_screenCaptureAvailable = capture;
    m_screenCaptureOffered = offered;
    Q_EMIT permissionsChanged();
}

void ReadAloudSettingsPageState::leave()
{
    // Stops the reader itself, so whatever it is reading ends, not just a voice test.
    m_collaborators.reader.stop();
}

} // namespace quorvel
