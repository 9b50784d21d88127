#pragma once

#include "ItemOnScreenWatch.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// Says of an item that it shows live input or output (an input level, a call's voice, how far read aloud has
// read), attached as `LiveDisplay.active: <while it follows something live>`. `live` adds that the item is on
// screen (ItemOnScreenWatch). Such a display draws at most `framesCeiling` frames a second (drawn in software, the
// live pace's: LivePace), and none while
// `live` is false (a display binds its moving value through `live`); what reads the running app (the walk's
// rests) finds these by this object, a child of the item it is attached to.
class LiveDisplay final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("LiveDisplay is an attached property")
    QML_ATTACHED(LiveDisplay)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)
    Q_PROPERTY(int framesCeiling READ framesCeiling CONSTANT)

public:
    static constexpr int framesPerSecond = 30;

    explicit LiveDisplay(QObject *attachee);

    static LiveDisplay *qmlAttachedProperties(QObject *object);

    bool active() const { return m_active; }
    void setActive(bool active);
    bool live() const { return m_live; }
    int framesCeiling() const;

Q_SIGNALS:
    void activeChanged();
    void liveChanged();

private:
    void updateLive();

    ItemOnScreenWatch m_onScreen;
    bool m_item = false;
    bool m_active = false;
    bool m_live = false;
};

} // namespace quorvel
