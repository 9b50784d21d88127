/*
 * Presents one player as texts, symbols and a track position, and holds the position of a drag in
 * progress. While m_scrubbing is set, shownPosition() returns it instead of the player's elapsed
 * time, so label, track and knob follow the pointer. scrubChanged() only stores and shows a
 * position; the player seeks once, in scrubEnded(). Player signals are all forwarded to
 * displayChanged, on which the view reads the values again.
 */
#include "MacPlayerBarState.h"

#include "NotePlayerFollowing.h"

#include "notes/NoteTextFormat.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

MacPlayerBarState::MacPlayerBarState(QObject *parent)
    : QObject(parent)
{
}

void MacPlayerBarState::setPlayer(MacNotePlayer *player)
{
    if (!followNotePlayer(m_player, player, this,
                          {&MacNotePlayer::isPlayingChanged, &MacNotePlayer::isLoadingChanged,
                           &MacNotePlayer::failedChanged, &MacNotePlayer::elapsedChanged,
                           &MacNotePlayer::durationChanged, &MacNotePlayer::rateChanged},
                          &MacPlayerBarState::displayChanged))
        return;
    Q_EMIT playerChanged();
    Q_EMIT displayChanged();
}

double MacPlayerBarState::shownPosition() const
{
    if (m_scrubbing)
        return *m_scrubbing;
    return m_player ? m_player->elapsed() : 0;
}

double MacPlayerBarState::trackFraction(double position, double duration)
{
    // Written as a negated comparison so that NaN fails it too, along with zero and negative
    // lengths.
    if (!(duration > 0))
        return 0;
    const double fraction = position / duration;
    // Catches negative and NaN positions. With a length of 120, position 30 gives 0.25, 130 gives
    // 1 and -5 gives 0.
    if (!(fraction >= 0))
        return 0;
    return std::min(fraction, 1.0);
}

double MacPlayerBarState::trackFraction() const
{
    return trackFraction(shownPosition(), m_player ? m_player->duration() : 0);
}

QString MacPlayerBarState::elapsedText() const
{
    return formatNoteDuration(shownPosition());
}

QString MacPlayerBarState::durationText() const
{
    const double duration = m_player ? m_player->duration() : 0;
    return duration > 0 ? formatNoteDuration(duration) : QStringLiteral("--:--");
}

QString MacPlayerBarState::rateText(float rate, const QLocale &locale)
{
    const float rounded = std::round(rate);
    // Whole rates skip the locale formatting, so 2.0 gives "2×" with no decimals to trim.
    if (rate == rounded)
        return QString::number(qint64(rounded)) + QStringLiteral("×");
    QString number = locale.toString(double(rate), 'f', 2);
    // At most two fraction digits, trailing zeros dropped (1.50 → 1.5).
    const QString decimal = locale.decimalPoint();
    // Zeros are trimmed only behind a decimal sign, as otherwise a plain "10" would shrink to "1".
    // A rate of 1.001 formats as "1.00", loses both zeros and then the bare sign, and ends as
    // "1×".
    if (number.contains(decimal)) {
        while (number.endsWith(locale.zeroDigit()))
            number.chop(locale.zeroDigit().size());
        if (number.endsWith(decimal))
            number.chop(decimal.size());
    }
    return number + QStringLiteral("×");
}

QString MacPlayerBarState::rateText() const
{
    return rateText(m_player ? m_player->rate() : 1.0f, QLocale());
}

QString MacPlayerBarState::playSymbol() const
{
    return m_player && m_player->isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

QString MacPlayerBarState::playTip() const
{
    return m_player && m_player->isPlaying() ? QStringLiteral("Pause (Space)") : QStringLiteral("Play (Space)");
}

QString MacPlayerBarState::accessibleValue() const
{
    // An unknown length is given as a formatted zero here, not as the dashes of durationText().
    return elapsedText() + QStringLiteral(" of ") + formatNoteDuration(m_player ? m_player->duration() : 0);
}

void MacPlayerBarState::togglePlayback()
{
    if (!m_player)
        return;
    if (m_player->isPlaying())
        m_player->pause();
    else
        m_player->play();
}

void MacPlayerBarState::cycleRate()
{
    if (m_player)
        m_player->cycleRate();
}

void MacPlayerBarState::scrubChanged(double x, double width)
{
    const double duration = m_player ? m_player->duration() : 0;
    if (!(duration > 0))
        return;
    // A width below 1 counts as 1, which avoids dividing by zero, and a pointer outside the track
    // is held at its ends. For x 50, width 200 and duration 80 the position becomes 0.25 * 80 =
    // 20.
    const double fraction = std::clamp(x / std::max(width, 1.0), 0.0, 1.0);
    // std::clamp passes NaN through, so it is turned into 0 before it can reach the player.
    m_scrubbing = (std::isnan(fraction) ? 0.0 : fraction) * duration;
    Q_EMIT displayChanged();
}

void MacPlayerBarState::scrubEnded()
{
    // The seek comes before the reset, so any display update during it still shows the dragged
    // position. If the player is gone, the drag is cleared all the same.
    if (m_scrubbing && m_player)
        m_player->seek(*m_scrubbing);
    if (m_scrubbing) {
        m_scrubbing.reset();
        Q_EMIT displayChanged();
    }
}

void MacPlayerBarState::close()
{
    if (!m_player)
        return;
    m_player->pause();
    m_player->setPresented(false);
}

} // namespace quorvel
