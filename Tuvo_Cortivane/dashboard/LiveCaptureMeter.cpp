/*
 * Paints the level bars and the clock from values kept in m_bars and m_clockText. The on-screen
 * watch starts and stops the timer, each timeout passes through m_tick to refresh(), and refresh()
 * copies the capture's level and time and asks for a repaint only if something shown differs.
 */
#include "LiveCaptureMeter.h"

#include "LiveCaptureState.h"

#include "Palette.h"

#include <QtCore/QThread>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr double meterHeight = 16;
constexpr double barWidth = 3;
constexpr double barPitch = 5;
constexpr double barWeights[LiveCaptureMeter::barCount] = {0.55, 0.8, 1.0, 0.7, 0.45};

} // namespace

LiveCaptureMeter::LiveCaptureMeter(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_bars(barHeights(0))
    , m_clockText(clockText(0))
{
    // The width is the clock's left edge at 31 plus its 40 px box in paint(); the bars end at 4 ×
    // 5 + 3 = 23.
    setImplicitSize(71, meterHeight);
    m_timer.setInterval(tickMilliseconds);
    m_timer.setTimerType(Qt::PreciseTimer);
    // Drawn in software its window draws whole at each tick: the ticks are drawn on the live pace's beat.
    connect(&m_timer, &QTimer::timeout, this, [this] { m_tick.changed(); });
    m_onScreen.setItem(this);
    connect(&m_onScreen, &ItemOnScreenWatch::onScreenChanged, this, &LiveCaptureMeter::updateTimer);
}

QList<double> LiveCaptureMeter::barHeights(double level)
{
    // NaN needs its own test because std::clamp would hand it back unchanged.
    const double clamped = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
    const double amplitude = clamped * 11;
    QList<double> heights;
    for (double weight : barWeights)
        heights.append(weight * amplitude + 3);
    return heights;
}

QString LiveCaptureMeter::clockText(double seconds)
{
    // Converting NaN or infinity to an integer is undefined, so both become 0 first. 75.9 gives 75
    // and "1:15"; 3600 gives "60:00".
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(std::trunc(seconds)) : 0;
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

void LiveCaptureMeter::setVoice(LiveCaptureState *voice)
{
    if (voice == m_voice)
        return;
    m_voice = voice;
    Q_EMIT voiceChanged();
    // Shows the new source at once even when the timer is stopped; a null source gives flat bars
    // and "0:00".
    refresh();
}

void LiveCaptureMeter::setClockColor(const QColor &color)
{
    if (color == m_clockColor)
        return;
    m_clockColor = color;
    Q_EMIT clockColorChanged();
    update();
}

void LiveCaptureMeter::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        updateTimer();
}

void LiveCaptureMeter::updateTimer()
{
    const bool wanted = m_onScreen.isOnScreen();
    // Without this return, a repeated call would restart the running timer and delay its next
    // tick.
    if (wanted == m_timer.isActive())
        return;
    if (wanted) {
        m_timer.start();
        // Replaces values left from before the item was hidden without waiting for the first tick.
        refresh();
    } else {
        m_timer.stop();
    }
    // Sent after the timer has changed, since ticking() reads the timer itself.
    Q_EMIT tickingChanged();
}

void LiveCaptureMeter::refresh()
{
    Q_ASSERT(QThread::currentThread() == thread());
    const QList<double> bars = barHeights(m_voice ? m_voice->audioLevel() : 0.0);
    const QString text = clockText(m_voice ? m_voice->recordingDuration() : 0.0);
    const bool changed = bars != m_bars || text != m_clockText;
    m_bars = bars;
    m_clockText = text;
    if (changed) {
        update();
        Q_EMIT shownChanged();
    }
}

void LiveCaptureMeter::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Palette::toQColor(Color::brandPink()));
    for (int i = 0; i < m_bars.size(); ++i) {
        const double h = m_bars.at(i);
        // Bars are centred on the height: 14 px runs from 1 to 15. The radius is half the bar's
        // width, so a silent 3 px bar is a round dot.
        painter->drawRoundedRect(QRectF(barPitch * i, (meterHeight - h) / 2, barWidth, h), 1.5, 1.5);
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    painter->setFont(font);
    painter->setPen(m_clockColor);
    painter->drawText(QRectF(31, 0, 40, meterHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_clockText);
}

} // namespace quorvel
