#pragma once

#include <QtCore/QStringList>

namespace quorvel {

// Call detection for the whole run. So far only its start, which runs once; the poll of the processes
// using audio input and the detected-call prompt come with the call-detection work.
class CallDetectionService
{
public:
    static CallDetectionService &shared();

    void start();
    bool hasStarted() const { return m_hasStarted; }

private:
    bool m_hasStarted = false;
};

} // namespace quorvel
