/*
 * Keeps one progress pointer per thread; each scope puts back the one it found, so nested scopes
 * must end in reverse order, on the thread that made them.
 */
#include "platform/work_progress.h"

namespace {
thread_local WorkProgress* t_current = nullptr;
}  // namespace

ProgressScope::ProgressScope(WorkProgress* progress) : previous_(t_current) {
    t_current = progress;
}

ProgressScope::~ProgressScope() {
    t_current = previous_;
}

WorkProgress* ProgressScope::current() {
    return t_current;
}

bool reportWorkProgress(std::int64_t done, std::int64_t total) {
    if (t_current == nullptr) {
        return false;
    }
    t_current->setProgress(done, total);
    return t_current->cancelled();
}
