#pragma once

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace quorvel {

// A card's floating panel at the top right of the primary screen's free area, placed again whenever the
// screens change. Each show after a hide builds a new panel; a show while it is up only places it again
// and brings it to the front.
class CornerPanelHost final : public QObject
{
    Q_OBJECT

public:
    static constexpr int rightMargin = 16;
    static constexpr int topMargin = 12;

    // The engine must outlive the host or be dropped first (shutDown).
    CornerPanelHost(QQmlEngine *engine, QString qmlFile, QVariantMap properties, QObject *parent = nullptr);
    ~CornerPanelHost() override;

    void show();
    void hide();
    // The engine is about to go: drops the panel and makes no other.
    void shutDown();

    QQuickWindow *panel() const { return m_panel.get(); }
    bool observesScreens() const { return !m_screenConnections.isEmpty(); }

    static QPoint placement(const QRect &available, const QSize &size);

private:
    void place();
    void observeScreenChanges();
    void stopObservingScreens();
    void deleteRetiredPanels();

    QQmlEngine *m_engine;
    QString m_qmlFile;
    QVariantMap m_properties;
    std::unique_ptr<QQuickWindow> m_panel;
    // Hidden panels waiting for their deferred deletion; deleted with the host at the latest, while their
    // engine still exists.
    QList<QPointer<QQuickWindow>> m_retired;
    QList<QMetaObject::Connection> m_screenConnections;
};

} // namespace quorvel
