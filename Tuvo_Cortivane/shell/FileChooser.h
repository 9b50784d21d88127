#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QWindow;

namespace quorvel {

// What an open or save panel asks.
struct FilePanel
{
    enum class Mode { openFile, openFiles, openFolder, saveFile };

    Mode mode = Mode::openFile;
    QString title;
    // Empty: the chooser's own word.
    QString acceptLabel;
    // "Images (*.png *.jpg)"; the first one is selected.
    QStringList nameFilters;
    // The suggested name of a file to save.
    QString currentName;
    // Added by the widget dialog to a saved name typed without one ("md").
    QString defaultSuffix;
    // Empty: Documents for a save, the chooser's own choice otherwise.
    QString startFolder;
    // The window the panel belongs to; none: the window the user is in. The panel holds it while it shows; it may be
    // gone by the time the app's own panel opens (after the portal's wait).
    QPointer<QWindow> parent;
    // The app's own panel even where the desktop has one (the capture card's probes drive it).
    bool widgetOnly = false;
    // Set by the chooser while its panel shows: ends it as a cancel.
    std::shared_ptr<std::function<void()>> close = std::make_shared<std::function<void()>>();
    // Set by the app's own panel while it shows: raises it over the app's windows.
    std::shared_ptr<std::function<void()>> bringForward = std::make_shared<std::function<void()>>();
};

// Every open and save panel of the app: the desktop's own file chooser (the XDG desktop portal's
// FileChooser over D-Bus) where one answers, else Qt's widget dialog. An empty list is a cancel.
// One panel shows at a time: asked again while one shows (the portal's wait included), the chooser brings the
// shown one forward and answers the new ask with a cancel.
class FileChooser
{
public:
    using WidgetFallback = std::function<QCoro::Task<QList<QUrl>>(FilePanel)>;

    // `fallback` runs when no portal answers (tests script it).
    FileChooser(QDBusConnection bus, WidgetFallback fallback);

    // Over the session bus and the widget dialog.
    static FileChooser &shared();

    QCoro::Task<QList<QUrl>> choose(FilePanel panel);

    // The portal method and the options it is sent, in the portal's own types.
    static QString portalMethod(const FilePanel &panel);
    static QVariantMap portalOptions(const FilePanel &panel);
    // Where the panel starts: the panel's folder, else Documents for a save, else none.
    static QString startFolder(const FilePanel &panel);

private:
    struct Shown
    {
        bool showing = false;
        std::shared_ptr<std::function<void()>> bringForward;
    };

    QDBusConnection m_bus;
    WidgetFallback m_fallback;
    // Shared with the panel that shows, which may end after this chooser.
    std::shared_ptr<Shown> m_shown = std::make_shared<Shown>();
};

} // namespace quorvel
