#pragma once
// The cell-mechanics pack: filaments, strands and motor proteins as linked
// individuals, moved by the forces and torques the pack's rules add up.
// registerCellPack() files the pack's names in the engine's tables: seven
// behaviour rules, five population rules and four immigration rules. Called
// once from registerEngine().

namespace ZylModel {

void registerCellPack();

} // namespace ZylModel
