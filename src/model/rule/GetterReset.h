#pragma once
// What one reset of a rule reaches: a flat list of getters, each reset
// through InfoGetter::resetGetter when always is set (getters defined inside
// a comparison) or else through InfoGetter::resetIfHolding.

#include <vector>

namespace ZylModel {

class InfoGetter;

struct GetterReset
{
    InfoGetter *getter = nullptr;
    bool always = false;
};

// In the order the reset reaches the getters.
using GetterResetPlan = std::vector<GetterReset>;

} // namespace ZylModel
