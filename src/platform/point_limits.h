#pragma once

// The sizes that a curve's points share across the subsystems: how many
// points a curve holds (one row of the data table and one marker slot
// each) and the width of a marker's slot in the strip that keeps the
// pixels under it. Everything else derives from these.
namespace PointLimits {

constexpr int kCapacity = 100;
constexpr int kSlotWidth = 25;

}  // namespace PointLimits
