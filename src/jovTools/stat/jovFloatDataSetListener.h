#pragma once
// Told when series are added to a float data set or emptied.

namespace jovTools {

class jovFloatDataSet;

// The change a set reports to its listeners.
enum jovFloatDataSetAction {
    FLOAT_VECTOR_ADDED = 0,
    FLOAT_VECTORS_CLEARED = 3
};

class jovFloatDataSetListener
{
public:
    virtual ~jovFloatDataSetListener() = default;
    virtual void onFloatDataSetChanged(jovFloatDataSetAction action, jovFloatDataSet *set);
};

} // namespace jovTools
