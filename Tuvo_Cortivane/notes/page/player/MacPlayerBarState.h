#pragma once

#include "notes/MacNotePlayer.h"

#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqml.h>

#include <optional>

namespace quorvel {

// The state of the floating player bar over the page's player (MacPlayerBar.qml over GlassCapsule.qml):
// what the labels, the track and the buttons show (a spinner while loading, "Couldn't load the audio",
// the speed as text by locale), and the scrub under the pointer. Every effect goes through the player.
class MacPlayerBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvel::MacNotePlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(bool isScrubbing READ isScrubbing NOTIFY displayChanged)
    Q_PROPERTY(double shownPosition READ shownPosition NOTIFY displayChanged)
    Q_PROPERTY(double trackFraction READ trackFraction NOTIFY displayChanged)
    Q_PROPERTY(double knobDiameter READ knobDiameter NOTIFY displayChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY displayChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY displayChanged)
    Q_PROPERTY(QString rateText READ rateText NOTIFY displayChanged)
    Q_PROPERTY(QString playSymbol READ playSymbol NOTIFY displayChanged)
    Q_PROPERTY(QString playTip READ playTip NOTIFY displayChanged)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY displayChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY displayChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY displayChanged)

public:
    explicit MacPlayerBarState(QObject *parent = nullptr);

    MacNotePlayer *player() const { return m_player; }
    void setPlayer(MacNotePlayer *player);

    std::optional<double> scrubbing() const { return m_scrubbing; }
    bool isScrubbing() const { return m_scrubbing.has_value(); }
    double shownPosition() const;
    double trackFraction() const;
    double knobDiameter() const { return m_scrubbing ? 13 : 9; }
    QString elapsedText() const;
    QString durationText() const;
    QString rateText() const;
    QString playSymbol() const;
    QString playTip() const;
    QString accessibleValue() const;
    bool isLoading() const { return m_player && m_player->isLoading(); }
    bool failed() const { return m_player && m_player->failed(); }

    // "1×", "1.25×" (the locale's decimal sign, up to two fraction digits).
    static QString rateText(float rate, const QLocale &locale);
    // The shown position over the length, clamped to 0…1; 0 without a length.
    static double trackFraction(double position, double duration);

    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void cycleRate();
    // A drag on the track at `x` of its `width` (in the track's own coordinates).
    Q_INVOKABLE void scrubChanged(double x, double width);
    Q_INVOKABLE void scrubEnded();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void playerChanged();
    void displayChanged();

private:
    QPointer<MacNotePlayer> m_player;
    std::optional<double> m_scrubbing;
};

} // namespace quorvel
