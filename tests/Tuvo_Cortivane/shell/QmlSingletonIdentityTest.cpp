/*
 * Checks that a QML binding and the C++ code reach the same object for the singletons the app's
 * QML modules register. The list comes from the qmldir and type description files on disk, so a
 * newly registered singleton turns up without an edit here. Each is fetched through a small probe
 * component in the harness's engine and compared by address with the C++ object named for it. One
 * listed as stateless has its meta-object searched for changeable properties and signals instead,
 * and one in neither list fails the test.
 */
#include "QmlHarness.h"

#include "appearance/IncreasedContrast.h"
#include "appearance/IslandPalette.h"
#include "appearance/Palette.h"
#include "appearance/ReduceMotion.h"
#include "ask/AskSessionStore.h"
#include "calls/TuvoCallCoordinator.h"
#include "capture/island/QuickActionsCoordinator.h"
#include "capture/recording/QuickNoteChordTrigger.h"
#include "recorder/voice/VoiceCaptureCoordinator.h"
#include "focus/FocusAudioService.h"
#include "focus/FocusTimerService.h"
#include "focus/TrayPresence.h"
#include "links/SafeLinkOpener.h"
#include "onboarding/phone/IPhonePresenceService.h"
#include "readaloud/ReadAloudCoordinator.h"
#include "shell/AppConfiguration.h"
#include "shell/AppNotices.h"
#include "app/QuorvelMacApp.h"
#include "shortcuts/ShortcutText.h"
#include "support/NotificationCenter.h"
#include "updates/UpdaterService.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaProperty>
#include <QtCore/QRegularExpression>
#include <QtQml/QQmlComponent>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// A singleton by the module that registers it.
struct Singleton
{
    // The module name as its qmldir declares it; it has to fit after `import` in the probe's
    // source.
    QString uri;
    QString name;
};

// The singletons the app's QML modules register (the app's own and every feature's, whose folders with their
// qmldir sit below the app's, TuvoCortivane.Components in TuvoCortivane/Components), as their generated type
// descriptions list them.
QList<Singleton> registeredSingletons()
{
    // The macro holds the path of one type description; the folder around it is the root of the
    // search.
    const QDir importFolder = QFileInfo(QStringLiteral(TUVO_APP_QMLTYPES)).dir();
    // Multiline lets ^ and $ match at each line; without it they would match only at the ends of
    // the whole file.
    static const QRegularExpression moduleLine(uR"(^module\s+(\S+)$)"_s, QRegularExpression::MultilineOption);
    static const QRegularExpression typeInfoLine(uR"(^typeinfo\s+(\S+)$)"_s, QRegularExpression::MultilineOption);
    QList<Singleton> singletons;
    QDirIterator qmldirs(importFolder.path(), {u"qmldir"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (qmldirs.hasNext()) {
        QFile qmldir(qmldirs.next());
        // A file that cannot be read is passed over in silence; the caller's lower bound on the
        // count is what notices a list that came out too short.
        if (!qmldir.open(QIODevice::ReadOnly))
            continue;
        const QString declared = QString::fromUtf8(qmldir.readAll());
        const QString uri = moduleLine.match(declared).captured(1);
        const QString typeInfo = typeInfoLine.match(declared).captured(1);
        // The typeinfo entry is relative to its qmldir. An empty entry would give the folder
        // itself, so the check below drops it before trying to open it.
        QFile file(QFileInfo(qmldir).dir().filePath(typeInfo));
        if (uri.isEmpty() || typeInfo.isEmpty() || !file.open(QIODevice::ReadOnly))
            continue;
        const QString description = QString::fromUtf8(file.readAll());
        // Captures the name between the slash and the space before the version: with the uri A.B,
        // `exports: ["A.B/Thing 1.0"]` gives Thing. The uri is escaped so that its dots match only
        // dots.
        const QRegularExpression exported(uR"(exports: \["%1/(\w+) )"_s.arg(QRegularExpression::escape(uri)));
        // One piece for each component, so an export and an isSingleton found together belong to
        // the same type.
        for (const QString &component : description.split(u"\n    Component {"_s)) {
            const QRegularExpressionMatch match = exported.match(component);
            if (match.hasMatch() && component.contains(u"isSingleton: true"_s))
                singletons.append({uri, match.captured(1)});
        }
    }
    return singletons;
}

// The object a QML binding gets for the singleton `name` of the module `uri`.
QObject *instanceQmlSees(QQmlEngine &engine, const QString &uri, const QString &name)
{
    // The import and the typed property make the engine resolve the name just as the app's own QML
    // would.
    QQmlComponent component(&engine);
    component.setData(u"import %1\nimport QtQml\nQtObject { readonly property QtObject instance: %2 }"_s
                          .arg(uri, name)
                          .toUtf8(),
                      QUrl(u"qrc:/singleton-probe.qml"_s));
    // The probe is deleted on return. It only refers to the singleton and does not own it, so the
    // returned pointer stays good.
    std::unique_ptr<QObject> probe(component.create());
    if (!probe) {
        // This records the failure but does not stop the test; the caller's ASSERT_NE on the null
        // does.
        ADD_FAILURE() << name.toStdString() << ": " << component.errorString().toStdString();
        return nullptr;
    }
    return probe->property("instance").value<QObject *>();
}

// What a type without a C++ instance may hold: constants only, no signals of its own.
QStringList stateOf(const QMetaObject &type)
{
    // Counting from the offsets leaves out what base classes declare. Otherwise QObject's writable
    // objectName and its destroyed signal would make every type look stateful.
    QStringList state;
    for (int i = type.propertyOffset(); i < type.propertyCount(); ++i) {
        const QMetaProperty property = type.property(i);
        if (!property.isConstant() || property.isWritable())
            state << QString::fromLatin1(property.name());
    }
    for (int i = type.methodOffset(); i < type.methodCount(); ++i) {
        if (type.method(i).methodType() == QMetaMethod::Signal)
            state << QString::fromLatin1(type.method(i).methodSignature());
    }
    return state;
}

// As main() sets the engine up: the configuration and the application object exist before QML loads.
TEST(QmlSingletons, everySingletonQmlSeesIsTheObjectCppUses)
{
    // Both objects are declared before the harness, so they are also destroyed after it and its
    // engine never outlives what QML refers to.
    AppConfiguration configuration(BackendSettings{});
    QuorvelMacApp macApp(QuorvelMacApp::Collaborators{.notifications = NotificationCenter::shared()});
    QmlHarness harness;

    // Functions rather than pointers: a shared() named here is called only when its entry is
    // compared, after QML has already asked for the object.
    const std::map<QString, std::function<QObject *()>> cppInstances{
        {u"AppConfiguration"_s, [&] { return &configuration; }},
        {u"AppNotices"_s, [] { return &AppNotices::shared(); }},
        {u"AskSessionStore"_s, [] { return &AskSessionStore::shared(); }},
        {u"FocusAudioService"_s, [] { return &FocusAudioService::shared(); }},
        {u"FocusTimerService"_s, [] { return &FocusTimerService::shared(); }},
        {u"GlobalShortcutTexts"_s, [] { return &GlobalShortcutTexts::shared(); }},
        {u"IPhonePresenceService"_s, [] { return &IPhonePresenceService::shared(); }},
        {u"IncreasedContrast"_s, [] { return &IncreasedContrast::shared(); }},
        {u"IslandPalette"_s, [] { return &IslandPalette::shared(); }},
        {u"Palette"_s, [] { return &Palette::shared(); }},
        {u"QuickActionsCoordinator"_s, [] { return &QuickActionsCoordinator::shared(); }},
        {u"QuickNoteChordTrigger"_s, [] { return &QuickNoteChordTrigger::shared(); }},
        {u"QuorvelMacApp"_s, [&] { return &macApp; }},
        {u"ReadAloudCoordinator"_s, [] { return &ReadAloudCoordinator::shared(); }},
        {u"ReduceMotion"_s, [] { return &ReduceMotion::shared(); }},
        {u"SafeLinkOpener"_s, [] { return &SafeLinkOpener::shared(); }},
        {u"TrayPresence"_s, [] { return &TrayPresence::shared(); }},
        {u"TuvoCallCoordinator"_s, [] { return &TuvoCallCoordinator::shared(); }},
        {u"UpdaterService"_s, [] { return &UpdaterService::shared(); }},
        {u"VoiceCaptureCoordinator"_s, [] { return &VoiceCaptureCoordinator::shared(); }},
    };
    // Rules, texts and commands with no state: each engine may make its own.
    const QStringList stateless{u"AppQuit"_s,        u"AppToolTip"_s,      u"CaptureWaveBarsRule"_s,
                                u"ListKeyMove"_s,    u"ListTabOrder"_s,   u"NotePageFormat"_s,  u"NoteSectionRows"_s, u"PopupPalettes"_s,
                                u"ScrollIntoView"_s,
                                u"ShortcutLabels"_s, u"SymbolCatalog"_s,   u"TrialLevelBarsRule"_s};

    const QList<Singleton> registered = registeredSingletons();
    // 20 entries with a C++ object and 12 stateless ones ask for at least 32. Without this bound a
    // scan that found nothing would skip the loop and pass.
    ASSERT_GE(registered.size(), qsizetype(cppInstances.size() + stateless.size())) << TUVO_APP_QMLTYPES;
    for (const auto &[uri, name] : registered) {
        SCOPED_TRACE(uri.toStdString());
        QObject *seen = instanceQmlSees(harness.engine(), uri, name);
        ASSERT_NE(seen, nullptr) << name.toStdString();
        // The lookup goes by name alone, so a singleton of the same name in two modules is held to
        // the same C++ object in both.
        if (const auto known = cppInstances.find(name); known != cppInstances.end()) {
            EXPECT_EQ(seen, known->second()) << name.toStdString() << ": QML has an object of its own";
            // A second probe in the same engine must get the same object again, not one made for
            // each import.
            EXPECT_EQ(instanceQmlSees(harness.engine(), uri, name), seen) << name.toStdString();
        } else if (stateless.contains(name)) {
            // Each entry in the list is a property that can change or a signal, so a failure
            // prints which ones they are.
            EXPECT_EQ(stateOf(*seen->metaObject()), QStringList()) << name.toStdString() << " holds state";
        } else {
            ADD_FAILURE() << name.toStdString() << " is a new singleton: name the object C++ uses for it above";
        }
    }
}

} // namespace
} // namespace quorvel::test
