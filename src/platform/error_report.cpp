/*
 * Turns a caught exception into a message box. guard() catches whatever an action throws and
 * passes it to show(), which rethrows it to find its type and takes the text from textOf() unless
 * it is a UserNotice.
 */
#include "platform/error_report.h"

#include <QCoreApplication>

#include "platform/errors.h"
#include "platform/user_dialogs.h"

namespace ErrorReport {

QString textOf(const std::exception_ptr& error) {
    try {
        // Derived types must be caught before std::exception, or their own texts would be lost to
        // what().
        std::rethrow_exception(error);
    } catch (const GrafeltoError& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QString();
    }
}

void show(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const UserNotice& notice) {
        showMessage(notice.message(), notice.caption(), notice.icon());
    } catch (...) {
        showMessage(textOf(error), QCoreApplication::applicationName(), MsgIcon::Error);
    }
}

bool guard(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (...) {
        show(std::current_exception());
        return false;
    }
}

}  // namespace ErrorReport
