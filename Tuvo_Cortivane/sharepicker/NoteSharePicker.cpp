#include "NoteSharePicker.h"

#include "NotePasteboard.h"
#include "SafeLinkOpener.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// An empty answer means the file was written; otherwise the reason.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size())
        return file.errorString();
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace

NoteSharePicker::NoteSharePicker(QObject *parent)
    : QObject(parent)
    , m_compose(portalComposer(QDBusConnection::sessionBus()))
{
}

NoteSharePicker::ComposeEmail NoteSharePicker::portalComposer(QDBusConnection bus)
{
    return [bus](const QString &body, std::function<void(bool)> done) {
        QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.portal.Desktop"_s,
                                                           u"/org/freedesktop/portal/desktop"_s,
                                                           u"org.freedesktop.portal.Email"_s, u"ComposeEmail"_s);
        call << QString() << QVariantMap{{u"body"_s, body}};
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [done = std::move(done)](QDBusPendingCallWatcher *finished) {
                             const bool opened = !finished->isError();
                             finished->deleteLater();
                             done(opened);
                         });
    };
}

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
    QPointer<NoteSharePicker> self(this);
    const QString body = m_text;
    auto fallBack = [self, body](bool opened) {
        if (opened || !self)
            return;
        SafeLinkOpener &opener = self->m_opener ? *self->m_opener : SafeLinkOpener::shared();
        if (!opener.openMailDraft(QString(), QString(), body, SafeLinkOpener::NotOpened::callerSays))
            Q_EMIT self->failed(SafeLinkOpener::mailNotOpenedSentence);
    };
    if (m_compose)
        m_compose(body, fallBack);
    else
        fallBack(false);
}

void NoteSharePicker::saveAs(const QUrl &file)
{
    if (!file.isLocalFile()) {
        Q_EMIT failed(u"Couldn't save the note: choose a file on this computer."_s);
        return;
    }
    const QString path = file.toLocalFile();
    auto *watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, path] {
        const QString problem = watcher->result();
        watcher->deleteLater();
        if (problem.isEmpty())
            Q_EMIT saved(path);
        else
            Q_EMIT failed(u"Couldn't save the note: "_s + problem);
    });
    watcher->setFuture(QtConcurrent::run(writeFile, path, m_text.toUtf8()));
}

} // namespace quorvel
