#include "TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtGlobal>

namespace quorvel::test {

void isolateUserFolders()
{
    static QTemporaryDir root;
    const QString base = root.path();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString path = base + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        qputenv(name, path.toUtf8());
    }
    // Without a runtime folder Qt makes "runtime-<user>" and PulseAudio's clients "pulse-<random>" in the
    // temporary folder and leave them there; a private one goes with the rest.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = base + QStringLiteral("/XDG_RUNTIME_DIR");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    }
    for (const char *name : {"TUVO_BACKEND_URL", "TUVO_BACKEND_ANON_KEY"})
        qunsetenv(name);
}

} // namespace quorvel::test
