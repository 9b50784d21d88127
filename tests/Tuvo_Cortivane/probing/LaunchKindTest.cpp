/*
 * Checks which command lines count as a normal launch and which ask for a headless run.
 */
#include "LaunchKind.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(LaunchKindTest, HeadlessPrefixesAfterTheProgramPath)
{
    const QString program = QStringLiteral("/usr/bin/tuvo-cortivane");
    // One matching argument at any place after the program is enough. Prefixes are matched whole
    // and with case: --spike is normal though --spike-sphere is not, and --PROBE-x is normal too.
    const std::vector<std::pair<QStringList, bool>> cases{
        {{program}, true},
        {{}, true},
        {{program, QStringLiteral("--probe-upload-queue")}, false},
        {{program, QStringLiteral("--demo-pending-captures")}, false},
        {{program, QStringLiteral("--snapshot")}, false},
        {{program, QStringLiteral("--snapshot-main")}, false},
        {{program, QStringLiteral("--spike-sphere")}, false},
        {{program, QStringLiteral("--spike")}, true},
        {{program, QStringLiteral("--verbose"), QStringLiteral("--demo-x")}, false},
        {{program, QStringLiteral("-demo-x"), QStringLiteral("--PROBE-x")}, true},
        // The program path itself never counts.
        {{QStringLiteral("--demo-build/tuvo-cortivane")}, true},
    };
    for (const auto &[arguments, normal] : cases)
        EXPECT_EQ(isNormalLaunch(arguments), normal) << arguments.join(u' ').toStdString();
}
