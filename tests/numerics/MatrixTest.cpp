#include "jovTools/calc/jovMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using jovTools::jovMatrix;

namespace {

jovMatrix fromRows(const std::vector<std::vector<double>> &rows)
{
    jovMatrix m(static_cast<int>(rows.size()), rows.empty() ? 0 : static_cast<int>(rows[0].size()));
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            m.set(static_cast<int>(i), static_cast<int>(j), rows[i][j]);
    return m;
}

void expectShape(const jovMatrix &m, int rows, int columns)
{
    EXPECT_EQ(m.getRows(), rows);
    EXPECT_EQ(m.getColumns(), columns);
}

TEST(Matrix, IndexesOutsideReadZeroAndAreNotWritten)
{
    jovMatrix m(2, 1);
    EXPECT_TRUE(m.set(1, 0, 7.5));
    EXPECT_DOUBLE_EQ(m.get(1, 0), 7.5);
    EXPECT_FALSE(m.set(2, 0, 1.0));
    EXPECT_FALSE(m.set(0, 1, 1.0));
    EXPECT_DOUBLE_EQ(m.get(2, 0), 0.0);
    EXPECT_DOUBLE_EQ(m.get(0, 1), 0.0);
    m.initialize();
    EXPECT_DOUBLE_EQ(m.get(1, 0), 0.0);
}

TEST(Matrix, ProductReshapesOrLeavesTheTargetAlone)
{
    const jovMatrix a = fromRows({{1, 2}, {3, 4}});
    const jovMatrix v = fromRows({{5}, {6}});
    jovMatrix target = fromRows({{9, 9, 9}});
    target.mult(a, v);
    expectShape(target, 2, 1);
    EXPECT_DOUBLE_EQ(target.get(0, 0), 17.0);
    EXPECT_DOUBLE_EQ(target.get(1, 0), 39.0);

    const jovMatrix wide = fromRows({{1, 2, 3}, {4, 5, 6}});
    target.mult(wide, a); // 2x3 by 2x2 does not chain
    expectShape(target, 2, 1);
    EXPECT_DOUBLE_EQ(target.get(0, 0), 17.0);
}

TEST(Matrix, SumTakesRowsOfTheFirstAndColumnsOfTheSecond)
{
    const jovMatrix a = fromRows({{1, 2}, {3, 4}});
    const jovMatrix v = fromRows({{10}, {20}});
    jovMatrix sum(1, 1);
    sum.add(a, v);
    expectShape(sum, 2, 1);
    EXPECT_DOUBLE_EQ(sum.get(0, 0), 11.0);
    EXPECT_DOUBLE_EQ(sum.get(1, 0), 23.0);

    sum.add(v, a); // elements outside an operand count as zero
    expectShape(sum, 2, 2);
    EXPECT_DOUBLE_EQ(sum.get(0, 1), 2.0);
    EXPECT_DOUBLE_EQ(sum.get(1, 1), 4.0);
    EXPECT_DOUBLE_EQ(sum.get(1, 0), 23.0);
}

TEST(Matrix, RowCopy)
{
    jovMatrix out(3, 2);
    const jovMatrix v = fromRows({{1.5}, {-2.5}});
    EXPECT_TRUE(out.setRow(1, v));
    EXPECT_DOUBLE_EQ(out.get(1, 0), 1.5);
    EXPECT_DOUBLE_EQ(out.get(1, 1), -2.5);
    EXPECT_FALSE(out.setRow(3, v));
    EXPECT_FALSE(out.setRow(0, fromRows({{1}, {2}, {3}})));
    EXPECT_DOUBLE_EQ(out.get(0, 0), 0.0);
}

TEST(Matrix, CholeskyFactor)
{
    jovMatrix l(2, 2);
    jovMatrix::cholesky(fromRows({{4, 2}, {2, 3}}), l);
    EXPECT_DOUBLE_EQ(l.get(0, 0), 2.0);
    EXPECT_DOUBLE_EQ(l.get(0, 1), 0.0);
    EXPECT_DOUBLE_EQ(l.get(1, 0), 1.0);
    EXPECT_DOUBLE_EQ(l.get(1, 1), std::sqrt(2.0));

    // A 3x3 factor multiplies back to the matrix.
    const jovMatrix a = fromRows({{25, 15, -5}, {15, 18, 0}, {-5, 0, 11}});
    jovMatrix f(3, 3);
    jovMatrix::cholesky(a, f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k)
                s += f.get(i, k) * f.get(j, k);
            EXPECT_NEAR(s, a.get(i, j), 1e-12) << i << "," << j;
        }

    // Not positive definite: NaN appears, nothing throws; a small target only
    // receives what fits.
    jovMatrix bad(2, 2);
    jovMatrix::cholesky(fromRows({{-1, 0}, {0, 1}}), bad);
    EXPECT_TRUE(std::isnan(bad.get(0, 0)));
    jovMatrix small(1, 1);
    jovMatrix::cholesky(fromRows({{4, 2}, {2, 3}}), small);
    EXPECT_DOUBLE_EQ(small.get(0, 0), 2.0);
}

} // namespace
