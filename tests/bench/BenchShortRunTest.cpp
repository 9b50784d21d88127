// What counts as a benchmark that ended with its figures, and the list the build hands the runner.
#include "BenchShortRun.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::bench {
namespace {

const QByteArray kFigures = R"({"context":{},"benchmarks":[{"name":"BM_A","real_time":1.5},{"name":"BM_B","real_time":2}]})";
// Well-formed JSON with an entry marked as failed, to show that parsing alone does not make a run
// pass. The two raw literals join into one string.
const QByteArray kFailedFigures = R"({"context":{},"benchmarks":[{"name":"BM_Transcription/iterations:1",)"
                                  R"("error_occurred":true,"error_message":"the transcription failed"}]})";

ShortRun google()
{
    return ShortRun{.name = u"SomeBench"_s, .program = u"/build/bench/SomeBench"_s, .googleBenchmark = true};
}

// Leaves googleBenchmark at its default of false, so verdict() looks for the figure line in the
// output. The defaults describe a program that declares a pattern but no over-budget status; rows
// override just what they test.
ShortRun plain(std::optional<int> overBudgetExit = std::nullopt, QString figure = u"^exec to main window mapped: "_s)
{
    return ShortRun{.name = u"StartBench"_s,
                    .program = u"/build/bench/StartBench"_s,
                    .figure = std::move(figure),
                    .overBudgetExit = overBudgetExit};
}

// One row of the table: a declared run, how it ended, and the reason expected from verdict().
struct VerdictCase
{
    // Also becomes the suffix of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char *name;
    ShortRun run;
    RunEnd end;
    // Part of the reason given; empty for a run that ended with its figures.
    QString reason;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// VerdictCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const VerdictCase &row, std::ostream *out)
{
    *out << row.name;
}

class BenchShortRunVerdict : public ::testing::TestWithParam<VerdictCase>
{
};

TEST_P(BenchShortRunVerdict, NamesWhatIsMissing)
{
    const VerdictCase &row = GetParam();
    const QString reason = verdict(row.run, row.end);
    // An empty reason needs its own branch: every string contains the empty string, so the check
    // below would pass whatever verdict() returned.
    if (row.reason.isEmpty())
        EXPECT_EQ(reason, QString());
    else
        EXPECT_TRUE(reason.contains(row.reason)) << reason.toStdString();
}

// The figure stands on the second line, so rows using this pass only if the pattern's ^ matches
// after a newline.
const QByteArray kStartLines = "run 1: 236 ms\nexec to main window mapped: min 236 ms, median 236 ms, max 236 ms: OVER\n";

// Several rows carry two signs at once to fix the order of checks in verdict(). The crashed and
// timed-out runs have good figures and still fail, and google_failing reports its status rather
// than the failed benchmark. Exit status 3 is tried three ways: declared with a figure line it
// passes, undeclared it gives "status 3", and declared without the line it gives "no figure line".
INSTANTIATE_TEST_SUITE_P(
    Runs, BenchShortRunVerdict,
    ::testing::Values(
        VerdictCase{"google_with_its_figures", google(), RunEnd{.figures = kFigures}, {}},
        VerdictCase{"google_failing", google(), RunEnd{.exitStatus = 1, .figures = kFailedFigures}, u"status 1"_s},
        VerdictCase{"google_with_a_failed_benchmark", google(), RunEnd{.figures = kFailedFigures},
                    u"BM_Transcription/iterations:1 failed: the transcription failed"_s},
        VerdictCase{"google_without_figures", google(), RunEnd{.output = "Failed to match any benchmarks\n"},
                    u"wrote no figures"_s},
        VerdictCase{"google_running_none", google(), RunEnd{.figures = R"({"context":{},"benchmarks":[]})"},
                    u"ran no benchmark"_s},
        VerdictCase{"google_with_broken_figures", google(), RunEnd{.figures = R"({"benchmarks":[{"name")"},
                    u"not JSON"_s},
        VerdictCase{"plain_with_its_figure", plain(), RunEnd{.output = kStartLines}, {}},
        VerdictCase{"plain_over_its_budget", plain(3), RunEnd{.exitStatus = 3, .output = kStartLines}, {}},
        VerdictCase{"plain_over_a_budget_it_does_not_declare", plain(), RunEnd{.exitStatus = 3, .output = kStartLines},
                    u"status 3"_s},
        VerdictCase{"plain_failing_with_its_over_budget_status", plain(3),
                    RunEnd{.exitStatus = 3, .output = "the app showed no window\n"}, u"no figure line"_s},
        VerdictCase{"plain_without_its_figure", plain(), RunEnd{.output = "run 1: 236 ms\n"}, u"no figure line"_s},
        VerdictCase{"plain_given_too_few_arguments", plain(),
                    RunEnd{.exitStatus = 2, .output = "usage: StartBench <path to tuvo-cortivane> [runs]\n"}, u"status 2"_s},
        VerdictCase{"plain_declaring_no_figure", plain(std::nullopt, {}), RunEnd{.output = kStartLines},
                    u"figure line is not declared"_s},
        VerdictCase{"timed_out", plain(), RunEnd{.timedOut = true, .crashed = false, .output = kStartLines},
                    u"time limit"_s},
        VerdictCase{"crashed", google(), RunEnd{.crashed = true, .figures = kFigures}, u"crashed"_s},
        VerdictCase{"not_started", google(), RunEnd{.startProblem = u"No such file or directory"_s},
                    u"did not start: No such file or directory"_s}),
    [](const ::testing::TestParamInfo<VerdictCase> &info) { return std::string(info.param.name); });

TEST(BenchShortRunList, ReadsEachProgramWithItsArgumentsFigureAndOverBudgetStatus)
{
    QString problem;
    // The two blocks differ in kind and in their optional lines, so a detail attached to the wrong
    // program would show in the checks below.
    const QList<ShortRun> runs = readShortRuns("bench NoteFilterBench google /b/bench/NoteFilterBench\n"
                                               "arg --benchmark_min_time=0\n"
                                               "arg --benchmark_repetitions=1\n"
                                               "bench HeavyAccountBench plain /b/my bench/HeavyAccountBench\n"
                                               "arg /b/app/tuvo-cortivane\n"
                                               "arg 1\n"
                                               "figure ^Dashboard after its click, slowest of \n"
                                               "over-budget-exit 3\n",
                                               problem);
    EXPECT_EQ(problem, QString());
    // Asserted rather than expected, because the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].name, u"NoteFilterBench"_s);
    EXPECT_TRUE(runs[0].googleBenchmark);
    EXPECT_EQ(runs[0].arguments, (QStringList{u"--benchmark_min_time=0"_s, u"--benchmark_repetitions=1"_s}));
    // Unset is distinct from 0: no status was declared for this program.
    EXPECT_EQ(runs[0].overBudgetExit, std::nullopt);
    // The space inside the path must survive the splitting of the bench line.
    EXPECT_EQ(runs[1].program, u"/b/my bench/HeavyAccountBench"_s);
    EXPECT_FALSE(runs[1].googleBenchmark);
    EXPECT_EQ(runs[1].arguments, (QStringList{u"/b/app/tuvo-cortivane"_s, u"1"_s}));
    // The trailing space is part of the pattern; values are taken as written, without trimming.
    EXPECT_EQ(runs[1].figure, u"^Dashboard after its click, slowest of "_s);
    EXPECT_EQ(runs[1].overBudgetExit, 3);
}

TEST(BenchShortRunList, NamesALineItDoesNotUnderstand)
{
    QString problem;
    // Keys are compared whole, so "args" does not pass as "arg". The bench line before it is
    // valid, which makes the reported number 2 and shows that counting starts at 1.
    readShortRuns("bench A google /b/A\nargs --x\n", problem);
    EXPECT_EQ(problem, u"line 2 of the list of benchmarks is not understood: args --x"_s);
    readShortRuns("arg --before-any-bench\n", problem);
    EXPECT_TRUE(problem.contains(u"line 1"_s)) << problem.toStdString();
}

} // namespace
} // namespace quorvel::bench
