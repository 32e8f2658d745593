// The Curves menu and the tool bar's choice of curve: new, renamed and
// deleted curves, and which one is current.
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>

#include "app/command_table.h"
#include "app/form1.h"
#include "document/curve_set.h"
#include "document/edit_controller.h"
#include "document/work_document.h"
#include "platform/error_report.h"
#include "platform/user_dialogs.h"

namespace {

// Keeps the Curves menu and the tool bar's curve box in step with the document's curves, and turns
// the user's choices into edits. The commands check their input, then call the edit controller and
// never change the curve set themselves. The display comes back the other way: the document's
// curvesChanged signal runs showCurves, which marks the current curve or rebuilds both lists.
// Curves are addressed by index throughout, in the menu items, the box and the edits alike.
const QString kColourNote = QStringLiteral(
    "Colour: Black, Orange, Sky Blue, Bluish Green, Blue, Vermillion, Reddish Purple, Yellow, "
    "or #RRGGBB.");

// A name the table's headings and the files can hold: not empty, one line.
std::optional<QString> curveName(const QString& typed, const QString& caption) {
    // Trimming comes first, so breaks and tabs at the ends are dropped and only inner ones are
    // refused: " a " becomes "a", while "a", tab, "b" is turned down. The warning is shown here,
    // so a caller only has to stop on nullopt.
    QString name = typed.trimmed();
    if (name.isEmpty() || name.contains(u'\n') || name.contains(u'\r') || name.contains(u'\t')) {
        showMessage(QStringLiteral("A curve needs a name of one line."), caption,
                    MsgIcon::Warning);
        return std::nullopt;
    }
    return name;
}

}  // namespace

std::span<const CommandRow> TForm1::curveCommands() {
    // Static because the returned span only points at the rows, which must outlive the call.
    static const CommandRow rows[] = {
        {&TForm1::curvesNew, "curvesNew", "&New Curve...", {}, &TForm1::curvesNewExecute},
        {&TForm1::curvesRename, "curvesRename", "&Rename Curve...", {},
         &TForm1::curvesRenameExecute},
        {&TForm1::curvesDelete, "curvesDelete", "&Delete Curve", {}, &TForm1::curvesDeleteExecute},
        {},
        {&TForm1::curvesPrevious, "curvesPrevious", "&Previous Curve",
         {QKeySequence(Qt::CTRL | Qt::Key_PageUp)}, &TForm1::curvesPreviousExecute},
        {&TForm1::curvesNext, "curvesNext", "Ne&xt Curve", {QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
         &TForm1::curvesNextExecute},
    };
    return rows;
}

void TForm1::wireCurveCommands() {
    wireCommands(*this, curveCommands());
    connect(&document, &WorkDocument::curvesChanged, this, &TForm1::showCurves);
    // activated comes only from a choice by the user, not from setCurrentIndex, so showCurves can
    // set the box without selecting a curve again.
    connect(CurveBox, &QComboBox::activated, this, [this](int index) {
        ErrorReport::guard([&] { edits.selectCurve(index); });
    });
    showCurves();
}

void TForm1::showCurves() {
    const CurveSet& curves = document.curves;
    // The same curves under the same names (a new picture's one curve
    // again): only the current one is marked, so that the tool bar is not
    // laid out and painted again for nothing.
    const QList<QAction*> shown = curveChoices->actions();
    // The counts are compared before any name, which keeps the index c within the box and the menu
    // items in the loops below. Names are compared with the box because the menu texts have their
    // ampersands doubled.
    bool same = CurveBox->count() == curves.count() && shown.size() == curves.count();
    for (int c = 0; same && c < curves.count(); ++c) {
        same = CurveBox->itemText(c) == curves.info(c).name;
    }
    if (same) {
        for (int c = 0; c < curves.count(); ++c) {
            // setChecked does not emit triggered, so marking the item does not call selectCurve.
            shown.at(c)->setChecked(c == curves.current());
        }
        const QSignalBlocker quiet(CurveBox);
        CurveBox->setCurrentIndex(curves.current());
        return;
    }
    for (QAction* a : shown) {
        Curves1->removeAction(a);
        curveChoices->removeAction(a);
        // Deletion waits for the event loop, since this can run inside the triggered signal of one
        // of these very items.
        a->deleteLater();
    }
    const QSignalBlocker quiet(CurveBox);
    CurveBox->clear();
    for (int c = 0; c < curves.count(); ++c) {
        const QString name = curves.info(c).name;
        // The curve's name as a menu item: an ampersand in it is text.
        auto* item = new QAction(QString(name).replace(u'&', QStringLiteral("&&")), curveChoices);
        item->setCheckable(true);
        item->setChecked(c == curves.current());
        // The item remembers its index, not its name. That stays right because a changed count or
        // changed names lead to new items.
        connect(item, &QAction::triggered, this,
                [this, c] { ErrorReport::guard([&] { edits.selectCurve(c); }); });
        Curves1->addAction(item);
        CurveBox->addItem(name);
    }
    CurveBox->setCurrentIndex(curves.current());
    // Set only on a rebuild, as the short path above is taken only when the number of curves shown
    // is unchanged.
    curvesDelete->setEnabled(curves.count() > 1);
    curvesPrevious->setEnabled(curves.count() > 1);
    curvesNext->setEnabled(curves.count() > 1);
}

void TForm1::curvesNewExecute() {
    const CurveSet& curves = document.curves;
    // With two curves in the set, the form proposes the default name and colour for number 3.
    const int number = curves.count() + 1;
    TextFormRequest request;
    request.title = QStringLiteral("New Curve");
    request.labels = {QStringLiteral("Name"), QStringLiteral("Colour")};
    request.values = {CurveSet::defaultName(number),
                      CurveSet::nameOfColor(CurveSet::defaultColor(number))};
    request.note = kColourNote;
    const std::optional<QStringList> typed = dialogs().textForm(request);
    // Cancelling gives no answer; the size check protects the at(0) and at(1) below.
    if (!typed || typed->size() < 2) {
        return;
    }
    const std::optional<QString> name = curveName(typed->at(0), request.title);
    if (!name) {
        return;
    }
    const std::optional<TColor> color = CurveSet::colorNamed(typed->at(1));
    if (!color) {
        showMessage(QStringLiteral("\"%1\" is not a colour. %2").arg(typed->at(1).trimmed(), kColourNote),
                    request.title, MsgIcon::Warning);
        return;
    }
    // Reached only when both name and colour have passed, so a refused entry leaves the document
    // untouched.
    edits.newCurve(CurveInfo{*name, *color});
}

void TForm1::curvesRenameExecute() {
    const CurveSet& curves = document.curves;
    TextFormRequest request;
    request.title = QStringLiteral("Rename Curve");
    request.labels = {QStringLiteral("Name")};
    request.values = {curves.info(curves.current()).name};
    const std::optional<QStringList> typed = dialogs().textForm(request);
    if (!typed || typed->isEmpty()) {
        return;
    }
    // curveName has already shown its warning when it returns nothing, so the rename just ends.
    if (const std::optional<QString> name = curveName(typed->at(0), request.title)) {
        edits.renameCurve(curves.current(), *name);
    }
}

void TForm1::curvesDeleteExecute() {
    const CurveSet& curves = document.curves;
    const int curve = curves.current();
    // The last curve is kept: the other handlers ask for the current curve's data and take
    // remainders by the count.
    if (curves.count() <= 1) {
        return;
    }
    const std::size_t points = curves.pointCount(curve);
    // The question is asked only for a curve with points; an empty one is deleted at once. Any
    // answer but Yes keeps the curve.
    if (points > 0 &&
        dialogs().message(QStringLiteral("Delete the curve \"%1\" and its %2 points?")
                              .arg(curves.info(curve).name)
                              .arg(points),
                          QStringLiteral("Delete Curve"), MsgButtons::YesNo,
                          MsgIcon::Warning) != MsgResult::Yes) {
        return;
    }
    edits.deleteCurve(curve);
}

void TForm1::curvesPreviousExecute() {
    const CurveSet& curves = document.curves;
    // Adding the count before the remainder keeps the result from going negative: with three
    // curves, index 0 gives (0 + 3 - 1) % 3 = 2, the last one.
    edits.selectCurve((curves.current() + curves.count() - 1) % curves.count());
}

void TForm1::curvesNextExecute() {
    const CurveSet& curves = document.curves;
    // Wraps at the end: with three curves, index 2 gives 3 % 3 = 0.
    edits.selectCurve((curves.current() + 1) % curves.count());
}
