/*
 * Implements the matrix arithmetic and the exchange of whole matrices as typed values. An element
 * is reached as mElements[column][row], while the string form runs row by row. mult and add take a
 * new shape from their operands and rebuild the storage before filling it; setRow, setValue and
 * the output of cholesky keep the shape they find. mult and add report nothing when they refuse
 * their operands; the matrix just stays as it was.
 */
#include "jovTools/calc/jovMatrix.h"

#include "jovTools/text/jovNumerics.h"
#include "jovTools/text/jovString.h"
#include "jovTools/text/jovStringParser.h"

#include <cmath>

namespace jovTools {

namespace {

const char *const kMatrixWord = "doublematrix";

using Columns = std::vector<std::vector<double>>;

} // namespace

// A negative dimension counts as 0, so the casts to size_t in initialize cannot turn it into a
// huge size.
jovMatrix::jovMatrix(int rows, int columns)
    : mRows(rows < 0 ? 0 : rows), mColumns(columns < 0 ? 0 : columns)
{
    addValueType(kMatrixWord);
    addValueType("string");
    initialize();
}

jovMatrix::~jovMatrix() = default;

void jovMatrix::initialize()
{
    mElements.assign(static_cast<size_t>(mColumns), std::vector<double>(static_cast<size_t>(mRows), 0.0));
}

double jovMatrix::get(int row, int column) const
{
    if (row < 0 || column < 0 || row >= mRows || column >= mColumns)
        return 0.0;
    const std::vector<double> &col = mElements[static_cast<size_t>(column)];
    if (static_cast<size_t>(row) >= col.size())
        return 0.0;
    return col[static_cast<size_t>(row)];
}

bool jovMatrix::set(int row, int column, double value)
{
    if (row < 0 || column < 0 || row >= mRows || column >= mColumns)
        return false;
    std::vector<double> &col = mElements[static_cast<size_t>(column)];
    if (static_cast<size_t>(row) >= col.size())
        return false;
    col[static_cast<size_t>(row)] = value;
    return true;
}

void jovMatrix::mult(const jovMatrix &a, const jovMatrix &b)
{
    // initialize clears this matrix before the operands are read, so an operand that is this same
    // object would lose its elements. Shapes chain when a's columns equal b's rows: 2 x 3 times 3
    // x 4 gives 2 x 4.
    if (a.mColumns != b.mRows || &a == this || &b == this)
        return;
    mRows = a.mRows;
    mColumns = b.mColumns;
    initialize();
    for (int i = 0; i < mRows; ++i) {
        for (int j = 0; j < mColumns; ++j) {
            double sum = 0.0;
            for (int k = 0; k < b.mRows; ++k)
                sum += a.get(i, k) * b.get(k, j);
            mElements[static_cast<size_t>(j)][static_cast<size_t>(i)] = sum;
        }
    }
}

void jovMatrix::add(const jovMatrix &a, const jovMatrix &b)
{
    if (&a == this || &b == this)
        return;
    // Only the result's shape is fixed here; get supplies 0 wherever one operand has no such
    // element, so operands of different shapes need no separate case.
    mRows = a.mRows;
    mColumns = b.mColumns;
    initialize();
    for (int i = 0; i < mRows; ++i) {
        for (int j = 0; j < mColumns; ++j)
            mElements[static_cast<size_t>(j)][static_cast<size_t>(i)] = a.get(i, j) + b.get(i, j);
    }
}

bool jovMatrix::setRow(int row, const jovMatrix &v)
{
    // v is read as a column vector: a 3 x 1 matrix fills one row of a matrix with three columns.
    // Further columns of v are ignored.
    if (v.mRows != mColumns || row < 0 || row >= mRows)
        return false;
    for (int j = 0; j < mColumns; ++j)
        set(row, j, v.get(j, 0));
    return true;
}

// Builds the factor L column by column so that L times its transpose gives a; each column needs
// only the finished ones to its left. For a with rows 4, 2 and 2, 3 the factor has rows 2, 0 and
// 1, sqrt(2).
void jovMatrix::cholesky(const jovMatrix &a, jovMatrix &l)
{
    const int n = a.mRows;
    // The work goes into a local matrix, so l may be the same object as a: nothing is written to l
    // until a has been read.
    jovMatrix factor(n, n);
    for (int j = 0; j < n; ++j) {
        double diag = a.get(j, j);
        for (int k = 0; k < j; ++k)
            diag -= factor.get(j, k) * factor.get(j, k);
        const double ljj = std::sqrt(diag);
        factor.set(j, j, ljj);
        for (int i = j + 1; i < n; ++i) {
            // Reads a above its diagonal, row j and column i with i > j. The elements below the
            // diagonal are never looked at, so a is taken to be symmetric.
            double sum = a.get(j, i);
            for (int k = 0; k < j; ++k)
                sum -= factor.get(i, k) * factor.get(j, k);
            factor.set(i, j, sum / ljj);
        }
    }
    // The zeros above the diagonal are copied too, which clears old values there. Elements of l
    // beyond n x n keep their values.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            l.set(i, j, factor.get(i, j));
    }
}

bool jovMatrix::getValue(void *data, jovString type, int precision)
{
    if (data == nullptr || !isType(type))
        return false;
    if (type.IsSameAs("string", false)) {
        jovString text;
        for (int i = 0; i < mRows; ++i) {
            for (int j = 0; j < mColumns; ++j) {
                if (i > 0 || j > 0)
                    text.Append(',');
                // The cast limits the text form to float precision; the column form below copies
                // the doubles unchanged.
                text.Append(jovSigFig(static_cast<float>(get(i, j)), precision));
            }
        }
        *static_cast<jovString *>(data) = text;
        return true;
    }
    // data is untyped, so the caller must pass a pointer that matches the type word; a mismatch
    // cannot be detected here.
    Columns &out = *static_cast<Columns *>(data);
    out.clear();
    out = mElements;
    return true;
}

bool jovMatrix::setValue(void *data, jovString type)
{
    if (data == nullptr || !isType(type))
        return false;
    if (type.IsSameAs("string", false)) {
        jovString &text = *static_cast<jovString *>(data);
        text = text.RemoveWhiteSpace();
        const jovStringParser words(text, ',');
        if (words.getWordCount() != mRows * mColumns)
            return false;
        for (int i = 0; i < mRows; ++i) {
            // The text is in row order, so in a 2 x 3 matrix element (1, 2) is word 1 * 3 + 2 = 5.
            for (int j = 0; j < mColumns; ++j)
                set(i, j, words.getWord(i * mColumns + j).ToDouble());
        }
        return true;
    }
    // The shape stays; columns of another shape would break it.
    const Columns &in = *static_cast<const Columns *>(data);
    if (in.size() != static_cast<size_t>(mColumns))
        return false;
    // Every column is checked before the assignment, so a refused value leaves the elements
    // untouched.
    for (const std::vector<double> &column : in) {
        if (column.size() != static_cast<size_t>(mRows))
            return false;
    }
    mElements = in;
    return true;
}

int jovMatrix::compareTo(jovValue *other)
{
    if (other == nullptr || !other->isType(kMatrixWord))
        return kNotComparable;
    int rows = 0;
    int columns = 0;
    if (jovMatrix *matrix = dynamic_cast<jovMatrix *>(other)) {
        rows = matrix->mRows;
        columns = matrix->mColumns;
    } else {
        Columns elements;
        if (!other->getValue(&elements, kMatrixWord, 4))
            return kNotComparable;
        columns = static_cast<int>(elements.size());
        // Another kind of value gives no shape of its own, so the row count is taken from its
        // first column.
        rows = elements.empty() ? 0 : static_cast<int>(elements.front().size());
    }
    // This test comes first and wins when the shapes disagree both ways: 2 x 5 against 3 x 4 gives
    // kBefore although it has more columns.
    if (mRows < rows || mColumns < columns)
        return kBefore;
    if (rows < mRows || columns < mColumns)
        return kAfter;
    return kEqual;
}

jovString jovMatrix::getNativeType()
{
    return kMatrixWord;
}

} // namespace jovTools
