#pragma once

#include "dictation/DictationRecord.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

namespace quorvel {

class SupabaseService;

// The dictation calls of the backend: so far the rows of "dictations" (reading the newest, deleting one,
// deleting all of the signed-in user). Lives on the UI thread.
class DictationService
{
public:
    static constexpr auto table = u"dictations";

    explicit DictationService(SupabaseService &gateway);

    // Built over the shared gateway on first use.
    static DictationService &shared();

    // The newest rows, newest first, without those that have no cleaned text. Which rows come back is the
    // backend's decision for the signed-in user. One undecodable row fails the read; the client's error
    // passes unchanged.
    QCoro::Task<QList<DictationRecord>> fetchRecent(int limit);
    // Neither delete touches the local history or the recent list.
    QCoro::Task<> deleteDictation(QUuid id);
    // Throws DictationError(notAuthenticated) when signed out, before anything is sent.
    QCoro::Task<> deleteAll();

private:
    QPointer<SupabaseService> m_gateway;
};

} // namespace quorvel
