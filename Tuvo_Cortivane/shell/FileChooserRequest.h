#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace quorvel {

class FileChooser;

// An open or save panel as QML declares it, through the app's one FileChooser:
//   FileChooserRequest { id: picker; mode: FileChooserRequest.OpenFiles; title: "Choose files"
//                        nameFilters: ["Images (*.png *.jpg)"]; onAccepted: (files) => use(files) }
//   … picker.open()
// `accepted` carries the chosen local files (one for OpenFile, OpenFolder and SaveFile); `rejected` a cancel.
// A save starts in Documents unless `startFolder` says otherwise.
class FileChooserRequest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Mode mode MEMBER m_mode NOTIFY changed)
    Q_PROPERTY(QString title MEMBER m_title NOTIFY changed)
    Q_PROPERTY(QString acceptLabel MEMBER m_acceptLabel NOTIFY changed)
    Q_PROPERTY(QStringList nameFilters MEMBER m_nameFilters NOTIFY changed)
    Q_PROPERTY(QString currentName MEMBER m_currentName NOTIFY changed)
    Q_PROPERTY(QString defaultSuffix MEMBER m_defaultSuffix NOTIFY changed)
    Q_PROPERTY(QUrl startFolder MEMBER m_startFolder NOTIFY changed)
    Q_PROPERTY(bool widgetOnly MEMBER m_widgetOnly NOTIFY changed)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)

public:
    enum Mode { OpenFile, OpenFiles, OpenFolder, SaveFile };
    Q_ENUM(Mode)

    explicit FileChooserRequest(QObject *parent = nullptr);
    // Tests hand in a chooser of their own.
    void setChooser(FileChooser *chooser) { m_chooser = chooser; }

    bool isOpen() const { return m_open; }
    // Shows the panel; a second call while it shows does nothing.
    Q_INVOKABLE void open();
    // Ends a panel that shows as a cancel.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();
    void isOpenChanged();
    void accepted(const QList<QUrl> &files);
    void rejected();

private:
    QCoro::Task<> run();

    FileChooser *m_chooser = nullptr;
    Mode m_mode = OpenFile;
    QString m_title;
    QString m_acceptLabel;
    QStringList m_nameFilters;
    QString m_currentName;
    QString m_defaultSuffix;
    QUrl m_startFolder;
    bool m_widgetOnly = false;
    bool m_open = false;
    std::shared_ptr<std::function<void()>> m_close;
};

} // namespace quorvel
