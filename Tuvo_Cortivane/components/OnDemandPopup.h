#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/QQmlComponent>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// A menu, popup or dialog made the first time it is asked for, then kept, as the object it is declared in
// would hold it: its parent is that object, so it is placed, parented and ended as if declared there. A row of
// a long list pays nothing for the menus it may never open.
//
//     OnDemandPopup { id: rowMenu; sourceComponent: Menu { MenuItem { text: "Delete" } } }
//     onClicked: rowMenu.make().popup()
//     OnDemandPopup { when: state.showsError; sourceComponent: Dialog { visible: state.showsError } }
class OnDemandPopup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlComponent *sourceComponent READ sourceComponent WRITE setSourceComponent NOTIFY sourceComponentChanged)
    // Made as soon as this holds; a popup whose own `visible` follows the same state then shows itself.
    Q_PROPERTY(bool when READ when WRITE setWhen NOTIFY whenChanged)
    Q_PROPERTY(QObject *item READ item NOTIFY itemChanged)
    // Whether the popup is made and showing.
    Q_PROPERTY(bool opened READ opened NOTIFY openedChanged)

public:
    using QObject::QObject;

    QQmlComponent *sourceComponent() const { return m_component; }
    void setSourceComponent(QQmlComponent *component);
    bool when() const { return m_when; }
    void setWhen(bool when);
    QObject *item() const { return m_item; }
    bool opened() const;

    // The popup, made now if it was not yet; null where the component cannot be made (the engine said why).
    Q_INVOKABLE QObject *make();
    Q_INVOKABLE void open();
    // Closes it where it was made; makes nothing.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void sourceComponentChanged();
    void whenChanged();
    void itemChanged();
    void openedChanged();

private:
    QPointer<QQmlComponent> m_component;
    QPointer<QObject> m_item;
    bool m_when = false;
};

} // namespace quorvel
