#include "app/startup.h"

#include <QFileInfo>
#include <QMetaObject>

#include "app/about_box.h"
#include "app/error_report.h"
#include "app/form1.h"
#include "calibration/calibrate_form.h"
#include "table/column_label_dlg.h"
#include "workspace/zoom_form.h"

Windows::Windows() = default;
Windows::Windows(Windows&&) noexcept = default;
Windows& Windows::operator=(Windows&&) noexcept = default;
Windows::~Windows() = default;

Windows createWindows() {
    Windows w;
    w.Form1 = std::make_unique<TForm1>();
    w.CalibrateForm = new TCalibrateForm(*w.Form1);
    w.ZoomForm = new TZoomForm(*w.Form1);
    w.AboutBox = new TAboutBox(w.Form1.get());
    w.columnLabelDlg = new TcolumnLabelDlg(*w.Form1);
    w.Form1->attachWindows(w.CalibrateForm, w.ZoomForm, w.AboutBox, w.columnLabelDlg);
    return w;
}

void showAtStart(Windows& windows) {
    windows.Form1->showMaximized();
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
