#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace quorvel {

// Tells when a mouse press lands outside `card`, or the card's window stops being the active one. It only
// watches: the press still reaches whatever is under it.
class ClickOutsideMonitor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *card READ card WRITE setCard NOTIFY cardChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)

public:
    explicit ClickOutsideMonitor(QObject *parent = nullptr);
    ~ClickOutsideMonitor() override;

    QQuickItem *card() const { return m_card; }
    void setCard(QQuickItem *card);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void cardChanged();
    void enabledChanged();
    void outside();

private:
    void watch(QQuickWindow *window);

    QPointer<QQuickItem> m_card;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_activeConnection;
    QMetaObject::Connection m_windowConnection;
    bool m_enabled = true;
};

} // namespace quorvel
