/*
 * Signs addresses for stored pictures and tracks which picture the lightbox shows. load empties
 * the old address, raises the generation and starts run, which publishes its result only if the
 * object still exists, its generation is still current and the user is the one it began with.
 * accountChanged raises the generation too, which makes a running request stale. The signing
 * service and the current user come in as two functions, so the same logic works with
 * replacements.
 */
#include "SignedImageState.h"

#include "gateway/RecordingsBucket.h"
#include "gateway/SupabaseService.h"
#include "support/FireAndForget.h"
#include "support/UuidSource.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace quorvel {

namespace {
// A local static is built on first use, so it does not depend on the initialisation order of other
// files.
std::optional<SignedImageState::Collaborators> &replacedCollaborators()
{
    static std::optional<SignedImageState::Collaborators> replaced;
    return replaced;
}
} // namespace

void SignedImageState::replaceAppCollaborators(std::optional<Collaborators> collaborators)
{
    replacedCollaborators() = std::move(collaborators);
}

SignedImageState::Collaborators SignedImageState::appCollaborators()
{
    // The caller gets a copy, so a later replacement does not reach objects that already exist.
    if (replacedCollaborators())
        return *replacedCollaborators();
    static RecordingsBucket *const bucket = new RecordingsBucket(SupabaseService::shared(), UuidSource::system());
    return {[](QString path) { return bucket->mediaSource(std::move(path)); },
            [] { return SupabaseService::shared().currentUserId(); }};
}

SignedImageState::SignedImageState(QObject *parent)
    : SignedImageState(appCollaborators(), parent)
{
    // With replacements in place the object does not listen to the real service, so accountChanged
    // has to be called from outside.
    if (replacedCollaborators())
        return;
    connect(&SupabaseService::shared(), &SupabaseService::currentUserChanged, this, [this] {
        // Only a change of account counts, not the same user published again.
        const std::optional<QUuid> user = m_collaborators.currentUserId();
        if (user != m_lastUser)
            accountChanged();
    });
}

SignedImageState::SignedImageState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{
    m_lastUser = m_collaborators.currentUserId ? m_collaborators.currentUserId() : std::nullopt;
}

void SignedImageState::setPath(const QString &path)
{
    if (m_path == path)
        return;
    m_path = path;
    Q_EMIT pathChanged();
    load();
}

void SignedImageState::setUrl(const QUrl &url)
{
    if (m_url == url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
}

void SignedImageState::setSigning(bool signing, bool failed)
{
    if (m_signing == signing && m_failed == failed)
        return;
    m_signing = signing;
    m_failed = failed;
    Q_EMIT signingChanged();
}

void SignedImageState::load()
{
    setUrl({});
    if (m_path.isEmpty() || !m_collaborators.mediaSource) {
        setSigning(false, false);
        return;
    }
    setSigning(true, false);
    // With the generation at 4 this run gets 5; another load makes it 6, and the run holding 5
    // drops its result.
    fireAndForget(run(++m_generation, m_path), QStringLiteral("signed image"));
}

void SignedImageState::accountChanged()
{
    ++m_generation;
    m_lastUser = m_collaborators.currentUserId ? m_collaborators.currentUserId() : std::nullopt;
    setUrl({});
    // The stale run no longer touches the flags, so signing has to be ended here.
    setSigning(false, false);
    Q_EMIT accountLeft();
}

QCoro::Task<> SignedImageState::run(quint64 generation, QString path)
{
    // After the wait the object is reached only through this pointer, since it may have been
    // destroyed meanwhile.
    QPointer<SignedImageState> self(this);
    const std::optional<QUuid> user = m_collaborators.currentUserId();
    QUrl signedUrl;
    try {
        QCoro::Task<QUrl> signing = m_collaborators.mediaSource(path);
        signedUrl = co_await std::move(signing);
    } catch (...) {
        // Signed out, refused, offline or the account changed meanwhile: nothing to show, and nothing coming.
        if (self && self->m_generation == generation)
            self->setSigning(false, true);
        co_return;
    }
    if (!self || self->m_generation != generation)
        co_return;
    // Catches a change of user that has not yet come through accountChanged. It does not count as
    // a failure.
    if (self->m_collaborators.currentUserId() != user) {
        self->setSigning(false, false);
        co_return;
    }
    // The address is set before signing ends, so a view never sees a finished load with an empty
    // address in between.
    self->setUrl(signedUrl);
    self->setSigning(false, false);
}

ImageLightboxState::ImageLightboxState(QObject *parent)
    : QObject(parent)
{
}

void ImageLightboxState::setPaths(const QStringList &paths)
{
    if (m_paths == paths)
        return;
    m_paths = paths;
    // Keeps the index inside a shorter list: 4 becomes 2 for three paths, and an empty list gives
    // 0.
    m_index = std::clamp(m_index, 0, std::max(0, int(paths.size()) - 1));
    Q_EMIT changed();
}

QString ImageLightboxState::counter() const
{
    if (m_paths.size() < 2)
        return {};
    return QStringLiteral("%1 of %2").arg(m_index + 1).arg(m_paths.size());
}

void ImageLightboxState::start(int startIndex)
{
    m_index = std::clamp(startIndex, 0, std::max(0, int(m_paths.size()) - 1));
    Q_EMIT changed();
}

void ImageLightboxState::step(int delta)
{
    const int n = int(m_paths.size());
    if (n <= 1)
        return;
    // % keeps the sign of a negative number, hence the added n. With five pictures, -1 from index
    // 0 gives -1, then 4; +1 from index 4 gives 0.
    m_index = ((m_index + delta) % n + n) % n;
    Q_EMIT changed();
}

} // namespace quorvel
