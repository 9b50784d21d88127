// The sleeping-calls check over a small fixture tree: each kind of real-time sleep is named by its file and line,
// waits for a condition, a manual clock's sleeps and what is only mentioned pass, the bench folder is left out,
// and an allowance holds while its call stands and fails once it is gone.
#include "TestSleeps.h"
#include "FixtureTreeTest.h"


#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace test_sleeps {

class TestSleepsTest : public quorvel::layout::FixtureTreeTest
{
protected:
    QStringList problems()
    {
        return said(quorvel::layout::sleepingCalls(m_folder.filePath(u"tests"_s), m_folder.filePath(u"allowed.txt"_s)));
    }

    // Repeats the remedy text of TestSleeps.cpp word for word, so the two must change together.
    // The place is given relative to tests/, as in "Platform/WireTest.cpp:3".
    static QString sleeps(const QString &where, const QString &what)
    {
        return where + u": calls "_s + what
            + u", which sleeps for real time: wait for the condition it means (test::waitUntil), or settle the event "
              "loop after a round trip (test::settleEvents) to see that nothing happens"_s;
    }

};

TEST_F(TestSleepsTest, EachKindOfSleepIsNamedAndWaitsForAConditionPass)
{
    write(u"allowed.txt"_s, "# none\n");
    write(u"tests/Platform/WireTest.cpp"_s,
          "void waits()\n{\n"
          "    QTest::qWait(5);\n"
          "    QTest::qWaitFor([] { return done; });\n"
          "    QThread::msleep(20); QThread::sleep(1);\n"
          "    usleep(1000);\n"
          "    ::nanosleep(&span, nullptr);\n"
          "    std::this_thread::sleep_for(10ms);\n"
          "    co_await QCoro::sleepFor(1ms);\n"
          "    sleep(2);\n"
          "    QTest::qSleep(3); QThread::usleep(4);\n"
          "}\n");
    // The declarations have no digit after the bracket, and the clock calls have "." or "->"
    // before sleep, so the pattern for the C library's sleep refuses them. The shell command has
    // no bracket after sleep at all.
    write(u"tests/support/Clock.h"_s,
          "QCoro::Task<> sleep(Duration duration) override;\n"
          "QCoro::Task<> ManualClock::sleep(Duration duration)\n"
          "co_await clock.sleep(1s); co_await m_clock->sleep(2s);\n"
          "// QTest::qWait(10) is what this replaces\n"
          "process.start(u\"/bin/sleep\"_s, {u\"300\"_s}); script = \"sleep 0.2; echo started\";\n"
          "test::waitUntil([&] { return QTest::qWaitForWindowExposed(window); });\n");
    // This call would match if the file were read, so its absence from the expected list shows
    // that bench/ is skipped.
    write(u"tests/bench/SpeedBench.cpp"_s, "void pace() { QTest::qWait(200); }\n");
    EXPECT_EQ(problems(), (QStringList{
                              sleeps(u"Platform/WireTest.cpp:3"_s, u"QTest::qWait()"_s),
                              sleeps(u"Platform/WireTest.cpp:5"_s, u"QThread::msleep()"_s),
                              sleeps(u"Platform/WireTest.cpp:5"_s, u"QThread::sleep()"_s),
                              sleeps(u"Platform/WireTest.cpp:6"_s, u"usleep()"_s),
                              sleeps(u"Platform/WireTest.cpp:7"_s, u"nanosleep()"_s),
                              sleeps(u"Platform/WireTest.cpp:8"_s, u"std::this_thread::sleep_for()"_s),
                              sleeps(u"Platform/WireTest.cpp:9"_s, u"QCoro::sleepFor()"_s),
                              sleeps(u"Platform/WireTest.cpp:10"_s, u"sleep()"_s),
                              sleeps(u"Platform/WireTest.cpp:11"_s, u"QTest::qSleep()"_s),
                              sleeps(u"Platform/WireTest.cpp:11"_s, u"QThread::usleep()"_s),
                          }));
}

TEST_F(TestSleepsTest, AnAllowanceHoldsWhileItsCallStandsAndFailsOnceGone)
{
    // The first entry matches the call in Device.h, the second names a file that is not there, and
    // the third has two fields where three are needed.
    write(u"allowed.txt"_s, "support/Device.h | usleep() | paces a real device\n"
                            "support/Gone.h | QTest::qWait() | was here once\n"
                            "support/Device.h | no reason given\n");
    write(u"tests/support/Device.h"_s, "void pace() { usleep(500); }\n");
    EXPECT_EQ(problems(),
              (QStringList{
                  u"allowed.txt:3: is not \"<file> | <what is called> | <why it must pace real time>\""_s,
                  u"allowed.txt:2: allows support/Gone.h to call QTest::qWait(), which it no longer does: take the line out"_s,
              }));
}

} // namespace test_sleeps
