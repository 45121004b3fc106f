// The sequence strip: indices, comparison and what it paints.

#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovView.h"
#include "ui/infowindow/SequenceView.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>

using jovTools::jovColor;
using jovTools::jovString;
using vornik::SequenceView;

namespace {

// Each test gets its own tool and strip. The tool is declared first, so it is destroyed after the
// strip that was given its pointer. The green colour is the one the tests look for behind
// differing letters, the red one that of the pointer triangle.
struct StripFixture : ::testing::Test
{
    jovTools::jovGraphicsTool tool;
    std::unique_ptr<SequenceView> strip{
        new SequenceView(nullptr, &tool, jovColor(0.2f, 0.8f, 0.2f, 1.0f), jovColor(1.0f, 0.0f, 0.0f, 1.0f))};

    // The white fill comes before rendering because a new QImage holds undefined pixels; without
    // it, comparing two shots could fail wherever the strip leaves the background alone.
    QImage shot()
    {
        QImage image(strip->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        strip->render(&image);
        return image;
    }
    // Counts exact matches in rows top up to, but not including, bottom; a negative bottom means
    // the full height. The mask drops alpha, so only red, green and blue are compared.
    static int countColour(const QImage &image, QRgb colour, int top = 0, int bottom = -1)
    {
        int count = 0;
        if (bottom < 0)
            bottom = image.height();
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                    ++count;
        return count;
    }
};

TEST_F(StripFixture, IndicesAreClampedAndRelativeMovesCoverTheRange)
{
    struct Case
    {
        const char *letters;
        // In a row, -1 also means that setIndex is not called, so the middle chosen by setSequence
        // stands: 9 letters give 4, 10 give 5.
        int setIndex;      // -1 in setSequence means the middle
        bool relative;
        double fraction;
        int expected;
    };
    // Relative moves scale the highest index, not the length: for 10 letters 0.5 gives 0.5 * 9 =
    // 4.5, cut to 4, and 1.0 gives 9, which is still a valid index.
    const Case cases[] = {
        {"ACGTACGTA", -1, false, 0, 4},  {"ACGTACGTAC", -1, false, 0, 5},   {"ACGTACGTAC", -3, false, 0, 0},
        {"ACGTACGTAC", 1000, false, 0, 9}, {"ACGTACGTAC", 0, true, 1.0, 9}, {"ACGTACGTAC", 0, true, 0.5, 4},
        {"ACGTACGTAC", 0, true, 0.0, 0},   {"", -1, false, 0, -1},
    };
    for (const Case &c : cases) {
        strip->setSequence(c.letters, -1);
        if (c.relative)
            strip->setIndexRelative(c.fraction);
        else if (c.setIndex != -1)
            strip->setIndex(c.setIndex);
        EXPECT_EQ(strip->getCurrentIndex(), c.expected) << c.letters << " " << c.setIndex << " " << c.fraction;
    }
    // An explicit index into an empty sequence is not clamped to 0: with no letter to point at,
    // both the highest and the current index are -1.
    strip->setSequence("", 5);
    EXPECT_EQ(strip->getHighestIndex(), -1);
    EXPECT_EQ(strip->getCurrentIndex(), -1);
}

TEST_F(StripFixture, ComparingRecordsDifferencesAndKeepsThemOnLengthMismatch)
{
    strip->setSequence("ACGT", 0);
    EXPECT_EQ(strip->compareToSequence("ACGA", true), 1);
    EXPECT_EQ(strip->getDifferences(), std::vector<int>({3}));
    // Unequal lengths give -1 instead of a count, and the earlier list survives although recording
    // was asked for.
    EXPECT_EQ(strip->compareToSequence("ACG", true), -1);
    EXPECT_EQ(strip->getDifferences(), std::vector<int>({3}));
    // Without recording the list stays, the count is still given.
    EXPECT_EQ(strip->compareToSequence("TCGT", false), 1);
    EXPECT_EQ(strip->getDifferences(), std::vector<int>({3}));
    // A new sequence keeps the list too.
    strip->setSequence("", 0);
    // Two empty sequences have equal length, so this comparison counts as valid: it returns 0 and
    // replaces the old list with an empty one.
    EXPECT_EQ(strip->compareToSequence("", true), 0);
    EXPECT_TRUE(strip->getDifferences().empty());
}

TEST_F(StripFixture, PaintsPointerHighlightAndOnlyLettersInside)
{
    strip->setRect(jovTools::jovRect(0.0f, 200.0f, 0.0f, 40.0f));
    // Empty: only the red pointer triangle at the top centre.
    strip->setSequence("", -1);
    QImage empty = shot();
    EXPECT_EQ(qRed(empty.pixel(100, 1)), 255);
    EXPECT_EQ(qGreen(empty.pixel(100, 1)), 0);
    int dark = 0;
    // The scan starts at row 10 to stay clear of the pointer: pure red has a qGray of 87, which
    // would count as dark here.
    for (int y = 10; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            dark += qGray(empty.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_EQ(dark, 0);

    // A highlighted cell at the current position sits under the pointer.
    strip->setSequence("ACGT", 3);
    // The only difference is at index 3, which is both the current and the last letter. The cell
    // must therefore be centred at x = 100, with nothing to its right.
    strip->compareToSequence("ACGA", true);
    QImage highlighted = shot();
    const QRgb green = jovColor(0.2f, 0.8f, 0.2f, 1.0f).toNativeColor().rgb();
    // This check carries the centring test below: with no green pixel at all, minX and maxX would
    // keep their starting values and average 99.5, which is within the tolerance.
    EXPECT_GT(countColour(highlighted, green), 0);
    // The highlight is centred on x = 100 and the letters to its left only.
    int minX = 200, maxX = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if ((highlighted.pixel(x, y) & 0xffffff) == (green & 0xffffff)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    EXPECT_NEAR((minX + maxX) / 2.0, 100.0, 1.5);
    bool darkRightOfCell = false;
    // Starting two pixels past the cell's right edge keeps the current letter, drawn inside the
    // cell, out of the search.
    for (int y = 10; y < 40; ++y)
        for (int x = maxX + 2; x < 200; ++x)
            if (qGray(highlighted.pixel(x, y)) < 80)
                darkRightOfCell = true;
    EXPECT_FALSE(darkRightOfCell);

    // With a pointer image the triangle is not drawn.
    auto *arrow = new QImage(6, 6, QImage::Format_ARGB32);
    arrow->fill(qRgb(0, 0, 255));
    tool.addImage("arrow", arrow);
    // The strip refers to the image by the name under which the tool holds it, so the image has to
    // be added before the next shot.
    strip->pointerImage = "arrow";
    QImage withImage = shot();
    EXPECT_EQ(countColour(withImage, qRgb(255, 0, 0)), 0);
    EXPECT_EQ(withImage.pixel(100, 3) & 0xffffff, 0x0000ffu);
}

TEST_F(StripFixture, LongSequencePaintsTheSameAsTheLettersThatFit)
{
    strip->setRect(jovTools::jovRect(0.0f, 200.0f, 0.0f, 30.0f));
    jovString letters;
    for (int i = 0; i < 10000; ++i)
        letters += "ACGT"[i % 4];
    strip->setSequence(letters, 5000);
    const QImage longOne = shot();
    // The same neighbourhood alone, shifted to the same current letter.
    strip->setSequence(letters.Sub(4900, 201), 100);
    EXPECT_EQ(shot(), longOne);
}

// Paints the letters and highlights one drawText and fillRect call each,
// with no pointer: what the strip's letters must look like.
struct LetterByLetter : jovTools::jovView
{
    LetterByLetter(jovTools::jovGraphicsTool *tool, const SequenceView &strip, const jovTools::jovRect &rect)
        : jovView(nullptr, tool, true), mStrip(strip)
    {
        setViewTransparent(true);
        setRect(rect);
    }
    jovString getSpeakableText(bool *) override { return jovString(); }
    void draw() override
    {
        jovView::draw();
        jovTools::jovGraphicsTool *tool = getDrawTool();
        // The width of "G" is the cell width for every letter, so the letters stay evenly spaced
        // even where their own widths differ.
        const jovTools::jovPosition glyph = tool->getTextSize(this, "G", getFontName());
        const float w = getRect().width();
        const float h = getRect().height();
        const std::vector<int> &differences = mStrip.getDifferences();
        for (int j = 0; j < mStrip.getSequence().Length(); ++j) {
            // The distance from the current letter in cells: with index 12 current, letter 10 has
            // offset -2 and is centred two cell widths left of the middle.
            const float offset = float(j - mStrip.getCurrentIndex());
            if (std::find(differences.begin(), differences.end(), j) != differences.end()) {
                const jovColor previous = tool->setForeground(mStrip.highlightColor);
                tool->fillRect(jovTools::jovRect((offset - 0.5f) * glyph.x + w / 2.0f,
                                                 (offset + 0.5f) * glyph.x + w / 2.0f, h / 2.0f - glyph.y / 2.0f,
                                                 h / 2.0f + glyph.y / 2.0f));
                // Restoring the colour before drawText keeps the letter from being drawn in the
                // highlight colour and vanishing into its cell.
                tool->setForeground(previous);
            }
            tool->drawText(mStrip.getSequence().Sub(j, 1), jovTools::jovPosition(offset * glyph.x + w / 2.0f, h / 2.0f),
                           getFontName(), jovTools::jovAlignCenter, jovTools::jovAlignCenter, false, nullptr);
        }
    }
    // A reference, not a copy: the sequence, index and differences are read while drawing, so the
    // strip must outlive this view.
    const SequenceView &mStrip;
};

TEST_F(StripFixture, LettersLookAsDrawnOneByOneByTheTool)
{
    strip->setRect(jovTools::jovRect(0.0f, 200.0f, 0.0f, 30.0f));
    strip->setSequence("ACGTTGCAUNACGTTGCAACGTACGTACGTAC", 12);
    // The sequences differ at indices 12 and 21. The first is the current letter, so one highlight
    // is in the middle and the other nine cells to its right.
    strip->compareToSequence("ACGTTGCAUNACCTTGCAACGAACGTACGTAC", true);
    ASSERT_EQ(strip->getDifferences().size(), 2u);
    // A name under which this test adds no image: neither a picture nor the triangle is drawn,
    // which matches the reference, as that paints no pointer.
    strip->pointerImage = "no pointer";
    LetterByLetter reference(&tool, *strip, strip->getRect());
    QImage expected(strip->size(), QImage::Format_ARGB32);
    expected.fill(Qt::white);
    reference.render(&expected);
    EXPECT_EQ(shot(), expected);
}

} // namespace
