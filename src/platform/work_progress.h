#pragma once

#include <cstdint>

#include "platform/errors.h"
#include "platform/user_dialogs.h"

// The long work running on this thread, for code deep inside it (a
// decoder's row loop) to report to without every call on the way passing it
// along. A scope installs it for as long as it lives.
class ProgressScope final {
public:
    explicit ProgressScope(WorkProgress* progress);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    static WorkProgress* current();

private:
    WorkProgress* previous_;
};

// Reports `done` of `total` to the work on this thread, if any; true when
// the user cancelled it.
bool reportWorkProgress(std::int64_t done, std::int64_t total);

// Thrown where cancelled work stops; the work's caller drops what it made.
class WorkCancelled final : public GrafeltoError {
public:
    WorkCancelled() : GrafeltoError(QStringLiteral("Cancelled.")) {}
};
