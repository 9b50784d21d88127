// The plus menu and the translate sheet over a scripted page model: the items and their order, the
// extra that leaves at once, the translate submenu while this note translates, and the sheet's delayed
// request in virtual time (offscreen renders under test-output/).
#include "MacNotePlusMenuState.h"
#include "MacTranslateOtherSheetState.h"
#include "NoteTabsFixture.h"
#include "EventWait.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using MacNotePlusMenu = NoteTabsTest;

// Sends each byte as its own key press and release, which suits plain ASCII text. The keys go to
// the window and reach whichever item has focus, so the caller has to open the sheet and activate
// the window first.
void typeInto(QWindow *window, const char *text)
{
    for (const char *c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

// Keeps the order of the list, so one comparison checks both which extras are offered and where
// they stand. An entry without a "kind" gives an empty string instead of being dropped, and so
// still shows up in a mismatch.
QStringList kindsOf(const QVariantList &extras)
{
    QStringList kinds;
    for (const QVariant &extra : extras)
        kinds.append(extra.toMap().value(u"kind"_s).toString());
    return kinds;
}

TEST_F(MacNotePlusMenu, offersItsItemsInOrderAndCallsThePageModel)
{
    auto page = open(fixtureNote());
    MacNotePlusMenuState menu;
    menu.setPageObject(page.get());
    EXPECT_TRUE(menu.canAddText());
    EXPECT_EQ(kindsOf(menu.extras()), (QStringList{u"linkedIn"_s, u"email"_s, u"listen"_s, u"handoff"_s}));
    EXPECT_EQ(menu.extras().at(1).toMap().value(u"title"_s).toString(), u"Email draft"_s);
    EXPECT_EQ(menu.translationLanguages(),
              (QStringList{u"English"_s, u"Bulgarian"_s, u"Spanish"_s, u"French"_s, u"German"_s, u"Italian"_s,
                           u"Portuguese"_s, u"Japanese"_s, u"Chinese"_s}));

    menu.addText();
    // The request is a number and not a flag: one addText() on a fresh page brings it to 1.
    EXPECT_EQ(page->composerState().composeTextRequest(), 1);

    // The chosen extra leaves at once, while it is being made.
    Gate making = script->hold(u"generate"_s);
    // The gate is taken before this call, so the making of the email is still pending during the
    // next checks. The list has already lost "email" and the page already stands on its tab.
    menu.generateExtra(u"email"_s);
    EXPECT_EQ(kindsOf(menu.extras()), (QStringList{u"linkedIn"_s, u"listen"_s, u"handoff"_s}));
    EXPECT_EQ(page->selectedTab(), MacNoteTab::artifact(ArtifactKind::email));

    menu.translateOther();
    EXPECT_EQ(page->sheets().activeActionSheet(), ChatDetailActionSheet::translateOther);
    making.release();
}

TEST_F(MacNotePlusMenu, translateIsOffOnlyWhileThisNoteTranslates)
{
    auto page = open(fixtureNote());
    MacNotePlusMenuState menu;
    menu.setPageObject(page.get());
    EXPECT_TRUE(menu.translateEnabled());
    // A random id stands for some other note. The fixture's extras model is shared, so the menu
    // has to compare the translating id with its own page's note.
    extras.startTranslating(QUuid::createUuid());
    EXPECT_TRUE(menu.translateEnabled()) << "another note's translation does not count";
    Gate held = script->hold(u"translate"_s);
    menu.translate(u"Spanish"_s);
    // The call is recorded as soon as it is asked for, with its argument, although the gate still
    // holds back the answer.
    EXPECT_EQ(script->callsOf(u"translate"_s), QStringList{u"translate Spanish"_s});
    EXPECT_FALSE(menu.translateEnabled());
    held.release();
    // The held task gets its chance to run to the end here, before the menu is asked again.
    settle();
    EXPECT_TRUE(menu.translateEnabled());
}

TEST_F(MacNotePlusMenu, aMeetingNeverOffersAddTextOrHandOff)
{
    auto page = open(fixtureNote(EntrySourceType::meeting));
    MacNotePlusMenuState menu;
    menu.setPageObject(page.get());
    EXPECT_FALSE(menu.canAddText());
    EXPECT_FALSE(kindsOf(menu.extras()).contains(u"handoff"_s));
}

TEST_F(MacNotePlusMenu, theSheetSendsTheTrimmedNameAfterItClosed)
{
    auto page = open(fixtureNote());
    MacTranslateOtherSheetState sheet;
    sheet.setPageObject(page.get());
    // An empty string and one made of spaces, a tab and a line break are refused alike, so the
    // check is on the trimmed name.
    for (const QString &blank : {u""_s, u"  \n\t"_s}) {
        sheet.setLanguage(blank);
        EXPECT_FALSE(sheet.canSubmit());
        EXPECT_FALSE(sheet.submit()) << "a blank name keeps the sheet open";
    }
    // This is well past the 400 ms delay measured below, so a request left behind by either
    // refused submit would have been recorded by now.
    advance(std::chrono::milliseconds(1000));
    EXPECT_TRUE(script->callsOf(u"translate"_s).isEmpty());

    sheet.setLanguage(u"  Polish \n"_s);
    EXPECT_TRUE(sheet.canSubmit());
    EXPECT_TRUE(sheet.submit());
    // The two steps pin the delay: at 399 ms nothing has been asked, and 1 ms later, at 400 ms,
    // the request is there. "  Polish \n" arrives as "Polish".
    advance(std::chrono::milliseconds(399));
    EXPECT_TRUE(script->callsOf(u"translate"_s).isEmpty());
    advance(std::chrono::milliseconds(1));
    EXPECT_EQ(script->callsOf(u"translate"_s), QStringList{u"translate Polish"_s});
}

// The menu and the sheet bind to the same notePage, so both act on one page. The object names are
// what the test looks them up by.
const QByteArray menuBody = R"(
    MacNotePlusMenu {
        objectName: "plus"
        x: 20; y: 20
        page: notePage
    }
    MacTranslateOtherSheet {
        objectName: "sheet"
        page: notePage
    }
)";

TEST_F(MacNotePlusMenu, rendersTheMenuAndTheSheet)
{
    auto page = open(fixtureNote());
    ASSERT_NE(show(page, menuBody, 420, 360), nullptr);
    QObject *plus = harness.find(u"plus"_s);
    ASSERT_NE(plus, nullptr);
    // The popup is a separate object behind the button's "menu" property. The pointer is kept,
    // because the same popup is opened again for the meeting.
    QObject *menu = plus->property("menu").value<QObject *>();
    QMetaObject::invokeMethod(plus, "clicked");
    // This waits in real time, up to 5 s, unlike advance(). A Qt Quick popup counts as opened once
    // its enter transition has finished, so the items are at rest when they are measured and
    // drawn.
    ASSERT_TRUE(test::waitUntil([menu] { return menu->property("opened").toBool(); }, 5000));
    EXPECT_TRUE(shown(u"plusAddText"_s));
    // "Translate" starts where the items with a symbol start their text.
    QQuickItem *translate = nullptr;
    // The submenu's own item is looked for by class and text instead of by object name. The list
    // works as a stack: take the last item, test it, then add its children, until a match is found
    // or nothing is left.
    QList<QQuickItem *> pending{window->contentItem()};
    while (!pending.isEmpty() && !translate) {
        QQuickItem *each = pending.takeLast();
        if (each->inherits("QQuickMenuItem") && each->property("text").toString() == u"Translate"_s)
            translate = each;
        pending += each->childItems();
    }
    ASSERT_NE(translate, nullptr);
    EXPECT_EQ(translate->property("leftPadding").toReal(), findVisualItem(window, u"plusAddText"_s)->property("leftPadding").toReal());
    EXPECT_TRUE(shown(u"plusExtra_email"_s));
    render(u"note-plus-menu"_s);
    QMetaObject::invokeMethod(menu, "close");

    // A meeting: no "Add Text", no hand-off.
    page->setEntry(fixtureNote(EntrySourceType::meeting));
    QMetaObject::invokeMethod(plus, "clicked");
    ASSERT_TRUE(test::waitUntil([menu] { return menu->property("opened").toBool(); }, 5000));
    EXPECT_FALSE(shown(u"plusAddText"_s));
    // The hand-off item must not exist at all in a meeting's menu, while "Add Text" just must not
    // be shown.
    EXPECT_EQ(findVisualItem(window, u"plusExtra_handoff"_s), nullptr);
    render(u"note-plus-menu-without-add-text"_s);
    QMetaObject::invokeMethod(menu, "close");
    // Closing may take a transition. The menu has to be gone before the sheet opens and the keys
    // are meant for it.
    ASSERT_TRUE(test::waitUntil([menu] { return !menu->property("visible").toBool(); }, 5000));

    window->requestActivate();
    // Typed keys find the focused item through the active window, so the key checks below depend
    // on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QObject *sheetHost = harness.find(u"sheet"_s);
    ASSERT_NE(sheetHost, nullptr);
    auto *sheet = qobject_cast<MacTranslateOtherSheetState *>(sheetHost->property("sheetState").value<QObject *>());
    QObject *dialog = sheetHost->property("sheet").value<QObject *>();
    // A name is left in the state on purpose. The empty language after opening then proves that
    // showing the sheet clears it, and not just that nobody had filled it.
    sheet->setLanguage(u"Polish"_s);
    sheetHost->setProperty("shown", true);
    ASSERT_TRUE(test::waitUntil([dialog] { return dialog->property("opened").toBool(); }, 5000));
    EXPECT_EQ(sheet->language(), QString()) << "every showing starts empty";
    EXPECT_FALSE(findVisualItem(window, u"translateSubmit"_s)->isEnabled());
    render(u"note-translate-sheet"_s);

    // Escape closes it and asks for nothing.
    typeInto(window, "Arabic");
    EXPECT_EQ(sheet->language(), u"Arabic"_s);
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([dialog] { return !dialog->property("visible").toBool(); }, 5000));
    // Again longer than the 400 ms delay, so a request started by closing with Escape would be
    // recorded by now.
    advance(std::chrono::milliseconds(1000));
    EXPECT_TRUE(script->callsOf(u"translate"_s).isEmpty());

    // Return sends the name.
    sheetHost->setProperty("shown", true);
    ASSERT_TRUE(test::waitUntil([dialog] { return dialog->property("opened").toBool(); }, 5000));
    // The spaces show that Return trims as submit() does. The earlier "Arabic" must be cleared as
    // well, or the name sent would be "Arabic Arabic".
    typeInto(window, " Arabic ");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([dialog] { return !dialog->property("visible").toBool(); }, 5000));
    advance(std::chrono::milliseconds(400));
    EXPECT_EQ(script->callsOf(u"translate"_s), QStringList{u"translate Arabic"_s});
}

} // namespace
} // namespace quorvel::test
