#pragma once

#include <QtCore/QtGlobal>

// Tuning of the map and board canvases: plain records whose default values are the shipped tuning.

namespace quorvel {

struct DodorMapTuning
{
    double projectRadiusMin = 9;
    double projectRadiusSpan = 17;
    double themeRadiusMin = 3;
    double themeRadiusSpan = 5;
    double documentRadius = 6.5;
    double taskRadius = 3.5;
    double documentSearchHitRadius = 8;
    double semanticCosineFloor = 0.5;
    double minRelatedStrength = 0.25;
    int maxRelatedPerProject = 3;
    double unfiledEdgeFactor = 0.6;
    double degenerateSpan = 0.02;
    double degenerateFallbackStrength = 0.5;
    double areaStrengthPerShared = 0.5;
    int bridgeSaturationCount = 15;
    double oneSidedEdgeOpacity = 0.45;

    // The one shared default the dodor map builds with ("default" itself is a keyword).
    static const DodorMapTuning &defaultTuning()
    {
        static const DodorMapTuning tuning;
        return tuning;
    }

    bool operator==(const DodorMapTuning &) const = default;
};

struct ConstellationTuning
{
    int ring1LinkCap = 8;
    int ring2LinkCap = 16;
    double ringBase = 150;
    double ringGrowth = 130;
    double ringPerNode = 6;
    double treeBase = 300;
    double treeStep = 260;
    double minWedge = 0.1;

    // The shared default, handed out as a copy so changing it never changes the default.
    static ConstellationTuning standard()
    {
        static const ConstellationTuning tuning;
        return tuning;
    }

    // Radius of ring `ringIndex` (0 for the first) holding `recordCount` records.
    double ringRadius(qsizetype ringIndex, qsizetype recordCount) const
    {
        return ringBase + ringGrowth * double(ringIndex) + ringPerNode * double(recordCount);
    }

    // Radius of tree depth `depth` (1 for the first ring; every depth below 2 gives treeBase).
    double treeRadius(qsizetype depth) const { return treeBase + treeStep * double(depth > 1 ? depth - 1 : 0); }

    bool operator==(const ConstellationTuning &) const = default;
};

struct SimTuning
{
    double chargeProject = -2200;
    double chargeTheme = -140;
    double springStiffnessParent = 0.9;
    double springStiffnessRelated = 0.25;
    double velocityDecay = 0.68;
    double alphaDecayPerSecond = 2.2;
    double alphaFloor = 0.005;
    int collisionPasses = 2;
    double seedBaseRadius = 60;
    double seedRadiusGrowth = 85;
    double relatedRestBase = 180;
    double relatedRestPull = 90;
    double parentRestPadding = 26;
    double seedAngleJitter = 0.35;
    double themeSeedRingPadding = 22;
    double projectCollisionPadding = 14;
    double themeCollisionPadding = 2;
    double parentRadiusFallback = 20;
    double radialStiffness = 0.05;
    double chargeDocument = -300;
    double chargeTask = -120;
    double siblingSpread = 11;
    double projectChargePerEntry = -45;

    // The shared default ("default" itself is a keyword).
    static const SimTuning &defaultTuning()
    {
        static const SimTuning tuning;
        return tuning;
    }

    bool operator==(const SimTuning &) const = default;
};

// Starting values of the canvas engine's motion that are not plain zero or one.
struct DodorMapCanvasEngineDefaults
{
    static constexpr double cameraResponse = 0.4;
    static constexpr double emphasisBlend = 1.0;
    static constexpr double emphasisResponse = 0.75;
};

struct ForceSimulationDefaults
{
    static constexpr double initialAlpha = 1.0;
};

} // namespace quorvel
