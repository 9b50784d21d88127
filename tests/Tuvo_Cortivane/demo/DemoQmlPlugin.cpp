// The demonstrations' module sits above the app's, whose plugins the main window's loader imports: the test
// program imports its plugin here, once.
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(TuvoCortivaneDemoPlugin)
