#pragma once
// Start-up of the statistics: fills the catalogue of statistic ids and
// installs the model's statistic loader. Called from registerEngine().

namespace ZylModel {

void registerStatistics();

} // namespace ZylModel
