#pragma once
// A small dense matrix of doubles, stored column by column, that is also a
// typed value: read and written whole under the type words "doublematrix" (a
// vector of columns, each a vector of doubles) and "string" (the elements in
// row order, separated by ",").
// Indexes are 0-based; an index outside the matrix reads as 0 and is not written.

#include "jovTools/values/jovValue.h"

#include <vector>

namespace jovTools {

class jovMatrix : public jovValue
{
public:
    jovMatrix(int rows, int columns);
    ~jovMatrix() override;

    int getRows() const { return mRows; }
    int getColumns() const { return mColumns; }

    // Rebuilds the storage as rows x columns zeros.
    void initialize();

    double get(int row, int column) const;
    bool set(int row, int column, double value);

    // This matrix becomes a * b; nothing happens when the shapes do not chain.
    // This matrix must be neither a nor b.
    void mult(const jovMatrix &a, const jovMatrix &b);
    // This matrix becomes a + b, shaped a's rows by b's columns; elements outside
    // an operand count as 0. This matrix must be neither a nor b.
    void add(const jovMatrix &a, const jovMatrix &b);
    // Copies column 0 of v into the given row; false when v's rows do not match
    // this matrix's columns or the row is outside.
    bool setRow(int row, const jovMatrix &v);

    // Writes the lower-triangular Cholesky factor of a into l (which must be at
    // least n x n). A matrix that is not positive definite gives NaN or infinite
    // entries.
    static void cholesky(const jovMatrix &a, jovMatrix &l);

    // "string": data is a jovString that receives the elements with the given
    // significant figures; the other words: data is a vector of columns.
    bool getValue(void *data, jovString type, int precision) override;
    // "string": data is a jovString (its blanks are removed in place) holding
    // exactly rows x columns numbers in row order; the other words: data is a
    // vector of columns of this matrix's shape. False, changing nothing, for
    // anything else.
    bool setValue(void *data, jovString type) override;
    // Compares shapes only: 2 when this matrix has fewer rows or columns than
    // other, 4 when other has fewer, 1 for the same shape, 16 when other is not
    // a matrix.
    int compareTo(jovValue *other) override;
    jovString getNativeType() override;

private:
    int mRows;
    int mColumns;
    std::vector<std::vector<double>> mElements; // one vector per column
};

} // namespace jovTools
