/*
 * Keeps one locus's alleles together with a row-major matrix of the chances that one allele turns
 * into another, and reads and writes loci as XML. The constructor copies the alleles, scales their
 * starting frequencies and then fills the matrix; the draws for first alleles and for mutations
 * work on that state by allele index, which a search by letter supplies. Methods that change
 * frequencies or rates end by rescaling them. The reader at the end fills a plain description,
 * separate from the locus class, from the element names the writer uses plus a short form that
 * gives just a count.
 */
#include "model/organism/LocusImp.h"

#include "model/core/ZylModelException.h"
#include "model/organism/ChromosomeImp.h"
#include "model/organism/Draws.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

LocusImp::LocusImp(const jovString &name, int mutationRateType, const std::vector<AlleleImp *> &alleles,
                   const std::vector<float> &matrix, ChromosomeImp *chromosome, bool onY)
    : mName(name), mMutationRateType(mutationRateType), mChromosome(chromosome), mOnY(onY)
{
    // The alleles must be in place before the two steps below, which take their number and
    // frequencies from mAlleles. The given pointers must not be null, as each is dereferenced for
    // the copy.
    mAlleles.reserve(alleles.size());
    for (AlleleImp *allele : alleles)
        mAlleles.emplace_back(new AlleleImp(*allele));
    makeInitFrequenciesSumToOne();
    if (mMutationRateType == NoMutation)
        return;
    // Every other type ends up here, so a locus given as single rate also reports MatrixMutation
    // afterwards.
    mMutationRateType = MatrixMutation;
    const size_t n = mAlleles.size();
    mMatrix.assign(n * n, 0.0f);
    // Both bounds are needed: a short matrix leaves the remaining entries at 0, and the surplus of
    // a long one is ignored.
    for (size_t i = 0; i < n * n && i < matrix.size(); ++i)
        mMatrix[i] = matrix[i];
    adjustMutationRates();
}

LocusImp::~LocusImp() = default;

std::vector<Allele *> LocusImp::getAlleles()
{
    // The pointers stay owned by the locus and hold as long as it lives, since the list is not
    // changed after construction.
    std::vector<Allele *> out;
    out.reserve(mAlleles.size());
    for (auto &allele : mAlleles)
        out.push_back(allele.get());
    return out;
}

int LocusImp::getAlleleIndex(char letter) const
{
    // The first match wins, so of two alleles with the same letter the later one is not found by
    // letter.
    for (size_t i = 0; i < mAlleles.size(); ++i) {
        if (mAlleles[i]->getAlleleValue() == letter)
            return int(i);
    }
    return -1;
}

jovString LocusImp::getAlleleDescription(char letter)
{
    const int index = getAlleleIndex(letter);
    return index < 0 ? jovString() : mAlleles[size_t(index)]->getDescription();
}

std::vector<char> LocusImp::getAlleleDNA(char letter)
{
    const int index = getAlleleIndex(letter);
    return index < 0 ? std::vector<char>() : mAlleles[size_t(index)]->getDNASequence();
}

std::vector<jovString> LocusImp::getAllPossibleGenotypes()
{
    std::vector<jovString> out;
    for (size_t i = 0; i < mAlleles.size(); ++i) {
        // Starting at i leaves out mirrored pairs: alleles A and B give AA, AB and BB, and n
        // alleles give n(n + 1) / 2 entries.
        for (size_t j = i; j < mAlleles.size(); ++j)
            out.push_back(jovString::stringFromChar(mAlleles[i]->getAlleleValue()) + mAlleles[j]->getAlleleValue());
    }
    return out;
}

Chromosome *LocusImp::getChromosome()
{
    return mChromosome;
}

void LocusImp::makeInitFrequenciesSumToOne()
{
    float sum = 0.0f;
    for (auto &allele : mAlleles)
        sum += allele->getInitFrequency();
    // Frequencies that sum to 0 cannot be scaled; they stay, and a draw over
    // them fails.
    if (sum == 0.0f)
        return;
    // Frequencies of 0.2, 0.2 and 0.4 sum to 0.8 and become 0.25, 0.25 and 0.5.
    for (auto &allele : mAlleles) {
        // The quotient may overshoot 1 by rounding; keep it stored.
        const float share = allele->getInitFrequency() / sum;
        if (!allele->setInitFrequency(share))
            allele->setInitFrequency(share > 1.0f ? 1.0f : 0.0f);
    }
}

void LocusImp::setNewFrequencies(std::map<char, float> &frequencies)
{
    // Alleles the map does not name keep their old frequency but are still rescaled. With A and B
    // at 0.5 each, a map giving A 1.0 makes the sum 1.5, so A ends near 0.667 and B near 0.333.
    for (const auto &entry : frequencies) {
        const int index = getAlleleIndex(entry.first);
        if (index >= 0)
            mAlleles[size_t(index)]->setInitFrequency(entry.second);
    }
    makeInitFrequenciesSumToOne();
}

void LocusImp::adjustMutationRates()
{
    const size_t n = mAlleles.size();
    // A locus that has alleles but no matrix leaves here, before any entry is indexed.
    if (mMatrix.size() != n * n)
        return;
    for (size_t i = 0; i < n; ++i) {
        float others = 0.0f;
        for (size_t j = 0; j < n; ++j) {
            if (j != i)
                others += mMatrix[i * n + j];
        }
        // The old diagonal is not read: a row whose other entries are 0.1 and 0.2 gets 0.7 here as
        // the chance of staying the same.
        mMatrix[i * n + i] = 1.0f - others;
    }
}

bool LocusImp::setNewMutationRate(float rate)
{
    const size_t n = mAlleles.size();
    // The negated comparison also refuses NaN. The empty matrix is tested before n - 1 is used,
    // because n may then be 0 and the unsigned difference would wrap. With three alleles a rate of
    // 0.6 is refused: 2 x 0.6 is above 1 and would push the diagonal below 0.
    if (!(rate >= 0.0f) || mMatrix.empty() || float(n - 1) * rate > 1.0f)
        return false;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            if (i != j)
                mMatrix[i * n + j] = rate;
        }
    }
    adjustMutationRates();
    return true;
}

char LocusImp::getRandomInitialAllele()
{
    const float r = Draws::random01();
    // Frequencies are read from the alleles at each draw, so a change made by setNewFrequencies
    // counts from the next draw on.
    const int index = Draws::cumulativePickBy(int(mAlleles.size()), r, [this](int i) {
        return mAlleles[size_t(i)]->getInitFrequency();
    });
    if (index < 0)
        throw ZylModelException();
    return mAlleles[size_t(index)]->getAlleleValue();
}

void LocusImp::doMutations(char &letter)
{
    if (mMutationRateType == NoMutation || mMatrix.empty() || letter == 'N')
        return;
    // Looked up before the random number is taken, so an unknown letter does not advance the
    // random sequence.
    const int from = getAlleleIndex(letter);
    if (from < 0)
        return;
    const size_t n = mAlleles.size();
    const float r = Draws::random01();
    // The row of the current allele starts at from x n: with three alleles and index 1 the draw
    // runs over entries 3 to 5. The diagonal entry is part of it, so the pick may be the same
    // letter again.
    const int to = Draws::cumulativePick(&mMatrix[size_t(from) * n], int(n), r);
    if (to >= 0)
        letter = mAlleles[size_t(to)]->getAlleleValue();
}

char LocusImp::getMinimumAlleleValue()
{
    if (mAlleles.empty())
        return 0;
    // Whether plain char is signed depends on the platform; the cast fixes the order. A byte of
    // 0xE9 counts as -23 and so sorts below 'A' (65).
    signed char least = (signed char)mAlleles[0]->getAlleleValue();
    for (auto &allele : mAlleles) {
        if ((signed char)allele->getAlleleValue() < least)
            least = (signed char)allele->getAlleleValue();
    }
    return char(least);
}

char LocusImp::getMaximumAlleleValue()
{
    if (mAlleles.empty())
        return 0;
    signed char most = (signed char)mAlleles[0]->getAlleleValue();
    for (auto &allele : mAlleles) {
        if ((signed char)allele->getAlleleValue() > most)
            most = (signed char)allele->getAlleleValue();
    }
    return char(most);
}

float LocusImp::getMutationProbability(int from, int to) const
{
    const size_t n = mAlleles.size();
    // Negative indices are ruled out before the casts to size_t, which would turn them into huge
    // values.
    if (mMatrix.empty() || from < 0 || to < 0 || size_t(from) >= n || size_t(to) >= n)
        return 0.0f;
    return mMatrix[size_t(from) * n + size_t(to)];
}

float LocusImp::getTotalMutationRate() const
{
    const size_t n = mAlleles.size();
    if (mMatrix.empty() || n == 0)
        return 0.0f;
    // Each allele's row weighs the same, whatever its frequency. Three alleles with 0.1 in every
    // off-diagonal entry sum to 0.6, which over 3 rows gives 0.2.
    double total = 0.0;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            if (j != i)
                total += mMatrix[i * n + j];
        }
    }
    return float(total / double(n));
}

std::vector<float> LocusImp::singleRateMatrix(int n, float rate)
{
    if (n <= 0)
        return {};
    // For three alleles and a rate of 0.2, each off-diagonal entry is 0.1 and the diagonal 0.8.
    // The test on n avoids dividing by 0 for a single allele.
    std::vector<float> matrix(size_t(n) * size_t(n), n > 1 ? rate / float(n - 1) : 0.0f);
    for (int i = 0; i < n; ++i)
        matrix[size_t(i) * size_t(n) + size_t(i)] = 1.0f - rate;
    return matrix;
}

jovXMLElement *LocusImp::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("Locus");
    element->addElement(new jovXMLElement("LocusName", mName));
    // Written only when false, because the reader takes a missing element to mean that the locus
    // is on Y.
    if (!mOnY)
        element->addElement(new jovXMLElement("OnYChromosome", "false"));
    // The file knows one rate per locus; a matrix is written as the rate at
    // which a copy changes, which gives the same matrix when read back.
    if (mMutationRateType == MatrixMutation) {
        element->addElement(new jovXMLElement("MutationType", "singlerate"));
        element->addElement(new jovXMLElement("MutationRate", jovString::stringFromFloat(getTotalMutationRate())));
    }
    for (auto &allele : mAlleles) {
        const char letter = allele->getAlleleValue();
        // The reader adds this allele by itself when OnYChromosome is false; writing it too would
        // give the locus two of them on reading.
        if (letter == 'N' && !mOnY)
            continue;
        auto *child = new jovXMLElement("Allele");
        child->addElement(new jovXMLElement("AlleleValue", jovString::stringFromChar(letter)));
        if (!allele->getDescription().IsEmpty())
            child->addElement(new jovXMLElement("AlleleDescription", allele->getDescription()));
        // Left out at 1 because that is what the reader assumes for a missing element.
        if (allele->getInitFrequency() != 1.0f)
            child->addElement(
                new jovXMLElement("InitialFrequency", jovString::stringFromFloat(allele->getInitFrequency())));
        if (allele->hasDNA()) {
            jovString dna;
            for (char c : allele->getDNASequence())
                dna.Append(c);
            child->addElement(new jovXMLElement("DNASequence", dna));
        }
        element->addElement(child);
    }
    return element;
}

namespace {

void readMutation(jovXMLElement *element, int &type, float &rate)
{
    // Set first, so that leaving early means no mutation. A known type without a MutationRate
    // keeps the rate 0.
    type = NoMutation;
    rate = 0.0f;
    jovXMLElement *kind = element->getFirstChild("MutationType");
    if (!kind)
        return;
    const jovString word = kind->getValue(false);
    if (!word.IsSameAs("singlerate", false) && !word.IsSameAs("singlevalue", false))
        return;
    type = SingleRateMutation;
    if (jovXMLElement *value = element->getFirstChild("MutationRate"))
        rate = float(value->getFloatValue(false));
}

} // namespace

bool LocusDescription::read(jovXMLElement *element)
{
    jovXMLElement *nameElement = element ? element->getFirstChild("LocusName") : nullptr;
    if (!nameElement)
        return false;
    name = nameElement->getValue(false);
    readMutation(element, mutationRateType, mutationRate);
    // Clears what an earlier read left. A read that fails further down has already replaced the
    // name and mutation values, so the contents count only after true.
    alleles.clear();
    onY = true;
    jovXMLElement *onYElement = element->getFirstChild("OnYChromosome");
    if (onYElement && !onYElement->getBoolValue(false)) {
        onY = false;
        alleles.emplace_back('N', "Null allele", nullptr, 0.0f);
    }
    // A count takes precedence: Allele children are then not looked at. A count of 0 or less adds
    // no alleles yet still returns true.
    if (jovXMLElement *count = element->getFirstChild("AlleleCount")) {
        const long n = count->getIntValue(false);
        // Symbols repeat from 10 on; the species refuses such a locus, so
        // larger counts add nothing but work.
        for (long i = 0; i < n && i < 11; ++i)
            alleles.emplace_back(jovString::stringFromInt(int(i)).GetChar(0), jovString(), nullptr, 1.0f);
        return true;
    }
    const std::vector<jovXMLElement *> children = element->getChildren("Allele");
    if (children.empty())
        return false;
    for (jovXMLElement *child : children) {
        jovXMLElement *value = child->getFirstChild("AlleleValue");
        const jovString letterText = value ? value->getValue(false) : jovString();
        const char letter = letterText.IsEmpty() ? '\0' : letterText.GetChar(0);
        jovXMLElement *description = child->getFirstChild("AlleleDescription");
        jovXMLElement *frequency = child->getFirstChild("InitialFrequency");
        jovXMLElement *dnaElement = child->getFirstChild("DNASequence");
        std::vector<char> dna;
        if (dnaElement) {
            const jovString text = dnaElement->getValue(false).ToUpper();
            for (int i = 0; i < text.Length(); ++i)
                dna.push_back(text.GetChar(i));
        }
        // A missing frequency reads as 1, so alleles that all lack one get equal shares once the
        // locus scales them: two alleles end at 0.5 each.
        alleles.emplace_back(letter, description ? description->getValue(false) : jovString(),
                             dnaElement ? &dna : nullptr,
                             frequency ? float(frequency->getFloatValue(false)) : 1.0f);
    }
    return true;
}

} // namespace ZylModel
