#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

namespace quorvel {

// A caption over the half-open span [start, end) of a video, in seconds.
struct IntroCaption
{
    double start = 0;
    double end = 0;
    QString text;

    friend bool operator==(const IntroCaption &, const IntroCaption &) = default;
};

// One captioned video of the intro tour. Videos live under the build setting TUVO_INTRO_VIDEO_BASE_URL.
struct IntroStory
{
    QString id;
    QString title;
    QString platform;
    QString icon;
    double duration = 0;
    QUrl videoURL;
    QString posterAssetName;
    QStringList instructions;
    QList<IntroCaption> captions;

    static const IntroStory &welcome();
    // Capture, save, watch, connections, mac-island, meetings, offload.
    static const QList<IntroStory> &featureStories();

    // The first caption covering `seconds`; gaps show nothing.
    std::optional<QString> caption(double seconds) const;
    // The last caption begun by `seconds` (it stays up through the gap after it), for a finite time
    // from 0 to `duration`.
    std::optional<QString> lastCaption(double seconds) const;

    friend bool operator==(const IntroStory &, const IntroStory &) = default;
};

} // namespace quorvel
