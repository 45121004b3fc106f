#pragma once
// A DNA or RNA sequence on one line: the letter at the current index sits in
// the middle of the strip under a pointer at the top edge, its neighbours run
// off to the left and right at a pitch of one "G" width. Positions listed as
// differences are filled with the highlight colour. The strip knows nothing
// of the model: its owner gives it the letters and moves the index.
// Main thread only.

#include "jovTools/spatial/jovColor.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovView.h"

#include <vector>

namespace vornik {

class SequenceView : public jovTools::jovView
{
public:
    // Unfilled background, 200 x 50 at (0, 0), shown at once.
    SequenceView(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, const jovTools::jovColor &highlight,
                 const jovTools::jovColor &pointer);
    ~SequenceView() override;

    // The strip has nothing to speak.
    jovTools::jovString getSpeakableText(bool *ready) override;
    void draw() override;

    // Takes the letters; a negative index means the middle. The index is
    // clamped to 0 .. length - 1 (-1 for an empty sequence). The difference
    // list is kept.
    void setSequence(const jovTools::jovString &text, int index);
    void setIndex(int index);
    // 0 is the lowest index, 1 the highest.
    void setIndexRelative(double fraction);
    // The number of differing positions, -1 when the lengths differ (then
    // nothing changes). With record set the difference list is replaced by
    // the differing positions.
    int compareToSequence(const jovTools::jovString &other, bool record);

    const jovTools::jovString &getSequence() const { return mSequence; }
    int getCurrentIndex() const { return mCurrentIndex; }
    int getLowestIndex() const { return mLowestIndex; }
    int getHighestIndex() const { return mHighestIndex; }
    const std::vector<int> &getDifferences() const { return mDifferences; }

    jovTools::jovColor highlightColor;
    jovTools::jovColor pointerColor;
    // Drawn centred at (w/2, 4) instead of the triangle when not empty.
    jovTools::jovString pointerImage;

private:
    int clampIndex(int index) const;

    jovTools::jovString mSequence;
    int mCurrentIndex = 0;
    int mLowestIndex = 0;
    int mHighestIndex = 0;
    std::vector<int> mDifferences;
};

} // namespace vornik
