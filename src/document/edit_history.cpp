/*
 * Boils two states of the points down to the one span where they differ, and keeps such steps in a
 * single list with a count of those done, so undo and redo only move that count.
 */
#include "document/edit_history.h"

#include <algorithm>
#include <utility>

EditStep EditStep::between(const EditState& before, const EditState& after) {
    const std::vector<PointEntry>& a = before.points;
    const std::vector<PointEntry>& b = after.points;
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) {
        ++head;
    }
    // The tail may not reach back into the head, so no point is matched twice: going from A A to A
    // gives head 1 and tail 0, and one A is removed at index 1.
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
        ++tail;
    }
    EditStep step;
    step.at = head;
    step.removed.assign(a.begin() + std::ptrdiff_t(head), a.end() - std::ptrdiff_t(tail));
    step.inserted.assign(b.begin() + std::ptrdiff_t(head), b.end() - std::ptrdiff_t(tail));
    step.labelsBefore = before.labels;
    step.labelsAfter = after.labels;
    return step;
}

void EditHistory::clear() {
    steps_.clear();
    done_ = 0;
}

void EditHistory::record(EditStep step) {
    // Undone steps lie past done_ and are cut off here, since they no longer follow from the state
    // the new step leaves.
    steps_.resize(done_);
    steps_.push_back(std::move(step));
    done_ = steps_.size();
}

const EditStep& EditHistory::undo() {
    --done_;
    return steps_[done_];
}

const EditStep& EditHistory::redo() {
    ++done_;
    return steps_[done_ - 1];
}

const EditStep* EditHistory::last() const {
    return done_ > 0 && done_ == steps_.size() ? &steps_.back() : nullptr;
}

void EditHistory::dropLast() {
    if (last() != nullptr) {
        steps_.pop_back();
        done_ = steps_.size();
    }
}
