#pragma once
// Base of the continuous distributions: one float per draw.

#include "jovTools/spatial/jovXMLSaver.h"

namespace jovTools {

class jovContProbDist : public jovXMLSaver
{
public:
    ~jovContProbDist() override = default;
    virtual float getRandomValue() = 0;
};

} // namespace jovTools
