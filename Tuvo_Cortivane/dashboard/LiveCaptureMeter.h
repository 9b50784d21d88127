#pragma once

#include "LiveCaptureState.h"

#include "ItemOnScreenWatch.h"
#include "LivePace.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

namespace quorvel {


// The live row's five level bars and elapsed time, 71 × 16. It drives itself: while it is on screen
// (ItemOnScreenWatch) its own 50 ms timer (drawn in software, each tick at the live pace: LivePace) reads the capture's level and time and redraws; hidden, out of a
// window, covered, minimised or scrolled away it has no timer. No smoothing or peak hold: every tick shows the level of that moment.
class LiveCaptureMeter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvel::LiveCaptureState *voice READ voice WRITE setVoice NOTIFY voiceChanged)
    Q_PROPERTY(QColor clockColor READ clockColor WRITE setClockColor NOTIFY clockColorChanged)
    Q_PROPERTY(QString clockText READ clockText NOTIFY shownChanged)
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)

public:
    static constexpr int barCount = 5;
    static constexpr int tickMilliseconds = 50;

    explicit LiveCaptureMeter(QQuickItem *parent = nullptr);

    // 3 (silence, a negative or NaN level) to 14 (the middle bar at full level).
    static QList<double> barHeights(double level);
    // "m:ss" of the whole seconds (none below zero); minutes are not capped.
    static QString clockText(double seconds);

    LiveCaptureState *voice() const { return m_voice; }
    void setVoice(LiveCaptureState *voice);
    QColor clockColor() const { return m_clockColor; }
    void setClockColor(const QColor &color);
    QString clockText() const { return m_clockText; }
    const QList<double> &shownBarHeights() const { return m_bars; }
    bool ticking() const { return m_timer.isActive(); }

    // One tick: the level and time of this moment.
    void refresh();
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void voiceChanged();
    void clockColorChanged();
    // The bars or the time moved.
    void shownChanged();
    void tickingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void updateTimer();

    QPointer<LiveCaptureState> m_voice;
    QColor m_clockColor;
    QTimer m_timer;
    PacedSignal m_tick{[this] { refresh(); }};
    ItemOnScreenWatch m_onScreen;
    QList<double> m_bars;
    QString m_clockText;
};

} // namespace quorvel
