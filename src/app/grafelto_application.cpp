#include "app/grafelto_application.h"

#include "platform/error_report.h"

GrafeltoApplication::GrafeltoApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Grafelto"));
    setApplicationVersion(QStringLiteral("1.9"));
}

bool GrafeltoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrorReport::show(std::current_exception());
        return true;
    }
}
