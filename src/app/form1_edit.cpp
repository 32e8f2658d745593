// Editing the captured points: undo, redo, delete and move. The main
// window's handlers.
#include <QAction>
#include <QMenu>

#include <algorithm>
#include <vector>

#include "app/form1.h"
#include "document/work_document.h"
#include "platform/error_report.h"
#include "workspace/image_view.h"
#include "workspace/view_mapping.h"

namespace {

// Builds the undo, redo, delete and move commands and ties them, with the mouse, to the edit
// controller and the picture tools. createEditCommands has to run before wireEditCommands, which
// connects and enables the actions it made. Moves, releases and unclaimed double clicks on the
// picture go to the active tool, while undo, deletion and nudging go straight to edits. Signals
// from the document and its table lead back to the rings on the picture and to the state of Undo
// and Redo.
QAction* editCommand(TForm1& form, const char* name, const QString& text,
                     const QList<QKeySequence>& shortcuts) {
    auto* action = new QAction(text, &form);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(shortcuts);
    // Disabled until wireEditCommands has connected a handler; Undo and Redo then follow the
    // history instead of being simply switched on.
    action->setEnabled(false);
    return action;
}

}  // namespace

void TForm1::createEditCommands() {
    editUndo = editCommand(*this, "editUndo", QStringLiteral("&Undo"),
                           {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    editRedo = editCommand(
        *this, "editRedo", QStringLiteral("&Redo"),
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Delete is a window shortcut: an open cell editor takes the key for
    // itself first, so typing there is unchanged.
    editDeletePoint = editCommand(*this, "editDeletePoint", QStringLiteral("&Delete Point"),
                                  {QKeySequence(Qt::Key_Delete)});
    Edit1->addAction(editUndo);
    Edit1->addAction(editRedo);
    Edit1->addSeparator();
    Edit1->addAction(editDeletePoint);
    Edit1->addSeparator();

    const auto mover = [this](const char* name, const QString& text, QKeyCombination keys) {
        QAction* action = editCommand(*this, name, text, {QKeySequence(keys)});
        // These actions are put in no menu here, so they are added to the window itself; a
        // shortcut works only for an action that belongs to a widget.
        addAction(action);
        return action;
    };
    movePointLeft =
        mover("movePointLeft", QStringLiteral("Move Point Left"), Qt::ALT | Qt::Key_Left);
    movePointRight =
        mover("movePointRight", QStringLiteral("Move Point Right"), Qt::ALT | Qt::Key_Right);
    movePointUp = mover("movePointUp", QStringLiteral("Move Point Up"), Qt::ALT | Qt::Key_Up);
    movePointDown =
        mover("movePointDown", QStringLiteral("Move Point Down"), Qt::ALT | Qt::Key_Down);
    movePointLeft10 = mover("movePointLeft10", QStringLiteral("Move Point Left 10"),
                            Qt::SHIFT | Qt::ALT | Qt::Key_Left);
    movePointRight10 = mover("movePointRight10", QStringLiteral("Move Point Right 10"),
                             Qt::SHIFT | Qt::ALT | Qt::Key_Right);
    movePointUp10 = mover("movePointUp10", QStringLiteral("Move Point Up 10"),
                          Qt::SHIFT | Qt::ALT | Qt::Key_Up);
    movePointDown10 = mover("movePointDown10", QStringLiteral("Move Point Down 10"),
                            Qt::SHIFT | Qt::ALT | Qt::Key_Down);
}

void TForm1::wireEditCommands() {
    connect(editUndo, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::editUndoExecute));
    connect(editRedo, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::editRedoExecute));
    connect(editDeletePoint, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::editDeletePointExecute));
    editDeletePoint->setEnabled(true);
    // Puts the same action before the popup's second entry, so both menus share its text and
    // enabled state. With fewer than two entries value(1) is null, and insertAction then appends.
    GridPopupMenu->insertAction(GridPopupMenu->actions().value(1), editDeletePoint);

    // One screen pixel is one picture pixel: the picture is shown 1:1.
    const struct {
        // Steps are in picture pixels with y growing downwards, so up is negative: Move Point Up
        // 10 is (0, -10).
        QAction* action;
        int dx;
        int dy;
    } moves[] = {
        {movePointLeft, -1, 0},  {movePointRight, 1, 0},    {movePointUp, 0, -1},
        {movePointDown, 0, 1},   {movePointLeft10, -10, 0}, {movePointRight10, 10, 0},
        {movePointUp10, 0, -10}, {movePointDown10, 0, 10},
    };
    for (const auto& m : moves) {
        // The lambda takes copies of the steps, because the moves array is gone once this function
        // returns.
        const int dx = m.dx;
        const int dy = m.dy;
        connect(m.action, &QAction::triggered, this,
                ErrorReport::guarded<bool>([this, dx, dy](bool) { movePoint(dx, dy); }));
        m.action->setEnabled(true);
    }

    // The press goes through Image1MouseDown; moves and the release go to
    // the active picture tool as well as to the pointer tracking (a drag of
    // a marker follows them).
    connect(Image1, &ImageView::mouseMoved, this,
            ErrorReport::guarded<double, double, bool>(
                [this](double x, double y, bool) { session.tools.move(x, y); }));
    connect(Image1, &ImageView::mouseReleased, this,
            ErrorReport::guarded<Qt::MouseButton, double, double>(
                [this](Qt::MouseButton button, double x, double y) {
                    session.tools.release(button, x, y);
                }));

    // The selected rows' markers are ringed on the picture; a double click
    // on a marker selects its row.
    const auto ring = [this] {
        // The list is built afresh each time, so an empty selection hands the view an empty list
        // and no old ring is carried over.
        std::vector<QPoint> marks;
        for (const TPoint& p : edits.selectedPoints()) {
            marks.emplace_back(p.X, p.Y);
        }
        Image1->setMarks(std::move(marks));
    };
    // A ring depends on which rows are selected and on where their points lie. Selection, history
    // and cell changes can each alter that, so all of them run the same lambda.
    connect(&document.dataTable, &StringGrid::selectionChanged, this, ring);
    connect(&document, &WorkDocument::editsChanged, this, ring);
    connect(&document.dataTable, &StringGrid::cellsChanged, this, ring);
    connect(&document.dataTable, &StringGrid::blockChanged, this, ring);
    connect(Image1, &ImageView::mouseDoubleClicked, this,
            ErrorReport::guarded<Qt::MouseButton, double, double>(
                [this](Qt::MouseButton button, double x, double y) {
                    // About 4 screen pixels, but never under 3 picture pixels: zoom 0.5 gives 8,
                    // zoom 1 gives 4, and zoom 2 gives 3 rather than 2.
                    const double reach = std::max(3.0, 4.0 / Image1->mapping().zoom());
                    // selectPointAt stands last because it changes the selection; it must not run
                    // for another button or while another tool is active.
                    if (button == Qt::LeftButton &&
                        &session.tools.active() == &session.captureTool &&
                        edits.selectPointAt(x, y, reach)) {
                        return;
                    }
                    // Anywhere else a double click is two clicks, as ever.
                    session.tools.press(button, x, y);
                }));

    // Both states are read from the history on every editsChanged, and once straight away, so the
    // commands are right before the first edit.
    const auto offer = [this] {
        editUndo->setEnabled(document.history.canUndo());
        editRedo->setEnabled(document.history.canRedo());
    };
    connect(&document, &WorkDocument::editsChanged, this, offer);
    offer();

    // Lets the document ask whether the current work may be dropped without knowing about projects
    // or dialogs; a false answer means it may not.
    document.confirmDiscard = [this] { return projects.mayDiscardWork(); };
}

void TForm1::editUndoExecute() {
    edits.Undo();
}

void TForm1::editRedoExecute() {
    edits.Redo();
}

void TForm1::editDeletePointExecute() {
    edits.DeletePointClick();
}

// Shared by all eight move actions, which differ only in the step they pass; which point moves is
// decided in edits by the selection.
void TForm1::movePoint(int dx, int dy) {
    edits.moveSelectedPoint(dx, dy);
}

void TForm1::Image1MouseUp() {
    edits.release();
}
