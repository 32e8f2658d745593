// The data table's commands: the main window's handlers.
#include <QAction>
#include <QMenu>

#include "app/form1.h"
#include "platform/error_report.h"
#include "platform/grid_view.h"
#include "table/column_label_dlg.h"

// The cell edit is committed before the copy, since the copy is taken from the grid and would
// otherwise miss text still being typed.
void TForm1::editCopyExecute() {
    DataGrid->commitEdit();
    DataGrid->grid().CopySelectionToClipboard();
}

// Made on first use and kept; later calls return the same dialog.
TcolumnLabelDlg& TForm1::columnLabelDialog() {
    if (columnLabelDlg == nullptr) {
        columnLabelDlg = new TcolumnLabelDlg(document.dataTable, this);
    }
    return *columnLabelDlg;
}

void TForm1::columnLabelActionExecute() {
    // The dialog runs inside the recorded change, so whatever it does to the table before closing
    // falls within that one call.
    edits.recordChange([this] { columnLabelDialog().exec(); });
}

void TForm1::wireTableCommands() {
    connect(editCopy, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::editCopyExecute));
    editCopy->setEnabled(true);
    connect(labelColumnsAction, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::columnLabelActionExecute));
    labelColumnsAction->setEnabled(true);

    // Qt emits customContextMenuRequested only under this policy, so the connection below depends
    // on it.
    DataGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DataGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The position is in the coordinates of the table's viewport.
        GridPopupMenu->popup(DataGrid->viewport()->mapToGlobal(pos));
    });
}
