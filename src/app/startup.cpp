#include "app/startup.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include "platform/error_report.h"
#include "app/form1.h"
#include "calibration/calibrate_form.h"
#include "document/work_recovery.h"
#include "document/work_session.h"
#include "workspace/zoom_form.h"

Windows::Windows() = default;
Windows::Windows(Windows&&) noexcept = default;
Windows& Windows::operator=(Windows&&) noexcept = default;
Windows::~Windows() = default;

Windows createWindows() {
    Windows w;
    w.session = std::make_unique<WorkSession>();
    w.Form1 = std::make_unique<TForm1>(*w.session);
    w.CalibrateForm = new TCalibrateForm(w.session->document.calibrationTable, w.Form1.get());
    w.ZoomForm = new TZoomForm(w.Form1->ZoomPopupMenu, w.Form1.get());
    w.Form1->attachWindows(w.CalibrateForm, w.ZoomForm);
    return w;
}

void holdThreadPoolWhileStarting() {
    // Qt spreads a large fill (a window's background, a tall scroll bar)
    // over its global thread pool. At start the pool has no thread yet, so
    // the first paint's few window-sized fills start a thread for each core
    // and wait for them all, which costs more than the fills save: 5 to 10
    // ms of the first paint. One thread does them until the windows are up.
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    QTimer::singleShot(kStartingPoolMs, pool,
                       [pool] { pool->setMaxThreadCount(QThread::idealThreadCount()); });
}

void showAtStart(Windows& windows) {
    holdThreadPoolWhileStarting();
    windows.Form1->showMaximized();
    // The magnifier starts in the top right corner of the picture area; it
    // moves with the area as the window system lays the main window out.
    windows.Form1->placeSecondaryWindows();
    windows.ZoomForm->show();
}

void openAtStart(Windows& windows, const QString& file) {
    TForm1* form = windows.Form1.get();
    // A relative name means the folder the program was started in.
    const QString absolute = QFileInfo(file).absoluteFilePath();
    QMetaObject::invokeMethod(
        form,
        [form, file = absolute] {
            ErrorReport::guard([form, &file] { form->openNamedFile(file); });
        },
        Qt::QueuedConnection);
}

void offerRecoveryAtStart(Windows& windows, WorkRecovery& recovery) {
    QMetaObject::invokeMethod(
        windows.Form1.get(),
        [&recovery] { ErrorReport::guard([&recovery] { recovery.offerLeftovers(); }); },
        Qt::QueuedConnection);
}
