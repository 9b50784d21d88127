#pragma once

#include "integrations/ClaudeCLI.h"
#include "secrets/InMemorySecretStore.h"

#include "ManualClock.h"
#include "TempFolderTest.h"

#include <QtCore/QFile>

namespace quorvel::test {

// A temporary home with a stub "claude" shell script and a ClaudeCLI over it, in virtual time.
class ClaudeStubTest : public TempFolderTest
{
protected:
    // Writes an executable script (or a plain file when `executable` is false) below the home.
    QString writeScript(const QString &relativePath, const QByteArray &body, bool executable = true)
    {
        const QString path = pathTo(relativePath);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner : QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // The stub every test of the tool's state uses: answers --version and auth status.
    QString writeClaude(bool loggedIn)
    {
        return writeScript(QStringLiteral(".local/bin/claude"),
                           QByteArray("case \"$1\" in\n"
                                      "  --version) echo '2.1.3 (Claude Code)' ;;\n"
                                      "  auth) echo '{\"loggedIn\": ") +
                               (loggedIn ? "true" : "false") + "}' ;;\n  *) env ;;\nesac\n");
    }

    std::unique_ptr<ClaudeCLI> makeCli(QStringList arguments = {}, QProcessEnvironment environment = {})
    {
        if (environment.isEmpty())
            environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        ClaudeCLI::Context context{folder(), std::move(arguments), std::move(environment), &secrets, &clock};
        return std::make_unique<ClaudeCLI>(std::move(context));
    }

    ManualClock clock;
    InMemorySecretStore secrets;
};

} // namespace quorvel::test
