// A stall's stack as the walk's watchdog writes it (a file and an offset per frame) comes back with the frames of the
// app's own files named by their function, every file read once however many stalls name it.
#include "ControlWalkRun.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// A function of this program, found by its name in the stack.
[[gnu::noinline]] int framedFunctionOfThisTest(int value)
{
    return value * 3 + 1;
}

// "  at <file>(+0x<offset>) [0x<address>]", as backtrace_symbols writes a frame of a file whose symbols are not exported.
QString frameOf(const void *address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return {};
    const auto offset = quintptr(address) - quintptr(info.dli_fbase);
    return u"  at "_s + QCoreApplication::applicationFilePath() + u"(+0x"_s + QString::number(offset, 16) + u") [0x"_s
           + QString::number(quintptr(address), 16) + u']';
}

TEST(StallStackNamesTest, FramesOfTheAppsOwnFilesAreNamedByTheirFunction)
{
    ASSERT_EQ(framedFunctionOfThisTest(2), 7);
    const QString own = frameOf(reinterpret_cast<const void *>(&framedFunctionOfThisTest));
    ASSERT_FALSE(own.isEmpty());
    const QString system = u"  at /lib/x86_64-linux-gnu/libc.so.6(+0x3c050) [0x7f14b685a050]"_s;
    QStringList stalls{u"stall 120 ms, after step 3 press mainWindow x"_s + u'\n' + system + u'\n' + own,
                       u"stall 140 ms, after step 9 press mainWindow y"_s + u'\n' + own};
    nameFrames(stalls);
    ASSERT_EQ(stalls.size(), 2);
    for (const QString &stall : std::as_const(stalls)) {
        EXPECT_TRUE(stall.contains(u"\n  at quorvel::test::(anonymous namespace)::framedFunctionOfThisTest(int)"_s))
            << stall.toStdString();
        EXPECT_FALSE(stall.contains(u"(+0x"_s + own.section(u"(+0x"_s, 1).section(u')', 0, 0) + u')'))
            << stall.toStdString();
    }
    EXPECT_TRUE(stalls.first().contains(system)) << "a system library's frame stays as written";
    EXPECT_TRUE(stalls.first().startsWith(u"stall 120 ms, after step 3"_s));
}

} // namespace
} // namespace quorvel::test
