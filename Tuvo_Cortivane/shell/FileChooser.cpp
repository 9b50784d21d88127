/*
 * Shows one file panel at a time and returns the chosen local files. choose() translates the panel
 * into a portal method and options, awaits a DesktopPortalRequest, and turns to the widget
 * fallback when the panel demands it or the portal could not be asked. The shared Shown state
 * marks a panel as open, so a second call only raises the first. The types and operators at the
 * top exist to give QtDBus the filter list in the portal's wire format.
 */
#include "FileChooser.h"

#include "DesktopPortalRequest.h"
#include "WidgetFileChooser.h"
#include "support/Logger.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusMetaType>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

#include <memory>

namespace quorvel {

namespace {

const Logger &chooserLog()
{
    static const Logger log(QStringLiteral("FileChooser"));
    return log;
}

// The portal's filter list, a(sa(us)): a name and its glob patterns (kind 0).
struct PortalFilterPattern
{
    uint kind = 0;
    QString pattern;
};
struct PortalFileFilter
{
    QString name;
    QList<PortalFilterPattern> patterns;
};

// The order and types of the fields written here form the signature (us), so the reading operator
// must take them in the same order.
QDBusArgument &operator<<(QDBusArgument &argument, const PortalFilterPattern &pattern)
{
    argument.beginStructure();
    argument << pattern.kind << pattern.pattern;
    argument.endStructure();
    return argument;
}
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalFilterPattern &pattern)
{
    argument.beginStructure();
    argument >> pattern.kind >> pattern.pattern;
    argument.endStructure();
    return argument;
}
// The pattern list is written through the operator for its elements, which gives (sa(us)).
QDBusArgument &operator<<(QDBusArgument &argument, const PortalFileFilter &filter)
{
    argument.beginStructure();
    argument << filter.name << filter.patterns;
    argument.endStructure();
    return argument;
}
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalFileFilter &filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.patterns;
    argument.endStructure();
    return argument;
}

void registerPortalTypes()
{
    // The static initialiser runs the registration once, however often options are built. QtDBus
    // can send these types inside a variant only after they are registered.
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalFilterPattern>();
        qDBusRegisterMetaType<QList<PortalFilterPattern>>();
        qDBusRegisterMetaType<PortalFileFilter>();
        qDBusRegisterMetaType<QList<PortalFileFilter>>();
        return true;
    }();
    Q_UNUSED(registered);
}

// "Images (*.png *.jpg)" → ("Images", [*.png, *.jpg]); a filter without parentheses is its own pattern list.
PortalFileFilter portalFilter(const QString &text)
{
    // Splits off the last parenthesised group, allowing spaces around it. "*.txt" does not match,
    // so it becomes both the name and the only pattern.
    static const QRegularExpression shape(QStringLiteral(R"(^(.*?)\s*\(([^()]*)\)\s*$)"));
    const QRegularExpressionMatch match = shape.match(text);
    const QString name = match.hasMatch() ? match.captured(1) : text;
    const QString patterns = match.hasMatch() ? match.captured(2) : text;
    // "(*.txt)" matches with an empty name, so the whole text serves as the label.
    PortalFileFilter filter{name.isEmpty() ? text : name, {}};
    for (const QString &pattern : patterns.split(u' ', Qt::SkipEmptyParts))
        filter.patterns.append({0u, pattern});
    return filter;
}

// The portal's byte-string paths end with a zero byte.
QByteArray portalPath(const QString &path)
{
    QByteArray bytes = QFile::encodeName(path);
    bytes.append('\0');
    return bytes;
}

QString parentWindowHandle(QWindow *window)
{
    // An empty handle tells the portal there is no parent window. On X11 the id is written in
    // hexadecimal, so window 255 becomes "x11:ff".
    if (!window || QGuiApplication::platformName() != QStringLiteral("xcb"))
        return {};
    return QStringLiteral("x11:") + QString::number(window->winId(), 16);
}

} // namespace

FileChooser::FileChooser(QDBusConnection bus, WidgetFallback fallback)
    : m_bus(std::move(bus))
    , m_fallback(std::move(fallback))
{
}

FileChooser &FileChooser::shared()
{
    static FileChooser chooser(QDBusConnection::sessionBus(), &WidgetFileChooser::choose);
    return chooser;
}

QString FileChooser::portalMethod(const FilePanel &panel)
{
    // Opening files and opening a folder share OpenFile; portalOptions() tells them apart with
    // "multiple" and "directory".
    return panel.mode == FilePanel::Mode::saveFile ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile");
}

QString FileChooser::startFolder(const FilePanel &panel)
{
    if (!panel.startFolder.isEmpty())
        return panel.startFolder;
    // Only saving falls back to the documents folder. For the other modes the result stays empty
    // and portalOptions() leaves "current_folder" out.
    if (panel.mode == FilePanel::Mode::saveFile)
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return {};
}

QVariantMap FileChooser::portalOptions(const FilePanel &panel)
{
    registerPortalTypes();
    QVariantMap options{{QStringLiteral("modal"), !panel.parent.isNull()}};
    if (!panel.acceptLabel.isEmpty())
        options.insert(QStringLiteral("accept_label"), panel.acceptLabel);
    if (panel.mode == FilePanel::Mode::openFiles)
        options.insert(QStringLiteral("multiple"), true);
    if (panel.mode == FilePanel::Mode::openFolder)
        options.insert(QStringLiteral("directory"), true);
    if (!panel.nameFilters.isEmpty()) {
        QList<PortalFileFilter> filters;
        for (const QString &text : panel.nameFilters)
            filters.append(portalFilter(text));
        options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
        // Preselects the first filter; the list is not empty here, as nameFilters was checked.
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filters.constFirst()));
    }
    if (panel.mode == FilePanel::Mode::saveFile && !panel.currentName.isEmpty())
        options.insert(QStringLiteral("current_name"), panel.currentName);
    if (const QString folder = startFolder(panel); !folder.isEmpty())
        options.insert(QStringLiteral("current_folder"), portalPath(folder));
    return options;
}

QCoro::Task<QList<QUrl>> FileChooser::choose(FilePanel panel)
{
    // This copy keeps the state alive across the awaits below, whatever becomes of the chooser.
    const std::shared_ptr<Shown> shown = m_shown;
    if (shown->showing) {
        chooserLog().info(u"📂", QStringLiteral("a file panel already shows; it is brought forward"));
        // Both the pointer and the function it holds may be empty.
        if (shown->bringForward && *shown->bringForward)
            (*shown->bringForward)();
        // The second caller gets an empty list, just as after a cancel.
        co_return {};
    }
    // Ends with this call however it ends.
    const std::unique_ptr<Shown, void (*)(Shown *)> showing(shown.get(), [](Shown *ended) {
        // This deleter frees nothing, since the shared pointer owns the state; it only marks the
        // panel as gone. It runs before that pointer is released, because locals are destroyed in
        // reverse order.
        ended->showing = false;
        ended->bringForward.reset();
    });
    shown->showing = true;
    shown->bringForward = panel.bringForward;
    // Read before any await, as the focus may move once the chooser opens.
    if (!panel.parent)
        panel.parent = QGuiApplication::focusWindow();
    // The awaited fallback keeps this coroutine alive, so the panel counts as showing until it
    // ends.
    if (panel.widgetOnly)
        co_return co_await m_fallback(std::move(panel));
    // Lives as long as the user looks at the chooser; this object is app-wide.
    auto request = std::make_unique<DesktopPortalRequest>(m_bus);
    *panel.close = [watched = QPointer<DesktopPortalRequest>(request.get())] {
        if (watched)
            watched->close();
    };
    // Arguments named before the co_await: GCC 12 cannot braced-initialise a list inside it.
    QVariantList arguments{parentWindowHandle(panel.parent.data()), panel.title};
    const DesktopPortalRequest::Answer answer = co_await request->call(
        QStringLiteral("org.freedesktop.portal.FileChooser"), portalMethod(panel), std::move(arguments),
        portalOptions(panel));
    *panel.close = nullptr;
    // A cancel still counts as asked, so the fallback opens only when the portal did not take the
    // call, not after the user has declined.
    if (!answer.asked) {
        chooserLog().info(u"📂", QStringLiteral("no desktop file chooser answered (%1); the app's own panel opens").arg(answer.error));
        co_return co_await m_fallback(std::move(panel));
    }
    QList<QUrl> chosen;
    // Any other response leaves the list empty.
    if (answer.response == 0) {
        for (const QString &uri : answer.results.value(QStringLiteral("uris")).toStringList()) {
            const QUrl url(uri);
            // Only files of this computer: the app reads and writes paths.
            if (url.isLocalFile())
                chosen.append(url);
        }
    }
    // An empty list can mean a cancel, another ending or a choice without local files; callers
    // cannot tell these apart.
    co_return chosen;
}

} // namespace quorvel
