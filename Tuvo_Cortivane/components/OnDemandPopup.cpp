/*
 * Creates an object from a component when it is first needed: when turns true, a component arrives
 * while it is true, or open() is called. All three go through make(), which returns the object
 * already held, so a later component does not replace it; close() never creates one.
 */
#include "OnDemandPopup.h"

#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>

namespace quorvel {

void OnDemandPopup::setSourceComponent(QQmlComponent *component)
{
    if (m_component == component)
        return;
    m_component = component;
    Q_EMIT sourceComponentChanged();
    if (m_when)
        make();
}

void OnDemandPopup::setWhen(bool when)
{
    if (m_when == when)
        return;
    m_when = when;
    Q_EMIT whenChanged();
    if (m_when)
        make();
}

bool OnDemandPopup::opened() const
{
    return m_item && m_item->property("visible").toBool();
}

QObject *OnDemandPopup::make()
{
    if (m_item || !m_component)
        return m_item;
    QQmlContext *context = m_component->creationContext();
    if (!context)
        context = qmlContext(this);
    QObject *made = m_component->beginCreate(context);
    if (!made) {
        qWarning().noquote() << m_component->errorString();
        return nullptr;
    }
    // Given its owner before it completes: a popup finds the item it belongs to when it completes.
    made->setParent(parent());
    // Keeps the QML garbage collector from deleting the object while it is held here.
    QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
    m_component->completeCreate();
    m_item = made;
    if (made->metaObject()->indexOfSignal("visibleChanged()") >= 0)
        connect(made, SIGNAL(visibleChanged()), this, SIGNAL(openedChanged()));
    Q_EMIT itemChanged();
    // An object already visible on completion changed before the connection above was made, so its
    // opening is announced here.
    if (opened())
        Q_EMIT openedChanged();
    return m_item;
}

void OnDemandPopup::open()
{
    if (QObject *popup = make())
        QMetaObject::invokeMethod(popup, "open");
}

void OnDemandPopup::close()
{
    if (m_item)
        QMetaObject::invokeMethod(m_item, "close");
}

} // namespace quorvel
