// More ways in and out of the main window: the CSV exports, pasting and
// dropping pictures, the file named on the command line and Open Recent. The window
// reads the clipboard and the drop; the commands do the rest.
#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

#include "app/form1.h"
#include "document/recent_files.h"
#include "platform/error_report.h"
#include "platform/user_dialogs.h"
#include "workspace/picture_source.h"

namespace {

// The parent owns the action, so callers keep a plain pointer and do not delete it.
QAction* newCommand(QObject* parent, const char* name, const QString& text) {
    auto* action = new QAction(text, parent);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// A drop is taken when it names one local file.
PictureSource::Offer droppedFile(const QDropEvent& event) {
    return PictureSource::fromMimeData(event.mimeData(), false);
}

}  // namespace

void TForm1::wireTransferCommands() {
    FileSaveAsCsv = newCommand(this, "FileSaveAsCsv", QStringLiteral("&CSV"));
    FileSaveAsCsv->setStatusTip(QStringLiteral("Export Data To CSV File"));
    FileSaveAsResampledCsv =
        newCommand(this, "FileSaveAsResampledCsv", QStringLiteral("&Resampled CSV..."));
    FileSaveAsResampledCsv->setStatusTip(
        QStringLiteral("Export Data Interpolated At Chosen X Values To CSV File"));
    FileSaveAsCsvAll =
        newCommand(this, "FileSaveAsCsvAll", QStringLiteral("CSV (All C&urves)..."));
    FileSaveAsCsvAll->setStatusTip(QStringLiteral("Export Every Curve's Points To One CSV File"));
    // The menu's order comes from these calls and not from the order of creation: CSV, all curves,
    // then resampled.
    ExportData1->addAction(FileSaveAsCsv);
    ExportData1->addAction(FileSaveAsCsvAll);
    ExportData1->addAction(FileSaveAsResampledCsv);
    // This command is connected straight to `exports`; the other two pass through methods of the
    // window.
    connect(FileSaveAsCsvAll, &QAction::triggered, this,
            ErrorReport::guarded(&exports, &ExportCommands::FileSaveAsCsvAllExecute));
    connect(FileSaveAsCsv, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::FileSaveAsCsvExecute));
    connect(FileSaveAsResampledCsv, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::FileSaveAsResampledCsvExecute));

    editPasteImage = newCommand(this, "editPasteImage", QStringLiteral("&Paste Image"));
    editPasteImage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // Goes in just before labelColumnsAction, which must already be in Edit1: with an action the
    // menu does not hold, Qt would append the new one at the end.
    Edit1->insertAction(labelColumnsAction, editPasteImage);
    connect(editPasteImage, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::editPasteImageExecute));

    // Without this Qt delivers no drag or drop events to the window, and the two handlers below
    // would not run.
    setAcceptDrops(true);
}

void TForm1::FileSaveAsCsvExecute() {
    exports.FileSaveAsCsvExecute();
}

void TForm1::FileSaveAsCsvAccept(const QString& path) {
    exports.FileSaveAsCsvAccept(path);
}

void TForm1::FileSaveAsResampledCsvExecute() {
    exports.FileSaveAsResampledCsvExecute();
}

void TForm1::FileSaveAsResampledCsvAccept(const QString& path, const std::vector<double>& xs) {
    exports.FileSaveAsResampledCsvAccept(path, xs);
}

void TForm1::editPasteImageExecute() {
    // The clipboard is read when the command runs, so the offer reflects what it holds at that
    // moment.
    images.editPasteImageExecute(
        PictureSource::fromMimeData(QGuiApplication::clipboard()->mimeData(), true));
}

// Dropped files and Open Recent entries both come through here.
void TForm1::openNamedFile(const QString& path) {
    images.openNamedFile(path, projects);
}

// Accepting here is what lets the drop follow; a drag left unaccepted gets no dropEvent.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (droppedFile(*event).kind == PictureSource::Offer::Kind::File) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    // Nothing is kept from the drag's entry, so the offer is worked out again from the drop
    // itself.
    const PictureSource::Offer offer = droppedFile(*event);
    if (offer.kind != PictureSource::Offer::Kind::File) {
        return;
    }
    event->acceptProposedAction();
    // A drop arrives as an event and not through a guarded connection, so the opening is guarded
    // here.
    ErrorReport::guard([this, &offer] { openNamedFile(offer.path); });
}

void TForm1::wireRecentFiles() {
    // The list must exist before the handlers below run, as they use it without a null check.
    recentFiles = std::make_unique<RecentFiles>(RecentFiles::defaultFile());
    connect(&document, &WorkDocument::fileUsed, this,
            [this](const QString& path) { recentFiles->add(path); });
    // Made anew each time it opens, from the list as it stands.
    connect(OpenRecent1, &QMenu::aboutToShow, this, [this] {
        // Clearing also deletes the actions this menu owns, and their connections with them, so
        // repeated openings do not pile up entries.
        OpenRecent1->clear();
        int n = 0;
        for (const QString& path : recentFiles->names()) {
            ++n;
            // The digit is the item's keyboard mnemonic: the first nine get 1 to 9, the tenth gets
            // 10 % 10 = 0, and an eleventh would share 1 with the first. The file name is put in
            // last, so a "%1" within it is not taken for a placeholder.
            QAction* item = OpenRecent1->addAction(
                QStringLiteral("&%1 %2").arg(n % 10).arg(QFileInfo(path).fileName()));
            // The item shows only the file name; the full path in the tips tells apart files of
            // the same name in different folders.
            item->setToolTip(path);
            item->setStatusTip(path);
            // The path is captured by value because the loop's reference is gone by the time the
            // item is clicked.
            connect(item, &QAction::triggered, this,
                    ErrorReport::guarded<bool>([this, path](bool) { openRecentFile(path); }));
        }
        if (n == 0) {
            OpenRecent1->addAction(QStringLiteral("(none)"))->setEnabled(false);
        }
    });
}

void TForm1::openRecentFile(const QString& path) {
    // The file may have vanished since it was listed, so this is checked at the click. The menu is
    // rebuilt on its next opening, and the removed entry is then absent.
    if (!QFileInfo::exists(path)) {
        recentFiles->remove(path);
        showMessage(QStringLiteral("\"%1\" is no longer there; it was taken off the list.")
                        .arg(path),
                    QStringLiteral("Open Recent"), MsgIcon::Warning);
        return;
    }
    openNamedFile(path);
}
