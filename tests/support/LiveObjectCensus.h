#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

namespace quorvel::test {

// Counts the QObjects alive on the main thread by class while it exists, through Qt's object hooks (the
// ones object inspectors use), so a test can tell what a repeated action leaves behind. QML types count
// under their file's name without the engine's numbering. One at a time.
class LiveObjectCensus
{
public:
    LiveObjectCensus();
    ~LiveObjectCensus();
    LiveObjectCensus(const LiveObjectCensus &) = delete;
    LiveObjectCensus &operator=(const LiveObjectCensus &) = delete;

    // Live objects by class name now.
    QMap<QString, int> count() const;
    int total() const;

    // The classes that have more objects in `after` than in `before`, with how many more, most first.
    static QString growth(const QMap<QString, int> &before, const QMap<QString, int> &after, int *grown = nullptr);
};

} // namespace quorvel::test
