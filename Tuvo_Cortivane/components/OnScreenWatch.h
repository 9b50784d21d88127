#pragma once

#include "ItemOnScreenWatch.h"

#include <QtCore/QObject>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// ItemOnScreenWatch for a view: whether the item it is declared in is on screen. A live meter binds its motion
// to it, so it holds still (and draws nothing) while nobody can see it.
class OnScreenWatch : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool onScreen READ onScreen NOTIFY onScreenChanged)

public:
    explicit OnScreenWatch(QObject *parent = nullptr);

    bool onScreen() const { return m_watch.isOnScreen(); }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void onScreenChanged();

private:
    ItemOnScreenWatch m_watch;
};

} // namespace quorvel
