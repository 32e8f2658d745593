#include <QAction>
#include <QComboBox>
#include <QTest>

#include "document/curve_set.h"
#include "document/work_document.h"
#include "support/work_fixture.h"

namespace {

class CurvesTest : public WorkTest {};

// The Curves menu and the tool bar's choice as a user meets them: New Curve
// asks a name and a colour with defaults, the new curve becomes current and
// takes the clicks, the menu and the tool bar list the curves with the
// current one chosen, Ctrl+PgUp and Ctrl+PgDn step through them, and
// Delete Curve asks first when the curve holds points.
TEST_F(CurvesTest, TheMenuAndTheToolBarMakeAndChooseCurves) {
    putPicture(chartImage());
    calibrateByClicks();
    click(100, 100);
    EXPECT_FALSE(form().curvesDelete->isEnabled());

    dialogs->fillForm({QStringLiteral("Upper"), QStringLiteral("sky blue")});
    form().curvesNew->trigger();
    ASSERT_EQ(dialogs->formRequests.size(), 1u);
    const TextFormRequest& asked = dialogs->formRequests[0];
    EXPECT_EQ(asked.title, QStringLiteral("New Curve"));
    EXPECT_EQ(asked.labels, (QStringList{QStringLiteral("Name"), QStringLiteral("Colour")}));
    EXPECT_EQ(asked.values, (QStringList{QStringLiteral("Curve 2"), QStringLiteral("Orange")}));
    const CurveSet& curves = form().document.curves;
    ASSERT_EQ(curves.count(), 2);
    EXPECT_EQ(curves.current(), 1);
    EXPECT_EQ(curves.info(1).color, makeColor(86, 180, 233));
    EXPECT_EQ(form().CurveBox->accessibleName(), QStringLiteral("Curve"));
    EXPECT_EQ(form().CurveBox->count(), 2);
    EXPECT_EQ(form().CurveBox->currentText(), QStringLiteral("Upper"));
    EXPECT_TRUE(dataTable().Cells(1, 1).isEmpty());
    click(200, 150);
    click(220, 160);
    EXPECT_EQ(st().pointCount, 2);

    // Back to the first curve by the keyboard, and by the tool bar.
    QTest::keyClick(&form(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(curves.current(), 0);
    EXPECT_EQ(st().pointCount, 1);
    EXPECT_EQ(form().CurveBox->currentIndex(), 0);
    form().CurveBox->activated(1);
    EXPECT_EQ(curves.current(), 1);
    QTest::keyClick(&form(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(curves.current(), 0);
    form().curvesNext->trigger();
    EXPECT_EQ(curves.current(), 1);

    // A name that is no name is refused; a colour that is none is too.
    dialogs->fillForm({QStringLiteral("  ")});
    form().curvesRename->trigger();
    EXPECT_EQ(dialogs->messages.back().text, QStringLiteral("A curve needs a name of one line."));
    EXPECT_EQ(curves.info(1).name, QStringLiteral("Upper"));
    dialogs->fillForm({QStringLiteral("Third"), QStringLiteral("chartreuse")});
    form().curvesNew->trigger();
    EXPECT_EQ(curves.count(), 2);

    // Deleting asks when the curve holds points; No keeps it.
    dialogs->clear();
    dialogs->answer(MsgResult::No);
    form().curvesDelete->trigger();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("Delete the curve \"Upper\" and its 2 points?"));
    EXPECT_EQ(curves.count(), 2);
    dialogs->answer(MsgResult::Yes);
    form().curvesDelete->trigger();
    EXPECT_EQ(curves.count(), 1);
    EXPECT_EQ(form().CurveBox->count(), 1);
    EXPECT_EQ(st().pointCount, 1);
    form().editUndo->trigger();
    EXPECT_EQ(curves.count(), 2);
    EXPECT_EQ(curves.current(), 1);
    EXPECT_EQ(st().pointCount, 2);
}

}  // namespace
