#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTest>

#include <functional>
#include <ostream>
#include <vector>

#include "calibration/calibrate_form.h"
#include "platform/error_report.h"
#include "platform/grid_view.h"
#include "support/work_fixture.h"
#include "workspace/image_view.h"

namespace {

// What a piece of work shows after its points changed: the picture's own
// bytes, the used slots of the point strip, every cell of the data table
// and the columns' widths.
struct WorkImage {
    QByteArray picture;
    QImage strip;
    QStringList table;
    std::vector<TPoint> pixels;
    friend bool operator==(const WorkImage&, const WorkImage&) = default;
};

// Names the parts that differ, for a failure's message.
void PrintTo(const WorkImage& w, std::ostream* os) {
    *os << "picture of " << w.picture.size() << " bytes, hash " << qHash(w.picture)
        << "; strip hash "
        << qHash(QByteArray(reinterpret_cast<const char*>(w.strip.constBits()),
                            qsizetype(w.strip.sizeInBytes())))
        << "; table " << w.table.join(u'|').toStdString() << "; pixels";
    for (const TPoint p : w.pixels) {
        *os << " (" << p.X << ", " << p.Y << ")";
    }
}

class PointEditTest : public WorkTest {
protected:
    PointEditTest() {
        chart = writeChart(QStringLiteral("chart.bmp"));
        openChart(chart);
        calibrateByClicks();
        dialogs->clear();
    }

    WorkImage now() {
        const Bitmap shown = picture();
        const QImage& image = shown.image();
        WorkImage w;
        w.picture = QByteArray(reinterpret_cast<const char*>(image.constBits()),
                               qsizetype(image.sizeInBytes()));
        if (st().pointCount > 0) {
            w.strip = form().document.burnedMarkers().pointStrip.copyRegion(TRect{0, 0, 25 * st().pointCount, 25});
        }
        for (int r = 0; r <= 100; ++r) {
            w.table << dataTable().Cells(1, r) << dataTable().Cells(2, r);
        }
        w.table << QString::number(dataTable().ColWidths(1))
                << QString::number(dataTable().ColWidths(2));
        for (int n = 1; n <= st().pointCount; ++n) {
            w.pixels.push_back(st().pointPixels[std::size_t(n)]);
        }
        return w;
    }

    // The same chart opened again with the calibration kept (its markers
    // drawn on the clean picture) and `points` captured in order, as a user
    // starting afresh would.
    WorkImage fresh(const std::vector<TPoint>& points) {
        form().document.setWorkChanged(false);
        dialogs->answer(MsgResult::Yes);
        openChart(chart);
        for (const TPoint p : points) {
            click(p.X, p.Y);
        }
        dialogs->clear();
        return now();
    }

    void selectRows(int first, int count) { dataTable().SelectRows(first, count); }
    GridView& table() { return *form().DataGrid; }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&table(), k, modifiers);
    }

    QString chart;
};

TEST_F(PointEditTest, TheEditMenuOffersTheCommandsFirstWithTheirKeys) {
    QStringList items;
    for (QAction* a : form().Edit1->actions()) {
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    EXPECT_EQ(items,
              (QStringList{QStringLiteral("&Undo"), QStringLiteral("&Redo"), QStringLiteral("-"),
                           QStringLiteral("&Delete Point"), QStringLiteral("-"),
                           QStringLiteral("&Copy Selection"), QStringLiteral("&Paste Image"),
                           QStringLiteral("&Label Columns")}));
    EXPECT_EQ(form().editUndo->shortcuts(),
              QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z)});
    EXPECT_EQ(form().editRedo->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                   QKeySequence(Qt::CTRL | Qt::Key_Y)}));
    EXPECT_EQ(form().editDeletePoint->shortcut(), QKeySequence(Qt::Key_Delete));
    // Nothing to undo or redo at the start of a piece of work.
    EXPECT_FALSE(form().editUndo->isEnabled());
    EXPECT_FALSE(form().editRedo->isEnabled());
}

TEST_F(PointEditTest, UndoAndRedoWalkAMixedSequenceExactly) {
    table().SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table().hasFocus(); }));

    // Each step, and the points a fresh run captures to get the same work.
    struct Step {
        WorkImage work;
        std::vector<TPoint> points;
    };
    std::vector<Step> steps{{now(), {}}};
    const auto done = [&](std::vector<TPoint> points) {
        steps.push_back({now(), std::move(points)});
    };

    // Markers 2 and 3 overlap marker 1, and marker 1 overlaps C1.
    click(60, 240);
    done({{60, 240}});
    click(68, 236);
    done({{60, 240}, {68, 236}});
    click(75, 244);
    done({{60, 240}, {68, 236}, {75, 244}});
    click(200, 150);
    done({{60, 240}, {68, 236}, {75, 244}, {200, 150}});
    selectRows(2, 1);
    key(Qt::Key_Delete);
    done({{60, 240}, {75, 244}, {200, 150}});
    selectRows(1, 1);
    key(Qt::Key_Right, Qt::AltModifier);
    done({{61, 240}, {75, 244}, {200, 150}});
    key(Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier);
    done({{61, 230}, {75, 244}, {200, 150}});
    click(120, 100);
    done({{61, 230}, {75, 244}, {200, 150}, {120, 100}});
    // The right click is a step too.
    click(0, 0, Qt::RightButton);
    done({{61, 230}, {75, 244}, {200, 150}});

    const std::size_t last = steps.size() - 1;
    for (std::size_t i = last; i > 0; --i) {
        QTest::keyClick(&table(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(now(), steps[i - 1].work) << "undo back to step " << i - 1;
    }
    EXPECT_FALSE(form().editUndo->isEnabled());
    for (std::size_t i = 1; i <= last; ++i) {
        QTest::keyClick(&table(), i % 2 == 0 ? Qt::Key_Y : Qt::Key_Z,
                        i % 2 == 0 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(now(), steps[i].work) << "redo to step " << i;
    }
    EXPECT_FALSE(form().editRedo->isEnabled());

    // Every step is what a fresh run of its points gives.
    for (std::size_t i = 1; i <= last; ++i) {
        EXPECT_EQ(fresh(steps[i].points), steps[i].work) << "step " << i;
    }
}

TEST_F(PointEditTest, DeleteClosesTheRowsUpAndRenumbersTheMarkers) {
    // Points 2 and 3 overlap, 4 lies under C1's patch.
    const std::vector<TPoint> points{{120, 120}, {200, 180}, {206, 186}, {58, 244}, {300, 90}};
    const struct {
        const char* name;
        int first;
        int count;
    } cases[] = {
        {"first", 1, 1}, {"middle", 3, 1}, {"last", 5, 1}, {"several", 2, 3}, {"all", 1, 5},
    };
    for (const auto& c : cases) {
        std::vector<TPoint> kept = points;
        kept.erase(kept.begin() + (c.first - 1), kept.begin() + (c.first - 1 + c.count));
        const WorkImage expected = fresh(kept);
        const WorkImage before = fresh(points);
        selectRows(c.first, c.count);
        form().editDeletePoint->trigger();
        EXPECT_EQ(now(), expected) << c.name;
        form().editUndo->trigger();
        EXPECT_EQ(now(), before) << c.name;
    }
}

TEST_F(PointEditTest, DeleteFromTheTablesContextMenuAndSelectionsBeyondThePoints) {
    for (const TPoint p : std::vector<TPoint>{{100, 100}, {150, 120}, {200, 140}}) {
        click(p.X, p.Y);
    }
    // Rows 2 to 6: only the points in rows 2 and 3 go.
    selectRows(2, 5);
    form().GridPopupMenu->actions().at(1)->trigger();
    EXPECT_EQ(st().pointCount, 1);
    EXPECT_EQ(now(), fresh({{100, 100}}));
    // Rows with no point: nothing happens, and no step is kept.
    click(150, 120);
    form().document.history.clear();
    selectRows(5, 2);
    const WorkImage before = now();
    form().editDeletePoint->trigger();
    EXPECT_EQ(now(), before);
    EXPECT_FALSE(form().document.history.canUndo());
}

TEST_F(PointEditTest, HiddenMarkersStayHiddenThroughDeleteAndUndo) {
    const std::vector<TPoint> points{{100, 100}, {106, 104}, {200, 140}};
    for (const TPoint p : points) {
        click(p.X, p.Y);
    }
    form().ViewPointMarkers->trigger();
    const WorkImage hidden = now();
    selectRows(1, 1);
    form().editDeletePoint->trigger();
    // Nothing of the points shows; the picture is the clean one.
    EXPECT_EQ(now().picture, hidden.picture);
    form().ViewPointMarkers->trigger();
    EXPECT_EQ(now(), fresh({{106, 104}, {200, 140}}));
}

TEST_F(PointEditTest, MovingAPointByKeysAndByDraggingItsMarker) {
    click(100, 100);
    click(200, 150);
    table().SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table().hasFocus(); }));
    selectRows(1, 1);

    // Alt moves by one pixel, Shift+Alt by ten; the values follow.
    key(Qt::Key_Left, Qt::AltModifier);
    key(Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(now(), fresh({{99, 110}, {200, 150}}));
    selectRows(1, 1);

    // The marker dragged with the mouse: the point follows the pointer and
    // lands where the button goes up, as one step.
    ImageView& image = *form().Image1;
    QTest::mouseMove(&image, QPoint(99, 110));
    QTest::mousePress(&image, Qt::LeftButton, {}, QPoint(99, 110));
    QTest::mouseMove(&image, QPoint(130, 120));
    EXPECT_EQ(st().pointPixels[1], (TPoint{130, 120}));
    // Other buttons change nothing while the point is held.
    QTest::mousePress(&image, Qt::RightButton, {}, QPoint(130, 120));
    QTest::mouseRelease(&image, Qt::RightButton, {}, QPoint(130, 120));
    EXPECT_EQ(st().pointCount, 2);
    QTest::mouseMove(&image, QPoint(140, 125));
    QTest::mouseRelease(&image, Qt::LeftButton, {}, QPoint(140, 125));
    EXPECT_EQ(st().pointCount, 2);
    const WorkImage dragged = now();
    EXPECT_EQ(dragged, fresh({{140, 125}, {200, 150}}));

    click(100, 100);
    click(200, 150);
    selectRows(1, 1);
    QTest::mousePress(&image, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&image, QPoint(140, 125));
    QTest::mouseRelease(&image, Qt::LeftButton, {}, QPoint(140, 125));
    form().editUndo->trigger();
    EXPECT_EQ(now(), fresh({{100, 100}, {200, 150}})) << "one undo takes the whole drag back";

    // A press and release on the marker without a move is a capture there.
    selectRows(1, 1);
    click(100, 100);
    EXPECT_EQ(st().pointCount, 3);
    EXPECT_EQ(st().pointPixels[3], (TPoint{100, 100}));

    // A move stops at the picture's edge.
    selectRows(3, 1);
    for (int i = 0; i < 12; ++i) {
        key(Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier);
    }
    EXPECT_EQ(st().pointPixels[3], (TPoint{0, 100}));
}

TEST_F(PointEditTest, RelabellingIsAStepAndANewStepDropsTheRedo) {
    click(100, 100);
    const WorkImage before = now();
    form().edits.recordChange([this] {
        dataTable().SetCells(1, 0, QStringLiteral("A very long label for the X column"));
        dataTable().AutoSizeCol(1);
    });
    EXPECT_NE(now(), before);
    form().editUndo->trigger();
    EXPECT_EQ(now(), before);
    EXPECT_TRUE(form().editRedo->isEnabled());
    click(150, 150);
    EXPECT_FALSE(form().editRedo->isEnabled());
}

TEST_F(PointEditTest, OpeningAPictureStartsANewHistory) {
    click(100, 100);
    ASSERT_TRUE(form().editUndo->isEnabled());
    dialogs->answer(MsgResult::No);   // the work is not saved
    dialogs->answer(MsgResult::Yes);  // the calibration is kept
    openChart(chart);
    EXPECT_FALSE(form().editUndo->isEnabled());
    EXPECT_FALSE(form().document.workChanged());
}

// ---- The question before unsaved work goes ---------------------------------

class UnsavedWorkTest : public PointEditTest {
protected:
    // The four ways out; each returns whether the work was put away.
    enum class Way { Exit, CloseBox, OpenImage, OpenProject };

    void SetUp() override {
        // A saved project to open, then one more point not saved.
        click(100, 100);
        dialogs->chooseFile(folder.file(QStringLiteral("saved.ppr")));
        form().ProjectSaveAs->trigger();
        ASSERT_FALSE(form().document.workChanged());
        click(150, 120);
        ASSERT_TRUE(form().document.workChanged());
        dialogs->clear();
        form().show();
    }

    // Takes the way out, with the command's own file dialog (and the
    // calibration question) answered; true when the work was put away.
    bool leave(Way way) {
        const int before = st().pointCount;
        if (way == Way::OpenImage || way == Way::OpenProject) {
            // The command's file dialog comes before the question.
            dialogs->fileAnswers.push_front(FileDialogResult{
                way == Way::OpenImage ? chart : folder.file(QStringLiteral("saved.ppr")), 1});
            dialogs->answer(MsgResult::Yes);  // keep the calibration, if asked
        }
        switch (way) {
        case Way::Exit:
            form().FileExit1->trigger();
            return !form().isVisible();
        case Way::CloseBox:
            form().close();
            return !form().isVisible();
        case Way::OpenImage:
            ErrorReport::guard([this] { form().FileOpen1->trigger(); });
            return st().pointCount != before;
        case Way::OpenProject:
            ErrorReport::guard([this] { form().FileProjectOpen->trigger(); });
            return st().pointCount != before;
        }
        return false;
    }

    void expectQuestion() {
        ASSERT_FALSE(dialogs->messages.empty());
        const auto& m = dialogs->messages.front();
        EXPECT_EQ(m.text,
                  QStringLiteral("Save the changes to this piece of work before closing it?"));
        EXPECT_EQ(m.caption, QStringLiteral("Save Changes?"));
        EXPECT_EQ(m.buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(m.icon, MsgIcon::Warning);
    }
};

TEST_F(UnsavedWorkTest, EachWayOutAsksAndEachAnswerDoesWhatItSays) {
    const WorkImage work = now();
    const QString ppr = folder.file(QStringLiteral("saved.ppr"));
    for (const Way way : {Way::Exit, Way::CloseBox, Way::OpenImage, Way::OpenProject}) {
        const int w = int(way);
        // Cancel, and Yes with the save dialog cancelled: everything stays.
        for (const bool saveDialogCancelled : {false, true}) {
            dialogs->clear();
            if (saveDialogCancelled) {
                dialogs->answer(MsgResult::Yes);
                dialogs->cancelFile();
            } else {
                dialogs->answer(MsgResult::Cancel);
            }
            const bool left = leave(way);
            expectQuestion();
            EXPECT_FALSE(left) << w << saveDialogCancelled;
            EXPECT_EQ(now(), work) << w;
            EXPECT_TRUE(form().document.workChanged()) << w;
            if (saveDialogCancelled) {
                ASSERT_FALSE(dialogs->fileRequests.empty());
                // The last project's name is offered.
                EXPECT_EQ(dialogs->fileRequests.back().fileName, ppr) << w;
                EXPECT_EQ(dialogs->fileRequests.back().title, QStringLiteral("Save Project As..."));
            }
        }
    }
}

TEST_F(UnsavedWorkTest, NoGoesOnWithoutSavingAndYesSavesFirst) {
    const QString ppr = folder.file(QStringLiteral("saved.ppr"));
    const QString other = folder.file(QStringLiteral("other.ppr"));
    for (const Way way : {Way::Exit, Way::CloseBox, Way::OpenImage, Way::OpenProject}) {
        for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
            // Start each round from the saved project with a point added.
            form().show();
            form().document.setWorkChanged(false);
            dialogs->clear();
            dialogs->chooseFile(ppr);
            ErrorReport::guard([this] { form().FileProjectOpen->trigger(); });
            ASSERT_EQ(st().pointCount, 1);
            click(150, 120);
            QFile::remove(other);
            dialogs->clear();

            dialogs->answer(answer);
            if (answer == MsgResult::Yes) {
                dialogs->chooseFile(other);
            }
            const bool left = leave(way);
            expectQuestion();
            EXPECT_TRUE(left) << int(way);
            // Yes wrote the two points as a project first; No wrote nothing.
            EXPECT_EQ(QFile::exists(other), answer == MsgResult::Yes) << int(way);
        }
    }
}

TEST_F(UnsavedWorkTest, ASaveThatFailsKeepsTheWork) {
    const WorkImage work = now();
    for (const Way way : {Way::Exit, Way::CloseBox, Way::OpenImage, Way::OpenProject}) {
        dialogs->clear();
        dialogs->answer(MsgResult::Yes);
        dialogs->chooseFile(folder.file(QStringLiteral("no such folder/run.ppr")));
        EXPECT_FALSE(leave(way)) << int(way);
        expectQuestion();
        // The failure is reported, and nothing was put away.
        EXPECT_GE(dialogs->messages.size(), 2u) << int(way);
        EXPECT_EQ(now(), work) << int(way);
        EXPECT_TRUE(form().document.workChanged()) << int(way);
    }
}

TEST_F(UnsavedWorkTest, NoQuestionWithoutAChangeAndAfterASave) {
    // Saved again: nothing to ask.
    dialogs->chooseFile(folder.file(QStringLiteral("again.ppr")));
    form().ProjectSaveAs->trigger();
    dialogs->clear();
    form().FileExit1->trigger();
    EXPECT_FALSE(form().isVisible());
    EXPECT_TRUE(dialogs->messages.empty());

    // Undo, delete, move and a calibration count as changes.
    const auto changes = std::vector<std::function<void()>>{
        [this] {
            selectRows(1, 1);
            form().movePointLeft->trigger();
        },
        [this] { form().editUndo->trigger(); },
        [this] {
            selectRows(1, 1);
            form().editDeletePoint->trigger();
        },
        [this] { form().calibrationSession.CalibrateButtonClick(); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        form().show();
        form().document.setWorkChanged(false);
        changes[i]();
        EXPECT_TRUE(form().document.workChanged()) << i;
    }
}

}  // namespace

namespace {

// Selected rows ring their markers on the picture, drawn over it and not into
// it; a double click on a marker selects its row and captures nothing, while
// a double click elsewhere is two clicks as ever.
TEST_F(PointEditTest, SelectedRowsRingTheirMarkersAndADoubleClickSelectsAPoint) {
    click(110, 190);
    click(200, 100);
    click(230, 151);
    const WorkImage before = now();
    selectRows(2, 2);
    EXPECT_EQ(form().Image1->marks(), (std::vector<QPoint>{QPoint(200, 100), QPoint(230, 151)}));
    EXPECT_EQ(now().picture, before.picture);
    const QColor ring = form().Image1->grab(form().Image1->markRect(QPoint(200, 100)).toRect())
                            .toImage()
                            .pixelColor(11, 2);
    EXPECT_GT(ring.red(), 200);
    EXPECT_LT(ring.blue(), 100);

    // A window system sends a press and a release, then the double click.
    const auto doubleClick = [this](QPoint at) {
        click(at.x(), at.y());
        QTest::mouseDClick(form().Image1, Qt::LeftButton, Qt::NoModifier, at);
    };
    doubleClick(QPoint(111, 191));
    EXPECT_EQ(st().pointCount, 3);
    EXPECT_EQ(dataTable().Selection().Top, 1);
    EXPECT_EQ(dataTable().Selection().Bottom, 1);
    EXPECT_EQ(form().Image1->marks(), (std::vector<QPoint>{QPoint(110, 190)}));
    EXPECT_EQ(now().picture, before.picture);
    // The press the double click began with left no step behind.
    form().editUndo->trigger();
    EXPECT_EQ(st().pointCount, 2);
    form().editRedo->trigger();

    doubleClick(QPoint(300, 60));
    EXPECT_EQ(st().pointCount, 5);
}

}  // namespace
