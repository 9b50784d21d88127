#include "dictation/DictationInsertPlan.h"
#include "dictation/PasteRoute.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using namespace Qt::StringLiterals;
using Reason = DictationFallbackReason;
using Mode = DictationInsertionMode;

TEST(DictationInsertPlanTest, TheFirstRuleThatHoldsDecides)
{
    const struct
    {
        Mode mode;
        bool trusted;
        bool secure;
        std::optional<qint32> front;
        std::optional<qint32> target;
        DictationInsertPlan plan;
    } cases[] = {
        // The preference beats everything, even a missing permission.
        {Mode::clipboardOnly, false, true, std::nullopt, 7, DictationInsertPlan::copyOnly(Reason::byPreference)},
        {Mode::clipboardOnly, true, false, 7, 7, DictationInsertPlan::copyOnly(Reason::byPreference)},
        // The permission beats a grabbed keyboard and a changed window.
        {Mode::autoPaste, false, true, 8, 7, DictationInsertPlan::copyOnly(Reason::noAccessibility)},
        {Mode::autoPaste, true, true, 8, 7, DictationInsertPlan::copyOnly(Reason::secureField)},
        {Mode::autoPaste, true, false, 8, 7, DictationInsertPlan::copyOnly(Reason::appChanged)},
        {Mode::autoPaste, true, false, std::nullopt, 7, DictationInsertPlan::copyOnly(Reason::appChanged)},
        {Mode::autoPaste, true, false, 7, 7, DictationInsertPlan::paste()},
        // No target: the front window is not looked at.
        {Mode::autoPaste, true, false, std::nullopt, std::nullopt, DictationInsertPlan::paste()},
        {Mode::autoPaste, true, false, 9, std::nullopt, DictationInsertPlan::paste()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DictationInsertPlan::decide(c.mode, c.trusted, c.secure, c.front, c.target), c.plan)
            << insertionModeName(c.mode).toStdString() << " trusted=" << c.trusted << " secure=" << c.secure
            << " front=" << c.front.value_or(-1) << " target=" << c.target.value_or(-1);
    }
}

TEST(DictationInsertPlanTest, ModeAndReasonNamesAreTheCaseNames)
{
    EXPECT_EQ(insertionModeFromName(QStringLiteral("clipboardOnly")), Mode::clipboardOnly);
    EXPECT_EQ(insertionModeFromName(QStringLiteral("autoPaste")), Mode::autoPaste);
    EXPECT_EQ(insertionModeFromName(QStringLiteral("ClipboardOnly")), std::nullopt);
    EXPECT_EQ(fallbackReasonName(Reason::noAccessibility), QStringLiteral("noAccessibility"));
    EXPECT_EQ(fallbackReasonName(Reason::selectionChanged), QStringLiteral("selectionChanged"));
}

TEST(PasteIntoWindowTest, ATerminalGetsOneLineWithItsOwnKeysAndNeverALineEnd)
{
    const PasteRoute editor{};
    const PasteRoute vte{PasteChord::ctrlShiftV, PasteSelection::clipboard};
    const PasteRoute xterm{PasteChord::shiftInsert, PasteSelection::primary};
    const struct
    {
        const char16_t *windowClass;
        const char16_t *instance;
        const char16_t *text;
        PasteIntoWindow into;
    } cases[] = {
        // Any other program gets the text as it is, line ends and all.
        {u"Gedit", u"gedit", u"one\ntwo\n", {std::nullopt, editor, u"one\ntwo\n"_s, false}},
        {u"", u"", u"line\n", {std::nullopt, editor, u"line\n"_s, false}},
        // One line loses its trailing line ends, whatever their kind.
        {u"XTerm", u"xterm", u"ls -la\r\n", {std::nullopt, xterm, u"ls -la"_s, true}},
        {u"URxvt", u"urxvt", u"make\u2028", {std::nullopt, xterm, u"make"_s, true}},
        {u"st-256color", u"st-256color", u"pwd", {std::nullopt, xterm, u"pwd"_s, true}},
        {u"Gnome-terminal", u"gnome-terminal-server", u"git status\n\n", {std::nullopt, vte, u"git status"_s, true}},
        // The instance names the terminal when the class does not.
        {u"Kgx-alike", u"Alacritty", u"cd", {std::nullopt, vte, u"cd"_s, true}},
        {u"org.wezfurlong.wezterm", u"org.wezfurlong.wezterm", u"top", {std::nullopt, vte, u"top"_s, true}},
        // Several lines never reach a terminal, known or not.
        {u"konsole", u"konsole", u"echo first\nrm -rf build", {Reason::severalLines, vte, u"echo first\nrm -rf build"_s, true}},
        {u"XTerm", u"xterm", u"\nls", {Reason::severalLines, xterm, u"\nls"_s, true}},
        {u"foot", u"foot", u"a\rb\n", {Reason::severalLines, editor, u"a\rb"_s, true}},
        // A terminal whose paste keys are not known gets no keys.
        {u"foot", u"foot", u"ls\n", {Reason::unknownTerminal, editor, u"ls"_s, true}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(PasteIntoWindow::decide(text, QString::fromUtf16(c.windowClass), QString::fromUtf16(c.instance)), c.into)
            << QString::fromUtf16(c.windowClass).toStdString() << " " << text.toStdString();
    }
    EXPECT_EQ(pasteChordText(PasteChord::shiftInsert), u"Shift+Insert"_s);
    EXPECT_EQ(fallbackReasonName(Reason::clipboardUnavailable), u"clipboardUnavailable"_s);
}

} // namespace
} // namespace quorvel::test
