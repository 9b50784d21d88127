#include "QmlHarness.h"

#include <QtCore/QDir>
#include <QtQml/QQmlComponent>

namespace quorvel::test {

QQuickWindow *QmlHarness::adopt(QQuickWindow *window)
{
    m_window = window;
    if (m_window && !m_window->isVisible())
        m_window->show();
    return m_window;
}

QQuickWindow *QmlHarness::load(const QUrl &url)
{
    m_engine.load(url);
    const auto roots = m_engine.rootObjects();
    return adopt(roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constLast()));
}

QQuickWindow *QmlHarness::loadInline(const QByteArray &qml)
{
    m_engine.loadData(qml, QUrl(QStringLiteral("inline:test.qml")));
    const auto roots = m_engine.rootObjects();
    return adopt(roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constLast()));
}

QObject *QmlHarness::find(const QString &objectName) const
{
    if (!m_window)
        return nullptr;
    if (m_window->objectName() == objectName)
        return m_window;
    return m_window->findChild<QObject *>(objectName);
}

QImage QmlHarness::grab() const
{
    return m_window ? m_window->grabWindow() : QImage();
}

QString QmlHarness::saveGrab(const QString &name) const
{
    QString folder = qEnvironmentVariable("TUVO_TEST_OUTPUT");
    if (folder.isEmpty())
        folder = QDir::currentPath() + QStringLiteral("/test-output");
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return grab().save(path) ? path : QString();
}

} // namespace quorvel::test
