#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace quorvel {

// The capture island's coordinator. So far only whether the island is shown; the island panel itself
// comes with the island.
class QuickActionsCoordinator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY isVisibleChanged)

public:
    // No default constructor: QML would build one of its own instead of taking shared() from create().
    explicit QuickActionsCoordinator(QObject *parent);

    static QuickActionsCoordinator &shared();
    static QuickActionsCoordinator *create(QQmlEngine *, QJSEngine *);

    bool isVisible() const { return m_isVisible; }
    // The island is on screen and not covered. There is no island window yet, so calls use their panel.
    bool isIslandDisplayed() const { return false; }

    Q_INVOKABLE void show();
    Q_INVOKABLE void hide();

Q_SIGNALS:
    void isVisibleChanged();
    void isIslandDisplayedChanged();

private:
    bool m_isVisible = false;
};

} // namespace quorvel
