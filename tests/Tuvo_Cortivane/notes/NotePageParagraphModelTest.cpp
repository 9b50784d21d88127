// A long page text shows the paragraphs of its beginning at once and the rest after, cut on the pool.
#include "EventWait.h"
#include "NotePageFormat.h"
#include "NotePageParagraphModel.h"

#include <QtCore/QUuid>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Spoken sentences, as a transcription returns them; unique so that no earlier cut is found.
QString transcript(qsizetype characters, const QString &paragraphBreakEvery = {})
{
    QString text = QUuid::createUuid().toString() + QStringLiteral(". ");
    for (int index = 0; text.size() < characters; ++index) {
        text += QStringLiteral("So for item %1 we agreed that Dana follows up with the vendor before Friday, and the "
                               "budget stays where it is until the review. ")
                    .arg(index);
        if (!paragraphBreakEvery.isEmpty() && index % 7 == 6)
            text += paragraphBreakEvery;
    }
    return text.left(characters);
}

QStringList rowsOf(const NotePageParagraphModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.data(model.index(row), NotePageParagraphModel::paragraphTextRole).toString();
    return rows;
}

TEST(NotePageParagraphs, theBeginningIsTheWholeCutsFirstParagraphs)
{
    const struct
    {
        QString text;
        bool reflow;
    } texts[] = {{transcript(60000), true},
                 {transcript(60000, QStringLiteral("\n\n")), true},
                 {transcript(60000, QStringLiteral("\n\n")), false},
                 {transcript(900), true}};
    for (const auto &t : texts) {
        const QStringList whole = NotePageFormat::paragraphs(t.text, t.reflow);
        const QStringList head = NotePageFormat::headParagraphs(t.text, t.reflow, NotePageParagraphModel::headCharacters);
        ASSERT_FALSE(head.isEmpty());
        ASSERT_LE(head.size(), whole.size());
        EXPECT_EQ(head, whole.mid(0, head.size())) << t.text.size() << " reflow " << t.reflow;
        if (t.text.size() <= NotePageParagraphModel::headCharacters)
            EXPECT_EQ(head, whole);
    }
}

// The beginning cut first is what fills the view twice: never less than a screen, no more than without a view.
TEST(NotePageParagraphs, theBeginningIsSizedToItsView)
{
    const struct
    {
        QSizeF view;
        qreal pixelSize;
        qsizetype atLeast;
        qsizetype atMost;
    } views[] = {
        // The page's column at the window's default size: a screen holds about 100 characters on 35 lines.
        {QSizeF(720, 720), 14, 2 * 100 * 35, 12000},
        {QSizeF(400, 300), 14, 2000, 4000},
        {QSizeF(3000, 2000), 14, NotePageParagraphModel::headCharacters, NotePageParagraphModel::headCharacters},
        {QSizeF(), 14, NotePageParagraphModel::headCharacters, NotePageParagraphModel::headCharacters},
        {QSizeF(720, 720), 0, NotePageParagraphModel::headCharacters, NotePageParagraphModel::headCharacters},
    };
    for (const auto &v : views) {
        const qsizetype length = NotePageParagraphModel::headLength(v.view, v.pixelSize);
        EXPECT_GE(length, v.atLeast) << v.view.width() << "x" << v.view.height();
        EXPECT_LE(length, v.atMost) << v.view.width() << "x" << v.view.height();
    }

    NotePageParagraphModel model;
    model.classBegin();
    const QString text = transcript(80000);
    model.setText(text);
    model.setReflow(true);
    model.setViewSize(QSizeF(720, 720));
    model.setPixelSize(14);
    model.componentComplete();
    EXPECT_EQ(rowsOf(model), NotePageFormat::headParagraphs(text, true, NotePageParagraphModel::headLength(QSizeF(720, 720), 14)));
    EXPECT_LT(rowsOf(model).join(QLatin1Char(' ')).size(), 12000);
}

TEST(NotePageParagraphs, aLongTextShowsItsBeginningAtOnceAndTheRestAfterItsFrame)
{
    NotePageParagraphModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.classBegin();
    const QString text = transcript(80000);
    model.setText(text);
    model.setReflow(true);
    model.setHoldRest(true);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.componentComplete();

    ASSERT_EQ(resets.size(), 1) << "one cut for the text and the reflow together";
    const int shown = model.rowCount();
    EXPECT_GT(shown, 10);
    EXPECT_FALSE(model.isComplete());

    // The whole cut comes back from the pool, and waits while the beginning is not drawn.
    ASSERT_TRUE(test::waitUntil([&] { return NotePageFormat::cutBefore(text, true).has_value(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), shown);
    EXPECT_FALSE(model.isComplete());

    // Released: the whole cut shows (at once, or as soon as the pool's answer is delivered on a loaded machine).
    model.setHoldRest(false);
    ASSERT_TRUE(test::waitUntil([&] { return model.isComplete(); }, 20000));
    const QStringList whole = NotePageFormat::paragraphs(text, true);
    EXPECT_GT(whole.size(), shown);
    EXPECT_EQ(rowsOf(model), whole);
    EXPECT_EQ(resets.size(), 2) << "the whole text in one change";
    EXPECT_EQ(inserted.size(), 0);

    // Shown again, the text is cut already: all of it at once.
    NotePageParagraphModel again;
    again.setReflow(true);
    again.setText(text);
    EXPECT_TRUE(again.isComplete());
    EXPECT_EQ(rowsOf(again), whole);
}

TEST(NotePageParagraphs, aNewTextWhileTheRestIsCutDropsTheOldCut)
{
    NotePageParagraphModel model;
    model.setReflow(true);
    const QString first = transcript(50000);
    model.setText(first);
    ASSERT_FALSE(model.isComplete());
    model.setText(QStringLiteral("A short note.\n\nIts second paragraph."));
    EXPECT_TRUE(model.isComplete());
    ASSERT_TRUE(test::waitUntil([&] { return NotePageFormat::cutBefore(first, true).has_value(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(rowsOf(model), (QStringList{QStringLiteral("A short note."), QStringLiteral("Its second paragraph.")}));
}

} // namespace
