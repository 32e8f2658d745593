#pragma once

// The sizes that a curve's points share across the subsystems: how many
// points the work holds, how many of them the marker strip has a slot for
// (which is also how many a project of the classic six files holds), and
// the width of a marker's slot in that strip. Everything else derives
// from these.
namespace PointLimits {

// The most points the work holds. Far beyond any chart's curves, and within
// what the data table's grid may hold (one row per point).
constexpr int kMaxPoints = 1000000;
// Slots of the marker strip: one per data-table row of the classic table.
constexpr int kStripSlots = 100;
constexpr int kSlotWidth = 25;

}  // namespace PointLimits
