#pragma once

#include "ai/TranscriptionTest.h"

#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SupabaseService;

// The two calls on transcription_test_settings, with the signed-in session. Neither creates a row.
class TranscriptionTestService
{
public:
    enum class Input { dictation, voiceNote };

    explicit TranscriptionTestService(SupabaseService &service);

    // The user's row, or nothing when there is none; failures and undecodable rows are thrown.
    QCoro::Task<std::optional<TranscriptionTestSettings>> fetch(QUuid userId) const;
    // Writes only the column `input` names and returns the stored row (an error when there is none).
    QCoro::Task<TranscriptionTestSettings> update(TranscriptionTestSettings settings, Input input) const;

private:
    SupabaseService &m_service;
};

} // namespace quorvel
