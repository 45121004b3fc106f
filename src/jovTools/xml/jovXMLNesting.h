#pragma once
// How deep the readers of nested elements may go. A reader of elements that
// hold elements of their own kind (rules inside rules, functions inside
// functions) holds one level while it reads one element, so the depth of its
// calls is bounded here and never decided by a file: past kMaxDepth levels on
// one thread a level is refused, the reader reads nothing of that element and
// says so. Levels of every such reader count together, since they call one
// another (a rule holds functions, a function holds rules).

namespace jovTools {

class jovXMLNesting
{
public:
    // Far beyond any real file: a lab's rules nest a few levels deep.
    static constexpr int kMaxDepth = 256;

    jovXMLNesting() : mEntered(sDepth < kMaxDepth)
    {
        if (mEntered)
            ++sDepth;
        else
            ++sRefusals;
    }
    ~jovXMLNesting()
    {
        if (mEntered)
            --sDepth;
    }
    jovXMLNesting(const jovXMLNesting &) = delete;
    jovXMLNesting &operator=(const jovXMLNesting &) = delete;

    // False when the level was refused: the element must not be read.
    bool entered() const { return mEntered; }

    // Levels refused on this thread so far. A reader that compares the count
    // before and after reading its children learns that something below it
    // was nested too deeply.
    static unsigned long refusals() { return sRefusals; }

private:
    bool mEntered;
    static inline thread_local int sDepth = 0;
    static inline thread_local unsigned long sRefusals = 0;
};

} // namespace jovTools
