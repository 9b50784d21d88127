#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqml.h>

#include <optional>

namespace quorvel {

// Turns the scrolling of a note page's Flickable into the flag that hides the actions pill: moving down
// by more than 2 px per change hides it, moving up, coming to rest or reaching the last 40 px shows it.
class MacPillScrollTracker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    Q_PROPERTY(bool hidden READ hidden WRITE setHidden NOTIFY hiddenChanged)

public:
    static constexpr double step = 2;
    static constexpr double nearEnd = 40;

    struct Position
    {
        double offset = 0;
        double toBottom = 0;
        friend bool operator==(const Position &, const Position &) = default;
    };

    explicit MacPillScrollTracker(QObject *parent = nullptr);

    // The new hidden flag for a move from `before` to `after`; none when it stays as it is.
    static std::optional<bool> reduce(bool isScrolling, Position before, Position after);

    QObject *flickable() const { return m_flickable; }
    void setFlickable(QObject *flickable);
    bool hidden() const { return m_hidden; }
    void setHidden(bool hidden);

    // The scroll phase: moving or at rest; at rest shows the pill.
    void scrollingChanged(bool scrolling);
    void moved(Position position);

Q_SIGNALS:
    void flickableChanged();
    void hiddenChanged();

private Q_SLOTS:
    void readMoving();
    void readGeometry();

private:
    Position readPosition() const;

    QPointer<QObject> m_flickable;
    bool m_hidden = false;
    bool m_isScrolling = false;
    std::optional<Position> m_position;
};

} // namespace quorvel
