// The flight probe's verdict over hand-made samples, the project it centres, and its report's text.
#include "DodorFlightProbe.h"

#include <gtest/gtest.h>

using namespace quorvel;
using DodorFlightProbe::Sample;

namespace {

// Samples 50 ms apart with these scales and blends.
QList<Sample> samples(std::initializer_list<double> scales, std::initializer_list<double> blends = {})
{
    QList<Sample> list;
    qint64 ms = 0;
    auto blend = blends.begin();
    for (const double scale : scales) {
        list << Sample{ms, scale, QPointF(), blend != blends.end() ? *blend++ : 0.5};
        ms += 50;
    }
    return list;
}

struct FlightCase
{
    const char *name;
    QList<Sample> samples;
    double start;
    double end;
    qint64 flightMs;
    bool monotonic;
    int partial;
    bool passed;
};

class DodorFlightAnalysisTest : public ::testing::TestWithParam<FlightCase>
{
};

TEST_P(DodorFlightAnalysisTest, TimeDirectionAndFade)
{
    const FlightCase &c = GetParam();
    const DodorFlightProbe::Analysis analysis = DodorFlightProbe::analyse(c.samples, c.start, c.end);
    EXPECT_EQ(analysis.flightMs, c.flightMs);
    EXPECT_EQ(analysis.monotonic, c.monotonic);
    EXPECT_EQ(analysis.partialDimFrames, c.partial);
    EXPECT_EQ(analysis.passed(), c.passed);
    const QStringList lines = DodorFlightProbe::analysisLines(c.samples, c.start, c.end);
    EXPECT_EQ(lines.constLast() == QStringLiteral("PASS"), c.passed);
    if (!c.passed)
        EXPECT_EQ(lines.constLast(), QStringLiteral("FAILED — expected a ≥400 ms monotonic flight with a fading backdrop"));
}

QList<Sample> timed(std::initializer_list<std::pair<qint64, double>> points)
{
    QList<Sample> list;
    for (const auto &[ms, scale] : points)
        list << Sample{ms, scale, QPointF(), 0.5};
    return list;
}

INSTANTIATE_TEST_SUITE_P(
    Flights, DodorFlightAnalysisTest,
    ::testing::Values(
        // Moving from the sample before the first move (0 ms) to the last move.
        FlightCase{"exactly400", timed({{0, 1.0}, {100, 1.1}, {400, 1.2}, {500, 1.2}}), 1.0, 1.2, 400, true, 4, true},
        FlightCase{"ms399", timed({{0, 1.0}, {100, 1.1}, {399, 1.2}, {500, 1.2}}), 1.0, 1.2, 399, true, 4, false},
        // Steps within 0.0005 are no movement; so no flight at all, though monotonic.
        FlightCase{"tinySteps", samples({1.0, 1.00049, 1.00098, 1.00147}), 1.0, 1.00147, 0, true, 4, false},
        // A step back within 0.0005 while zooming in still counts as monotonic; a larger one does not.
        FlightCase{"smallBack", timed({{0, 1.0}, {200, 1.5}, {400, 1.4996}, {450, 2.0}}), 1.0, 2.0, 450, true, 4, true},
        FlightCase{"bigBack", timed({{0, 1.0}, {200, 1.5}, {400, 1.4}, {450, 2.0}}), 1.0, 2.0, 450, false, 4, false},
        // Zooming out: the scale may only fall.
        FlightCase{"zoomOut", timed({{0, 2.0}, {200, 1.5}, {500, 1.0}}), 2.0, 1.0, 500, true, 3, true},
        FlightCase{"zoomOutRise", timed({{0, 2.0}, {200, 1.5}, {300, 1.6}, {500, 1.0}}), 2.0, 1.0, 500, false, 4, false},
        // Equal start and end scales read as zooming in: a fall breaks it.
        FlightCase{"equalScales", timed({{0, 1.0}, {200, 0.9}, {500, 1.0}}), 1.0, 1.0, 500, false, 3, false},
        // Blends of exactly 0.02 and 0.98 are not partial: two partial frames fail, three pass.
        FlightCase{"twoPartial", samples({1.0, 1.2, 1.4, 1.6, 1.8, 2.0, 2.2, 2.4, 2.6}, {0, 0.02, 0.5, 0.7, 0.98, 1, 1, 1, 1}),
                   1.0, 2.6, 400, true, 2, false},
        FlightCase{"threePartial", samples({1.0, 1.2, 1.4, 1.6, 1.8, 2.0, 2.2, 2.4, 2.6}, {0, 0.03, 0.5, 0.97, 0.98, 1, 1, 1, 1}),
                   1.0, 2.6, 400, true, 3, true},
        FlightCase{"oneSample", samples({1.0}), 1.0, 1.0, 0, true, 1, false}),
    [](const ::testing::TestParamInfo<FlightCase> &info) { return std::string(info.param.name); });

DodorMapNode projectNode(const char *id, qint64 count, bool unfiled = false)
{
    DodorMapNode node;
    node.id = QString::fromLatin1(id);
    node.kind = DodorMapNode::Kind::project();
    node.label = node.id;
    node.entryCount = count;
    node.isUnfiled = unfiled;
    return node;
}

TEST(DodorFlightProbeTest, CentresTheFullestProjectTiesToTheGreaterIdNeverTheUnfiledNotes)
{
    DodorMapNode theme = projectNode("theme", 99);
    theme.kind = DodorMapNode::Kind::theme(QStringLiteral("b"));
    const QList<DodorMapNode> nodes = {projectNode("unfiled", 500, true), theme, projectNode("a", 7),
                                       projectNode("c", 7), projectNode("b", 7), projectNode("d", 3)};
    ASSERT_TRUE(DodorFlightProbe::chooseProject(nodes));
    EXPECT_EQ(DodorFlightProbe::chooseProject(nodes)->id, QStringLiteral("c"));
    EXPECT_FALSE(DodorFlightProbe::chooseProject({projectNode("unfiled", 500, true), theme}));
}

TEST(DodorFlightProbeTest, SampleLinesAndSummaryInTheirFormatAndTheFileEndsWithANewline)
{
    const QList<Sample> flight = {Sample{0, 1.0, QPointF(12.4, -3.6), 0}, Sample{1150, 1.25, QPointF(100, 200), 0.5}};
    const QStringList lines = DodorFlightProbe::analysisLines(flight, 1.0, 1.25);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("   0 ms  scale 1.000  focus (12, -4)  dim 0.00"));
    EXPECT_EQ(lines[1], QStringLiteral("1150 ms  scale 1.250  focus (100, 200)  dim 0.50"));
    EXPECT_EQ(lines[2], QStringLiteral("scale 1.000 → 1.250, flight 1150 ms, monotonic, 1 frames of partial dim"));
    EXPECT_EQ(DodorFlightProbe::reportText({QStringLiteral("a"), QStringLiteral("PASS")}), QByteArray("a\nPASS\n"));
}

} // namespace
