#pragma once
// A named calculation on data holders: reads its inputs from holders with fixed
// ids, writes its results back as text. Constructing one files it in the
// calculator registry under its name; the registry owns it from then on.

namespace jovTools {

class jovString;

class jovCalculator
{
public:
    explicit jovCalculator(const jovString &name);
    virtual ~jovCalculator();

    // True when results were written.
    virtual bool doCalc() = 0;

    jovCalculator(const jovCalculator &) = delete;
    jovCalculator &operator=(const jovCalculator &) = delete;
};

} // namespace jovTools
