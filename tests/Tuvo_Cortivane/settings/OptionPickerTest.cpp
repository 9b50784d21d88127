/*
 * Loads an OptionPicker in an inline QML window and checks that choosing another value costs no
 * new read or conversion of its list. OptionSource is the C++ side that the picker's model and
 * chosen value are bound to: its setters change a field and emit the signal that makes QML read
 * again. The test takes two counters once the window is up, picks several values, then swaps the
 * list itself.
 */
#include "InlineWindow.h"
#include "QmlHarness.h"
#include "ScriptCopies.h"

#include <QtQml/QQmlContext>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The page's side: a list of options from C++ and the chosen value, with reads of the list counted.
class OptionSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList options READ options NOTIFY optionsChanged)
    Q_PROPERTY(QString chosen MEMBER chosen NOTIFY chosenChanged)
public:
    QVariantList options() const
    {
        ++reads;
        return list;
    }
    void setOptions(const QStringList &values)
    {
        list.clear();
        for (const QString &value : values)
            list << QVariantMap{{u"value"_s, value}, {u"label"_s, value.toUpper()},
                                {u"tag"_s, QVariant::fromValue(CopyCounted())}};
        Q_EMIT optionsChanged();
    }
    void choose(const QString &value)
    {
        chosen = value;
        Q_EMIT chosenChanged();
    }

    QVariantList list;
    QString chosen;
    mutable int reads = 0;

Q_SIGNALS:
    void optionsChanged();
    void chosenChanged();
};

QStringList values(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << u"voice-%1"_s.arg(i);
    return out;
}

TEST(OptionPicker, ChoosingAgainNeitherRereadsNorConvertsTheListAndTheIndexFollowsTheModel)
{
    OptionSource source;
    QmlHarness harness;
    source.setOptions(values(200));
    source.choose(u"voice-7"_s);
    harness.engine().rootContext()->setContextProperty(u"testSource"_s, &source);
    QQuickWindow *window = loadInlineWindow(harness, R"(
        import QtQuick
        import TuvoCortivane.Settings
        Window {
            width: 400; height: 200; visible: true
            OptionPicker {
                objectName: "picker"
                model: testSource.options
                chosen: testSource.chosen
            }
        }
    )");
    ASSERT_NE(window, nullptr);
    QObject *picker = harness.find(u"picker"_s);
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->property("currentIndex"), 7);

    // Baselines come after loading, because the first binding has to read and convert the list
    // once.
    const int reads = source.reads;
    const int copies = CopyCounted::copies;
    const QList<std::pair<QString, int>> picks{
        {u"voice-150"_s, 150}, {u"missing"_s, -1}, {u"voice-0"_s, 0}, {u"voice-199"_s, 199}, {u"voice-3"_s, 3}};
    for (const auto &[value, index] : picks) {
        source.choose(value);
        EXPECT_EQ(picker->property("currentIndex"), index) << value.toStdString();
        // A value missing from the list gives index -1 and an empty text; otherwise the text is
        // the label, the value in upper case.
        EXPECT_EQ(picker->property("displayText"), index < 0 ? QString() : value.toUpper()) << value.toStdString();
    }
    EXPECT_EQ(source.reads, reads);
    EXPECT_EQ(CopyCounted::copies, copies) << "each choice turned the whole list into script objects";

    // A new list of the same length in another order: the index is found in it, not kept from the old one.
    QStringList reversed = values(200);
    std::reverse(reversed.begin(), reversed.end());
    source.setOptions(reversed);
    // The last pick was voice-3. Reversed, voice-199 is at index 0, so voice-3 is at 199 - 3 =
    // 196.
    EXPECT_EQ(picker->property("currentIndex"), 196);
    source.setOptions({});
    // The chosen value stays voice-3 while the list is empty, which is why the one-row list below
    // finds it again at 0.
    EXPECT_EQ(picker->property("currentIndex"), -1);
    source.setOptions({u"voice-3"_s});
    EXPECT_EQ(picker->property("currentIndex"), 0);
}

} // namespace
} // namespace quorvel::test

#include "OptionPickerTest.moc"
