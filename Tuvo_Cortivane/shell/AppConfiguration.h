#pragma once

#include "gateway/BackendSettings.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

// What the app was started with, for the window to show: whether a backend is configured and,
// if not, the sentence saying what is missing.
class AppConfiguration : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool backendConfigured READ backendConfigured CONSTANT)
    Q_PROPERTY(QString backendProblem READ backendProblem CONSTANT)

public:
    explicit AppConfiguration(BackendSettings settings, QObject *parent = nullptr);
    ~AppConfiguration() override;

    bool backendConfigured() const { return m_settings.isComplete(); }
    QString backendProblem() const { return m_settings.problemSentence(); }
    const BackendSettings &backendSettings() const { return m_settings; }

    // The instance QML sees; owned by C++ and set before the window loads.
    static AppConfiguration *instance();
    static AppConfiguration *create(QQmlEngine *, QJSEngine *);

private:
    BackendSettings m_settings;
};

} // namespace quorvel
