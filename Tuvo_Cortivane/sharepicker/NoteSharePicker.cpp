/*
 * Carries out the three share actions on the current text: copying, mailing and saving. Mailing
 * runs a coroutine that asks the desktop portal and reports through a callback, which falls back
 * to a mail link when nothing opened. Saving writes on a worker thread and comes back to the
 * picker's thread to emit saved or failed. Both take copies of the text at the start, so later
 * edits don't change what is sent or written.
 */
#include "NoteSharePicker.h"

#include "DesktopPortalRequest.h"
#include "NotePasteboard.h"
#include "SafeLinkOpener.h"
#include "support/FireAndForget.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// An empty answer means the file was written; otherwise the reason.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    // Writes to a temporary file that replaces the target only on commit, so a failed write leaves
    // an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size())
        return file.errorString();
    if (!file.commit())
        return file.errorString();
    return {};
}

// The portal's Response decides, not its taking the call: a request it ends (no mail program behind it), or none
// within the bound, opened nothing; the user closing its chooser is their own choice. Parameters by value: the
// coroutine outlives its caller.
QCoro::Task<> composeThroughPortal(QDBusConnection bus, std::chrono::milliseconds limit, QString body,
                                   std::function<void(bool)> done)
{
    DesktopPortalRequest request(bus);
    bool late = false;
    QTimer bound;
    bound.setSingleShot(true);
    // The lambda refers to locals of the coroutine, which stay alive while it is suspended. The
    // late flag makes the result false whatever answer arrives after the limit.
    QObject::connect(&bound, &QTimer::timeout, &request, [&late, &request] {
        late = true;
        request.close();
    });
    bound.start(limit);
    // Named before the co_await: GCC 12 cannot keep a string literal's temporary across one.
    const QString interface = QStringLiteral("org.freedesktop.portal.Email");
    const QString method = QStringLiteral("ComposeEmail");
    const QVariantList arguments{QString()};
    QVariantMap options;
    options.insert(QStringLiteral("body"), body);
    const DesktopPortalRequest::Answer answer = co_await request.call(interface, method, arguments, options);
    bound.stop();
    // With the call taken in time, response 0 (done) and 1 (closed by the user) both count as
    // opened, so a user who cancels isn't sent on to the mail link; 2 reports false and starts the
    // fallback.
    done(answer.asked && !late && answer.response != 2);
}

} // namespace

NoteSharePicker::NoteSharePicker(QObject *parent)
    : QObject(parent)
    , m_compose(portalComposer(QDBusConnection::sessionBus()))
{
}

NoteSharePicker::ComposeEmail NoteSharePicker::portalComposer(QDBusConnection bus, std::chrono::milliseconds limit)
{
    return [bus, limit](const QString &body, std::function<void(bool)> done) {
        fireAndForget(composeThroughPortal(bus, limit, body, std::move(done)), u"NoteSharePicker.email"_s);
    };
}

// Separators and control characters become spaces, runs of spaces collapse, then leading dots go
// so the file isn't hidden: "../notes" becomes ".. notes" and ends as "notes.md". A title with
// nothing left gives "Note.md". The cut to 120 UTF-16 units comes before the suffix, so a long
// title can't lose its ".md".
QString NoteSharePicker::markdownFileName(const QString &title)
{
    QString name;
    for (QChar c : title.trimmed()) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            name += u' ';
        else
            name += c;
    }
    name = name.simplified();
    while (name.startsWith(u'.') || name.startsWith(u' '))
        name.remove(0, 1);
    if (name.isEmpty())
        name = u"Note"_s;
    return name.left(120) + u".md"_s;
}

void NoteSharePicker::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

// Shares the text's signal, which is also what makes suggestedFile update.
void NoteSharePicker::setFileName(const QString &name)
{
    if (m_fileName == name)
        return;
    m_fileName = name;
    Q_EMIT textChanged();
}

QUrl NoteSharePicker::saveFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QUrl::fromLocalFile(folder);
}

QUrl NoteSharePicker::suggestedFile() const
{
    const QString name = m_fileName.isEmpty() ? markdownFileName(QString()) : m_fileName;
    return QUrl::fromLocalFile(QDir(saveFolder().toLocalFile()).filePath(name));
}

void NoteSharePicker::copy()
{
    NotePasteboard::copyPlainText(m_text);
}

void NoteSharePicker::email()
{
    // The answer can arrive after the picker is gone; the guarded pointer then turns the fallback
    // into nothing.
    QPointer<NoteSharePicker> self(this);
    const QString body = m_text;
    auto fallBack = [self, body](bool opened) {
        if (opened || !self)
            return;
        SafeLinkOpener &opener = self->m_opener ? *self->m_opener : SafeLinkOpener::shared();
        if (!opener.openMailDraft(QString(), QString(), body, SafeLinkOpener::NotOpened::callerSays))
            Q_EMIT self->failed(SafeLinkOpener::mailNotOpenedSentence);
    };
    // An empty composer goes straight to the mail link.
    if (m_compose)
        m_compose(body, fallBack);
    else
        fallBack(false);
}

void NoteSharePicker::saveAs(const QUrl &file)
{
    // A URL that isn't local has no path to write to, so it is refused before any work starts.
    if (!file.isLocalFile()) {
        Q_EMIT failed(u"Couldn't save the note: choose a file on this computer."_s);
        return;
    }
    const QString path = file.toLocalFile();
    auto *watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, path] {
        const QString problem = watcher->result();
        // Deleted later because this runs inside the watcher's own signal; the result is read
        // before that.
        watcher->deleteLater();
        if (problem.isEmpty())
            Q_EMIT saved(path);
        else
            Q_EMIT failed(u"Couldn't save the note: "_s + problem);
    });
    // Set after the connection, so a quick write can't finish unnoticed. The worker gets its own
    // path and bytes and never touches the picker; if the picker is destroyed meanwhile, the write
    // goes on but no signal follows.
    watcher->setFuture(QtConcurrent::run(writeFile, path, m_text.toUtf8()));
}

} // namespace quorvel
