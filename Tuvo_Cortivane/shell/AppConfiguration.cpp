/*
 * Holds the startup settings and hands QML the instance that C++ made, which must exist before QML
 * first asks for it.
 */
#include "AppConfiguration.h"

#include <QtQml/QJSEngine>

namespace quorvel {

namespace {
AppConfiguration *s_instance = nullptr;
}

AppConfiguration::AppConfiguration(BackendSettings settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
    s_instance = this;
}

AppConfiguration::~AppConfiguration()
{
    if (s_instance == this)
        s_instance = nullptr;
}

AppConfiguration *AppConfiguration::instance()
{
    return s_instance;
}

AppConfiguration *AppConfiguration::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT_X(s_instance, "AppConfiguration", "create the configuration before loading QML");
    // Keeps the QML engine from deleting an object that C++ owns.
    QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}

} // namespace quorvel
