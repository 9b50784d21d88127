/*
 * Holds the outcome of one capture and keeps the first answer, picture or none, dropping later
 * ones.
 */
#pragma once

#include <QtCore/QObject>
#include <QtGui/QImage>

#include <optional>

namespace quorvel {

// Answered exactly once; the waiting capture wakes on `answered`.
class EchoCaptureAnswer : public QObject
{
    Q_OBJECT

public:
    void answer(std::optional<QImage> image)
    {
        if (m_done)
            return;
        // Set before the signal goes out, so a slot that calls back in finds the answer already
        // taken.
        m_done = true;
        m_image = std::move(image);
        Q_EMIT answered();
    }
    bool isDone() const { return m_done; }
    std::optional<QImage> image() const { return m_image; }

Q_SIGNALS:
    void answered();

private:
    bool m_done = false;
    std::optional<QImage> m_image;
};

} // namespace quorvel
