#include "jovTools/calc/jovMatrix.h"

#include <cmath>

namespace jovTools {

jovMatrix::jovMatrix(int rows, int columns)
    : mRows(rows < 0 ? 0 : rows), mColumns(columns < 0 ? 0 : columns)
{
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
    if (v.mRows != mColumns || row < 0 || row >= mRows)
        return false;
    for (int j = 0; j < mColumns; ++j)
        set(row, j, v.get(j, 0));
    return true;
}

void jovMatrix::cholesky(const jovMatrix &a, jovMatrix &l)
{
    const int n = a.mRows;
    jovMatrix factor(n, n);
    for (int j = 0; j < n; ++j) {
        double diag = a.get(j, j);
        for (int k = 0; k < j; ++k)
            diag -= factor.get(j, k) * factor.get(j, k);
        const double ljj = std::sqrt(diag);
        factor.set(j, j, ljj);
        for (int i = j + 1; i < n; ++i) {
            double sum = a.get(j, i);
            for (int k = 0; k < j; ++k)
                sum -= factor.get(i, k) * factor.get(j, k);
            factor.set(i, j, sum / ljj);
        }
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            l.set(i, j, factor.get(i, j));
    }
}

} // namespace jovTools
