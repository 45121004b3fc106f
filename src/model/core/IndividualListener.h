#pragma once
// Told when an individual dies.

namespace ZylModel {

class Individual;

class IndividualListener
{
public:
    virtual ~IndividualListener();

    // The listener drops the dead individual wherever it keeps it.
    virtual void IndividualHasDied(Individual *individual) = 0;
    // False unless the listener is itself an individual.
    virtual bool ListenerIsIndividual();
};

} // namespace ZylModel
