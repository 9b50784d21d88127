/*
 * Resolves the output folder afresh on each call; an empty variable counts like an unset one.
 */
#include "TestOutput.h"

#include <QtCore/QDir>

namespace quorvel::test {

QString testOutputFolder()
{
    QString folder = qEnvironmentVariable("TUVO_TEST_OUTPUT");
    if (folder.isEmpty())
        folder = QDir::currentPath() + QStringLiteral("/test-output");
    QDir().mkpath(folder);
    return folder;
}

} // namespace quorvel::test
