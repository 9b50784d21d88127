#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtQml/qqml.h>

#include <chrono>
#include <functional>

class QDBusConnection;

namespace quorvel {

class SafeLinkOpener;

// What the share items offer on a Linux desktop, which has no share picker of its own: copy the text,
// put it in a new e-mail (the desktop portal's compose window, else a mail link without an address), or
// save it as a Markdown file.
class NoteSharePicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY textChanged)
    // Where a save dialog starts: the Documents folder, with the note's file name in it.
    Q_PROPERTY(QUrl saveFolder READ saveFolder CONSTANT)
    Q_PROPERTY(QUrl suggestedFile READ suggestedFile NOTIFY textChanged)

public:
    // Asks for a compose window with `body`; `done` says whether one opened.
    using ComposeEmail = std::function<void(const QString &body, std::function<void(bool opened)> done)>;

    explicit NoteSharePicker(QObject *parent = nullptr);

    // How long the portal has to answer whether a compose window opened; later is nothing opened.
    static constexpr std::chrono::milliseconds composeWait{10000};
    // The desktop portal's e-mail compose window on `bus`: opened only when the portal's Response says so.
    static ComposeEmail portalComposer(QDBusConnection bus, std::chrono::milliseconds limit = composeWait);
    // A file name from a title: no path separators or control characters, ".md" at the end.
    static QString markdownFileName(const QString &title);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    const QString &fileName() const { return m_fileName; }
    void setFileName(const QString &name);
    // The user's Documents folder (the home folder where there is none).
    static QUrl saveFolder();
    QUrl suggestedFile() const;
    void setComposeEmail(ComposeEmail compose) { m_compose = std::move(compose); }
    // Defaults to the app's opener.
    void setLinkOpener(SafeLinkOpener *opener) { m_opener = opener; }

    Q_INVOKABLE void copy();
    Q_INVOKABLE void email();
    // Written off the user-interface thread; a failure is reported through `failed`.
    Q_INVOKABLE void saveAs(const QUrl &file);

Q_SIGNALS:
    void textChanged();
    void saved(const QString &path);
    // One sentence for the user.
    void failed(const QString &sentence);

private:
    QString m_text;
    QString m_fileName;
    ComposeEmail m_compose;
    SafeLinkOpener *m_opener = nullptr;
};

} // namespace quorvel
