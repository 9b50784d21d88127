// Qt headers reached by a fifth to a half of all units, each costing 0.1 to 0.35 s to parse again per unit:
// the JSON and CBOR values (QVariantList brings them too), futures and threads (with std::future and the
// waits), and the URL, folder, expression and timer classes. Part of the shared precompiled headers in
// unity builds only (cmake/ProjectOptions.cmake).
#pragma once

#include <QtCore/QDir>
#include <QtCore/QFuture>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
