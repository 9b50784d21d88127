#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtQml/qqml.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

// A picture stored with a note, shown through a short-lived signed address asked for each time the view
// shows a path. An address that arrives for an older path, or after the account changed, is dropped;
// an account change also empties the address (and closes the lightbox that shows it).
class SignedImageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)
    // An address is being asked for; once it is refused the picture failed: a view shows its failure, not a
    // spinner that turns for good.
    Q_PROPERTY(bool signing READ signing NOTIFY signingChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY signingChanged)

public:
    struct Collaborators
    {
        std::function<QCoro::Task<QUrl>(QString)> mediaSource;
        std::function<std::optional<QUuid>()> currentUserId;
    };
    static Collaborators appCollaborators();
    // Views made by QML take these instead of the app's (render tests: nothing leaves the machine).
    static void replaceAppCollaborators(std::optional<Collaborators> collaborators);

    explicit SignedImageState(QObject *parent = nullptr);
    SignedImageState(Collaborators collaborators, QObject *parent = nullptr);

    const QString &path() const { return m_path; }
    void setPath(const QString &path);
    const QUrl &url() const { return m_url; }
    bool signing() const { return m_signing; }
    bool failed() const { return m_failed; }

    // Starts signing the current path; a load already running is superseded.
    Q_INVOKABLE void load();
    // The signed-in account is no longer the one the address was made for.
    Q_INVOKABLE void accountChanged();

Q_SIGNALS:
    void pathChanged();
    void urlChanged();
    void signingChanged();
    void accountLeft();

private:
    QCoro::Task<> run(quint64 generation, QString path);
    void setUrl(const QUrl &url);
    void setSigning(bool signing, bool failed);

    Collaborators m_collaborators;
    QString m_path;
    QUrl m_url;
    quint64 m_generation = 0;
    bool m_signing = false;
    bool m_failed = false;
    std::optional<QUuid> m_lastUser;
};

// Which of a note's pictures the lightbox shows: it starts at the clicked one (clamped into the list)
// and steps round at both ends.
class ImageLightboxState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList paths READ paths WRITE setPaths NOTIFY changed)
    Q_PROPERTY(int index READ index NOTIFY changed)
    Q_PROPERTY(QString path READ path NOTIFY changed)
    Q_PROPERTY(QString counter READ counter NOTIFY changed)

public:
    explicit ImageLightboxState(QObject *parent = nullptr);

    const QStringList &paths() const { return m_paths; }
    void setPaths(const QStringList &paths);
    int index() const { return m_index; }
    QString path() const { return m_paths.value(m_index); }
    // "3 of 7"; empty with fewer than two pictures.
    QString counter() const;

    Q_INVOKABLE void start(int startIndex);
    Q_INVOKABLE void step(int delta);

Q_SIGNALS:
    void changed();

private:
    QStringList m_paths;
    int m_index = 0;
};

} // namespace quorvel
