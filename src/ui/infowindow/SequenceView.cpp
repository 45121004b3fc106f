/*
 * Keeps a line of letters with a current position and paints it so that the position stays in the
 * middle and the text slides under it. setSequence sets the bounds that clampIndex then enforces
 * on later index changes. compareToSequence can leave a list of differing positions for draw() to
 * highlight; the list is held apart from the letters, so after new letters it takes a new recorded
 * comparison to match them.
 */
#include "ui/infowindow/SequenceView.h"

#include "jovTools/ui/jovGraphicsTool.h"

#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>

using jovTools::jovColor;
using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;

namespace vornik {

SequenceView::SequenceView(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, const jovColor &highlight,
                           const jovColor &pointer)
    : jovView(parent, tool, true), highlightColor(highlight), pointerColor(pointer)
{
    setViewTransparent(true);
    setRect(jovRect(0.0f, 200.0f, 0.0f, 50.0f));
}

SequenceView::~SequenceView() = default;

jovString SequenceView::getSpeakableText(bool *ready)
{
    if (ready)
        *ready = true;
    return jovString();
}

// The upper bound is applied last, so with the empty sequence's bounds of 0 and -1 any index comes
// out as -1.
int SequenceView::clampIndex(int index) const
{
    index = std::max(index, mLowestIndex);
    return std::min(index, mHighestIndex);
}

void SequenceView::setSequence(const jovString &text, int index)
{
    mSequence = text;
    mLowestIndex = 0;
    mHighestIndex = text.Length() - 1;
    // Four letters give 2 and five also give 2; an empty text gives 0, which the clamp turns into
    // -1.
    if (index < 0)
        index = text.Length() / 2;
    mCurrentIndex = clampIndex(index);
    repaint();
}

void SequenceView::setIndex(int index)
{
    mCurrentIndex = clampIndex(index);
    repaint();
}

void SequenceView::setIndexRelative(double fraction)
{
    // The cast truncates, so the small addition lifts products that fall just short of a whole
    // number: with bounds 0 and 100 the fraction 0.29 gives about 29.0001 and so 29, where the
    // bare product would give 28.
    const double value = double(mLowestIndex) + double(mHighestIndex - mLowestIndex) * (fraction + 0.000001);
    setIndex(int(value));
}

// Compares byte by byte: "ACGT" against "AGGA" gives 2 and records 1 and 3. Positions are stored
// in ascending order, which the search in draw() relies on. No repaint is asked for here.
int SequenceView::compareToSequence(const jovString &other, bool record)
{
    if (other.Length() != mSequence.Length())
        return -1;
    if (record)
        mDifferences.clear();
    int count = 0;
    const QByteArray &mine = mSequence.toByteArray();
    const QByteArray &theirs = other.toByteArray();
    for (int i = 0; i < mine.size(); ++i) {
        if (mine.at(i) != theirs.at(i)) {
            ++count;
            if (record)
                mDifferences.push_back(i);
        }
    }
    return count;
}

void SequenceView::draw()
{
    jovView::draw();
    jovTools::jovGraphicsTool *tool = getDrawTool();
    if (!tool || !tool->isActive())
        return;
    const jovPosition glyph = tool->getTextSize(this, "G", getFontName());
    const float cellW = glyph.x;
    const float charH = glyph.y;
    const jovRect rect = getRect();
    const float w = rect.width();
    const float h = rect.height();

    if (!pointerImage.IsEmpty()) {
        tool->drawImage(jovPosition(w / 2.0f, 4.0f), pointerImage, this, true);
    } else {
        const jovColor previous = tool->setForeground(pointerColor);
        tool->drawPoly({jovPosition(w / 2.0f - 4.0f, 0.0f), jovPosition(w / 2.0f + 4.0f, 0.0f),
                        jovPosition(w / 2.0f, 7.0f)},
                       true);
        tool->setForeground(previous);
    }

    const int length = mSequence.Length();
    if (length == 0)
        return;
    // Only the letters whose cells can reach into the strip are painted; the
    // rest would be clipped anyway.
    int first = 0;
    int last = length - 1;
    if (cellW > 0.0f) {
        // Half the width in cells, plus one for a letter cut by the edge: a strip 200 wide with
        // cells of 10 reaches 11 letters each way, so index 50 in a long sequence covers 39 to 61.
        // A cell width of 0 cannot be divided by and leaves the full range.
        const int reach = int(std::ceil((w / 2.0f) / cellW)) + 1;
        first = std::max(0, mCurrentIndex - reach);
        last = std::min(length - 1, mCurrentIndex + reach);
    }
    // The letters are drawn as the tool's drawText would draw each (centred
    // in a box of the letter's size, in the font's text colour), with the font
    // set and each distinct letter measured once per paint.
    const jovString &fontName = getFontName();
    if (!fontName.IsEmpty())
        tool->setFontByName(fontName);
    const jovColor textColor = tool->getTextColor();
    QPainter *painter = tool->getPainter();
    struct Glyph
    {
        bool known = false;
        QString text;
        float w = 0.0f;
        float h = 0.0f;
    };
    Glyph glyphs[256];
    constexpr int kInkRoom = 3;
    bool textForeground = false;
    // The difference list is ascending: start at the first one in range.
    auto diff = std::lower_bound(mDifferences.begin(), mDifferences.end(), first);
    const char *letters = mSequence.toCString();
    for (int j = first; j <= last; ++j) {
        const float offset = float(j - mCurrentIndex);
        while (diff != mDifferences.end() && *diff < j)
            ++diff;
        if (diff != mDifferences.end() && *diff == j) {
            const jovColor previous = tool->setForeground(highlightColor);
            // At width 200 and cell width 10, a difference two letters right of the index fills
            // 115 to 125, around the letter's centre at 120.
            tool->fillRect(jovRect((offset - 0.5f) * cellW + w / 2.0f, (offset + 0.5f) * cellW + w / 2.0f,
                                   h / 2.0f - charH / 2.0f, h / 2.0f + charH / 2.0f));
            tool->setForeground(previous);
            // The foreground was switched for the fill, so the next letter has to set the text
            // colour again.
            textForeground = false;
        }
        // The table has a slot for each byte value; the cast keeps a byte above 127 from becoming
        // a negative index where char is signed.
        Glyph &glyph = glyphs[static_cast<unsigned char>(letters[j])];
        if (!glyph.known) {
            const jovString letter(QByteArray(letters + j, 1));
            glyph.known = true;
            glyph.text = letter.toQString();
            const jovPosition size = tool->getTextSize(letter, fontName);
            glyph.w = size.x;
            glyph.h = size.y;
        }
        if (glyph.text.isEmpty())
            continue;
        if (!textForeground) {
            tool->setForeground(textColor);
            textForeground = true;
        }
        // The box drawText would centre the letter in; a letter whose box
        // lies wholly outside the strip (with a little room for its ink)
        // leaves no mark.
        const float x = offset * cellW + w / 2.0f;
        const float y = h / 2.0f;
        const int left = int(x - glyph.w / 2.0f);
        const int top = int(y - glyph.h / 2.0f);
        if (left + int(glyph.w) + kInkRoom < 0 || float(left - kInkRoom) > w)
            continue;
        painter->drawText(QRect(left, top, int(glyph.w), int(glyph.h)), Qt::AlignHCenter | Qt::AlignVCenter,
                          glyph.text);
    }
}

} // namespace vornik
