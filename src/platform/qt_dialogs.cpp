#include "platform/qt_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFormLayout>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace {

QWidget* owner() {
    return QApplication::activeWindow();
}

QMessageBox::Icon qtIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Error:
    case MsgIcon::Stop:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

QString qtNameFilter(const QString& label, const QString& patterns) {
    QString list = patterns;
    list.replace(u';', u' ');
    return label + QStringLiteral(" (") + list + u')';
}

MsgResult QtDialogs::message(const QString& text, const QString& caption, MsgButtons buttons,
                             MsgIcon icon) {
    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::NoButton, owner());
    switch (buttons) {
    case MsgButtons::OK:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::OKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MsgResult::OK;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    default:
        return buttons == MsgButtons::OK ? MsgResult::OK : MsgResult::Cancel;
    }
}

std::optional<FileDialogResult> QtDialogs::runFileDialog(const FileDialogRequest& request) {
    // As it is destroyed the dialog writes its state (the folder, the
    // history) into Qt's settings file and flushes that to disk: 8 to 23 ms
    // here, between the user's Return and the work the answer starts. It is
    // destroyed at the next turn of the event loop instead, which a picture
    // being read off the window's thread gives at once.
    auto* const shown = new QFileDialog(owner(), request.title);
    const auto destroyLater =
        qScopeGuard([shown] { QTimer::singleShot(0, shown, [shown] { delete shown; }); });
    QFileDialog& dialog = *shown;
    // Qt's own dialog everywhere, so that it looks and behaves the same on
    // every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < request.filters.size(); i += 2) {
        filters << qtNameFilter(request.filters[i], request.filters[i + 1]);
    }
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size()) {
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    }
    QString ext = request.defaultExt;
    if (ext.startsWith(QStringLiteral("*."))) {
        ext = ext.mid(2);
    }
    dialog.setDefaultSuffix(ext);
    if (request.kind == FileDialogRequest::Kind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    }
    dialog.setDirectory(QDir::currentPath());
    if (!request.fileName.isEmpty()) {
        // A full path opens the dialog in its folder with its name filled in.
        dialog.selectFile(request.fileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const int index = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return FileDialogResult{dialog.selectedFiles().front(), index > 0 ? index : 1};
}

std::optional<TColor> QtDialogs::chooseColor(TColor initial) {
    const QColor c = QColorDialog::getColor(toQColor(initial), owner());
    if (!c.isValid()) {
        return std::nullopt;
    }
    return fromQColor(c);
}

std::optional<QStringList> QtDialogs::textForm(const TextFormRequest& request) {
    QDialog dialog(owner());
    dialog.setWindowTitle(request.title);
    auto* layout = new QFormLayout(&dialog);
    std::vector<QLineEdit*> edits;
    for (qsizetype i = 0; i < request.labels.size(); ++i) {
        auto* edit = new QLineEdit(i < request.values.size() ? request.values[i] : QString());
        edit->setAccessibleName(request.labels[i]);
        // A list of X values can be long: no text is cut at the line edit's
        // default of 32767 characters.
        edit->setMaxLength(std::numeric_limits<int>::max());
        layout->addRow(request.labels[i], edit);
        edits.push_back(edit);
    }
    std::vector<QCheckBox*> checks;
    for (qsizetype i = 0; i < request.checks.size(); ++i) {
        auto* check = new QCheckBox(request.checks[i]);
        check->setChecked(request.checksTicked);
        if (std::size_t(i) < request.checkColours.size()) {
            // A swatch of the colour the box stands for, with the box's text
            // as its name.
            QPixmap swatch(32, 16);
            swatch.fill(toQColor(request.checkColours[std::size_t(i)]));
            check->setIcon(QIcon(swatch));
            check->setIconSize(swatch.size());
        }
        layout->addRow(check);
        checks.push_back(check);
    }
    if (!request.note.isEmpty()) {
        auto* note = new QLabel(request.note);
        note->setWordWrap(true);
        layout->addRow(note);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    if (!request.okText.isEmpty()) {
        buttons->button(QDialogButtonBox::Ok)->setText(request.okText);
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    QStringList texts;
    for (const QLineEdit* edit : edits) {
        texts << edit->text();
    }
    for (const QCheckBox* check : checks) {
        texts << (check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return texts;
}

bool QtDialogs::printDialog(QPrinter& printer) {
    QPrintDialog dialog(&printer, owner());
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::printerSetup(QPrinter& printer) {
    QPrintDialog dialog(&printer, owner());
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::runLongWork(const LongWorkRequest& request,
                            const std::function<void(WorkProgress&)>& work) {
    struct Shared final : WorkProgress {
        std::atomic<std::int64_t> done{0};
        std::atomic<std::int64_t> total{0};
        std::atomic<bool> cancel{false};
        std::atomic<bool> finished{false};
        void setProgress(std::int64_t d, std::int64_t t) override {
            done = d;
            total = t;
        }
        bool cancelled() const override { return cancel; }
    } shared;
    std::exception_ptr failure;
    // The window's thread turns the event loop every 10 ms while it waits,
    // and is woken at once when the work ends rather than at the next turn.
    std::mutex ending;
    std::condition_variable ended;
    std::thread worker([&] {
        try {
            work(shared);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(ending);
            shared.finished = true;
        }
        ended.notify_one();
    });
    // Until the progress window shows, the window's input waits, so nothing
    // the work reads can change under it; the window then is modal.
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> progress;
    while (!shared.finished) {
        if (!progress && clock.elapsed() >= 500) {
            progress = std::make_unique<QProgressDialog>(request.label, QStringLiteral("Cancel"),
                                                         0, 1000, owner());
            progress->setWindowTitle(request.title);
            progress->setWindowModality(Qt::ApplicationModal);
            progress->setMinimumDuration(0);
            progress->setAutoClose(false);
            progress->setAutoReset(false);
            progress->show();
        }
        if (progress) {
            // Cancel, Escape and the close box all end in cancel().
            if (progress->wasCanceled()) {
                shared.cancel = true;
            }
            const std::int64_t total = shared.total;
            progress->setValue(total > 0 ? int(std::clamp<std::int64_t>(
                                               shared.done * 1000 / total, 0, 999))
                                         : 0);
        }
        QCoreApplication::processEvents(progress ? QEventLoop::AllEvents
                                                 : QEventLoop::ExcludeUserInputEvents);
        std::unique_lock<std::mutex> lock(ending);
        ended.wait_for(lock, std::chrono::milliseconds(10), [&] { return shared.finished.load(); });
    }
    worker.join();
    // Work that stops because it was cancelled may throw on its way out;
    // that is no failure to report.
    if (failure && !shared.cancel) {
        std::rethrow_exception(failure);
    }
    return !shared.cancel;
}
