#pragma once
// The succession table of a model. Least form: the two hooks the site step
// calls (both do nothing here); the succession table proper replaces it.

namespace ZylModel {

class IndividualImp;
class SimulationSiteImp;

class Succession
{
public:
    virtual ~Succession() = default;
    // Creates settlers at random positions of the site.
    virtual void doSettlement(SimulationSiteImp *) {}
    // False when the individual was replaced (and deleted).
    virtual bool doSuccessionForIndividual(IndividualImp *, SimulationSiteImp *) { return true; }
};

} // namespace ZylModel
