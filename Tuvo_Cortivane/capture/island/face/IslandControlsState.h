#pragma once

#include "IslandConditions.h"
#include "IslandServices.h"
#include "QuickNoteChordTrigger.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class IslandQuickNoteComposerState;

// The island's two ears while nothing runs: the logo and the accent bar (or the focus indicator) when
// collapsed, the six controls when expanded, each with its face, enabled rule, action, tooltip and hint;
// the whole surface's tooltip.
class IslandControlsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the capture island")
    Q_PROPERTY(bool showsControls READ showsControls NOTIFY changed)
    Q_PROPERTY(double markScale READ markScale NOTIFY changed)
    Q_PROPERTY(double markOpacity READ markOpacity NOTIFY changed)
    Q_PROPERTY(double groupScale READ groupScale NOTIFY changed)
    Q_PROPERTY(double groupOpacity READ groupOpacity NOTIFY changed)
    Q_PROPERTY(double earSize READ earSize NOTIFY changed)
    Q_PROPERTY(bool focusActive READ focusActive NOTIFY changed)
    Q_PROPERTY(bool timerRunning READ timerRunning NOTIFY changed)
    Q_PROPERTY(bool timerPaused READ timerPaused NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY progressChanged)
    // Control name → {symbol, fill, icon, enabled, tooltip}.
    Q_PROPERTY(QVariantMap faces READ faces NOTIFY changed)
    Q_PROPERTY(QString islandTooltip READ islandTooltip NOTIFY changed)
    Q_PROPERTY(QString activeHint READ activeHint NOTIFY changed)
    Q_PROPERTY(QString activeHintControl READ activeHintControlName NOTIFY changed)

public:
    // What the texts need beyond the island's inputs.
    struct TextInputs
    {
        // The registry's text of each shortcut, "—" when none is recorded.
        std::function<QString(GlobalShortcutName)> shortcut;
        bool chordAvailable = false;
        qint64 selectedMinutes = 25;
        // Dictated words reach other programs here: only then does the dictate button promise any app.
        bool typesIntoOtherPrograms = true;
    };

    static inline const QString chordText = QString::fromUtf16(QuickNoteChordTrigger::chordText);
    static inline const QString noShortcut = QStringLiteral("—");

    IslandControlsState(IslandServices services, IslandQuickNoteComposerState &composer, QObject *parent = nullptr);

    void update(const IslandConditions &conditions, const IslandInputs &inputs, double earSize);

    bool showsControls() const { return m_conditions.showsControls; }
    double markScale() const;
    double markOpacity() const;
    double groupScale() const { return m_conditions.showsControls ? 1 : 0.75; }
    double groupOpacity() const { return m_conditions.showsControls ? 1 : 0; }
    double earSize() const { return m_earSize; }
    bool focusActive() const { return m_conditions.focusActive; }
    bool timerRunning() const { return m_inputs.focus == FocusTimerService::State::running; }
    bool timerPaused() const { return m_inputs.focus == FocusTimerService::State::paused; }
    double progress() const;
    QString remainingText() const;
    QVariantMap faces() const;
    QString islandTooltip() const { return islandTooltip(m_inputs, m_conditions, textInputs()); }
    QString activeHint() const;
    QString activeHintControlName() const;
    const QMap<IslandControl, QRectF> &controlFrames() const { return m_frames; }

    static bool isEnabled(IslandControl control, const IslandInputs &inputs, const IslandConditions &conditions);
    static QString tooltip(IslandControl control, const IslandInputs &inputs, const TextInputs &texts);
    static QString hint(IslandControl control, const IslandInputs &inputs, const TextInputs &texts);
    static QString islandTooltip(const IslandInputs &inputs, const IslandConditions &conditions, const TextInputs &texts);
    // The memo's shortcut text: its own shortcut, else the key chord when it works, else "—".
    static QString memoShortcutText(const TextInputs &texts);

    // A control's button: what it does.
    Q_INVOKABLE void activate(const QString &control);
    // Each control's rectangle in the island surface's coordinates, for the pointer's hover.
    Q_INVOKABLE void setControlFrame(const QString &control, const QRectF &frame);

Q_SIGNALS:
    void changed();
    void progressChanged();

private:
    TextInputs textInputs() const;

    IslandServices m_services;
    IslandQuickNoteComposerState &m_composer;
    IslandInputs m_inputs;
    IslandConditions m_conditions;
    double m_earSize = 36;
    QMap<IslandControl, QRectF> m_frames;
};

} // namespace quorvel
