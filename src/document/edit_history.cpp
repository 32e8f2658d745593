#include "document/edit_history.h"

#include <utility>

void EditHistory::clear() {
    steps_.clear();
    done_ = 0;
}

void EditHistory::record(EditState before, EditState after) {
    steps_.resize(done_);
    steps_.push_back(Step{std::move(before), std::move(after)});
    done_ = steps_.size();
}

const EditState& EditHistory::undo() {
    --done_;
    return steps_[done_].before;
}

const EditState& EditHistory::redo() {
    ++done_;
    return steps_[done_ - 1].after;
}

const EditState* EditHistory::lastBefore() const {
    return done_ > 0 && done_ == steps_.size() ? &steps_.back().before : nullptr;
}

const EditState* EditHistory::lastAfter() const {
    return done_ > 0 && done_ == steps_.size() ? &steps_.back().after : nullptr;
}

void EditHistory::dropLast() {
    if (lastBefore() != nullptr) {
        steps_.pop_back();
        done_ = steps_.size();
    }
}
