/*
 * Checks matrix arithmetic, the Cholesky factor and the conversion of matrices to and from text
 * and column vectors. Expected contents are written as nested row lists: fromRows builds a matrix
 * from them and rowsOf reads one back, so a single comparison covers both shape and elements. Many
 * checks pair an operation that succeeds with one that is refused, then read the matrix again to
 * show that the refusal left the earlier contents in place.
 */
#include "jovTools/calc/jovMatrix.h"
#include "jovTools/values/jovFloatValue.h"
#include "jovTools/text/jovString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using jovTools::jovMatrix;
using jovTools::jovString;

namespace {

using Rows = std::vector<std::vector<double>>;

std::unique_ptr<jovMatrix> fromRows(const Rows &rows)
{
    // The first row sets the column count, so rows should be equally long: set refuses the extra
    // elements of a longer one. The empty check keeps rows[0] from being read when there is none.
    auto m = std::make_unique<jovMatrix>(static_cast<int>(rows.size()),
                                         rows.empty() ? 0 : static_cast<int>(rows[0].size()));
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            m->set(static_cast<int>(i), static_cast<int>(j), rows[i][j]);
    return m;
}

Rows rowsOf(const jovMatrix &m)
{
    Rows rows(static_cast<size_t>(m.getRows()));
    for (int i = 0; i < m.getRows(); ++i)
        for (int j = 0; j < m.getColumns(); ++j)
            rows[static_cast<size_t>(i)].push_back(m.get(i, j));
    return rows;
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
    // The matrix is 2x1, so row 2 and column 1 are the first indexes outside it.
    EXPECT_FALSE(m.set(2, 0, 1.0));
    EXPECT_FALSE(m.set(0, 1, 1.0));
    EXPECT_DOUBLE_EQ(m.get(2, 0), 0.0);
    EXPECT_DOUBLE_EQ(m.get(0, 1), 0.0);
    m.initialize();
    EXPECT_DOUBLE_EQ(m.get(1, 0), 0.0);
}

TEST(Matrix, ProductReshapesOrLeavesTheTargetAlone)
{
    const auto a = fromRows({{1, 2}, {3, 4}});
    const auto v = fromRows({{5}, {6}});
    const auto target = fromRows({{9, 9, 9}});
    // The 1x3 target becomes 2x1: 1*5 + 2*6 = 17 and 3*5 + 4*6 = 39.
    target->mult(*a, *v);
    EXPECT_EQ(rowsOf(*target), (Rows{{17}, {39}}));

    const auto wide = fromRows({{1, 2, 3}, {4, 5, 6}});
    target->mult(*wide, *a); // 2x3 by 2x2 does not chain
    EXPECT_EQ(rowsOf(*target), (Rows{{17}, {39}}));
}

TEST(Matrix, SumTakesRowsOfTheFirstAndColumnsOfTheSecond)
{
    const auto a = fromRows({{1, 2}, {3, 4}});
    const auto v = fromRows({{10}, {20}});
    jovMatrix sum(1, 1);
    // The result has one column, as v has, so the second column of a is dropped: 1 + 10 and 3 +
    // 20.
    sum.add(*a, *v);
    EXPECT_EQ(rowsOf(sum), (Rows{{11}, {23}}));

    // Swapping the operands changes the shape as well as the values, so this sum is not
    // commutative.
    sum.add(*v, *a); // elements outside an operand count as zero
    expectShape(sum, 2, 2);
    EXPECT_EQ(rowsOf(sum), (Rows{{11, 2}, {23, 4}}));
}

TEST(Matrix, RowCopy)
{
    jovMatrix out(3, 2);
    const auto v = fromRows({{1.5}, {-2.5}});
    // The source is a column: its element (j, 0) lands in column j of the chosen row.
    EXPECT_TRUE(out.setRow(1, *v));
    EXPECT_DOUBLE_EQ(out.get(1, 0), 1.5);
    EXPECT_DOUBLE_EQ(out.get(1, 1), -2.5);
    EXPECT_FALSE(out.setRow(3, *v));
    // Three elements do not fit two columns, and the refusal writes none of them, as row 0 shows
    // below.
    EXPECT_FALSE(out.setRow(0, *fromRows({{1}, {2}, {3}})));
    EXPECT_DOUBLE_EQ(out.get(0, 0), 0.0);
}

TEST(Matrix, CholeskyFactor)
{
    jovMatrix l(2, 2);
    // By hand: sqrt(4) = 2, then 2 / 2 = 1, then sqrt(3 - 1*1) = sqrt(2), with zero above the
    // diagonal.
    jovMatrix::cholesky(*fromRows({{4, 2}, {2, 3}}), l);
    EXPECT_DOUBLE_EQ(l.get(0, 0), 2.0);
    EXPECT_DOUBLE_EQ(l.get(0, 1), 0.0);
    EXPECT_DOUBLE_EQ(l.get(1, 0), 1.0);
    EXPECT_DOUBLE_EQ(l.get(1, 1), std::sqrt(2.0));

    // A 3x3 factor multiplies back to the matrix.
    const auto a = fromRows({{25, 15, -5}, {15, 18, 0}, {-5, 0, 11}});
    jovMatrix f(3, 3);
    jovMatrix::cholesky(*a, f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Element (i, j) of the factor times its transpose. For (1, 1) the factor's row is 3,
            // 3, 0, giving 9 + 9 = 18.
            double s = 0.0;
            for (int k = 0; k < 3; ++k)
                s += f.get(i, k) * f.get(j, k);
            EXPECT_NEAR(s, a->get(i, j), 1e-12) << i << "," << j;
        }

    // Not positive definite: NaN appears, nothing throws; a small target only
    // receives what fits.
    jovMatrix bad(2, 2);
    // The first pivot is the square root of -1, which is where the NaN comes from.
    jovMatrix::cholesky(*fromRows({{-1, 0}, {0, 1}}), bad);
    EXPECT_TRUE(std::isnan(bad.get(0, 0)));
    jovMatrix small(1, 1);
    jovMatrix::cholesky(*fromRows({{4, 2}, {2, 3}}), small);
    EXPECT_DOUBLE_EQ(small.get(0, 0), 2.0);
}

TEST(MatrixValue, AnswersToItsTypeWords)
{
    jovMatrix m(2, 2);
    EXPECT_TRUE(m.isType("doublematrix"));
    EXPECT_TRUE(m.isType("string"));
    EXPECT_TRUE(m.isType("native"));
    EXPECT_FALSE(m.isType("float"));
    EXPECT_EQ(m.getNativeType(), "doublematrix");
    float f = 0.0f;
    EXPECT_FALSE(m.getValue(&f, "float", 3));
    EXPECT_FALSE(m.setValue(&f, "float"));
    EXPECT_FALSE(m.setValue(&f, "native-no-link"));
}

TEST(MatrixValue, TextIsTheElementsInRowOrder)
{
    jovMatrix m(2, 2);
    jovString text("1, 2,3,4");
    EXPECT_TRUE(m.setValue(&text, "string"));
    EXPECT_EQ(text, "1,2,3,4"); // blanks removed from the caller's text
    EXPECT_EQ(rowsOf(m), (Rows{{1, 2}, {3, 4}}));

    // The number of fields must be exactly rows times columns, here 4; otherwise the matrix keeps
    // its old elements.
    for (const char *bad : {"1,2,3", "1,2,3,4,5", ""}) {
        jovString t(bad);
        EXPECT_FALSE(m.setValue(&t, "string")) << bad;
        EXPECT_EQ(rowsOf(m), (Rows{{1, 2}, {3, 4}})) << bad;
    }
    // Only the number of fields decides acceptance: a word and an empty field each count as one
    // and read as zero.
    jovString notNumbers("x,2,,4");
    EXPECT_TRUE(m.setValue(&notNumbers, "string"));
    EXPECT_EQ(rowsOf(m), (Rows{{0, 2}, {0, 4}}));

    jovMatrix p(2, 3);
    jovString values("0.5,-1.25,7,3.14159,2,0");
    ASSERT_TRUE(p.setValue(&values, "string"));
    jovString out("old");
    // The 3 asks for significant digits, not decimals: 0.5 becomes 0.500 and 7 becomes 7.00. The
    // old text is replaced, not appended to.
    EXPECT_TRUE(p.getValue(&out, "string", 3));
    EXPECT_EQ(out, "0.500,-1.25,7.00,3.14,2.00,0.00");
}

TEST(MatrixValue, ColumnsInAndOut)
{
    jovMatrix m(2, 3);
    // The outer vector lists columns, not rows, so a 2x3 matrix takes three vectors of two; {1, 2}
    // fills column 0 from top to bottom.
    std::vector<std::vector<double>> columns = {{1, 2}, {3, 4}, {5, 6}};
    EXPECT_TRUE(m.setValue(&columns, "doublematrix"));
    EXPECT_EQ(rowsOf(m), (Rows{{1, 3, 5}, {2, 4, 6}}));
    std::vector<std::vector<double>> out = {{99}};
    EXPECT_TRUE(m.getValue(&out, "native", 0));
    EXPECT_EQ(out, columns);

    // Columns of another shape would leave the matrix inconsistent: refused.
    std::vector<std::vector<double>> wrong = {{1, 2, 3}, {4, 5, 6}};
    EXPECT_FALSE(m.setValue(&wrong, "doublematrix"));
    std::vector<std::vector<double>> ragged = {{1, 2}, {3}, {5, 6}};
    EXPECT_FALSE(m.setValue(&ragged, "doublematrix"));
    EXPECT_EQ(rowsOf(m), (Rows{{1, 3, 5}, {2, 4, 6}}));
}

TEST(MatrixValue, ComparesShapesOnly)
{
    jovMatrix a(2, 2), b(3, 1), c(2, 2), d(3, 3);
    c.set(0, 0, 42.0);
    // A smaller row or column count is enough for 2, even if the other count is larger. Both
    // orders of a and b therefore give 2, and the result cannot serve as a sort order. Equal
    // shapes give 1, a larger shape 4, and a null or non-matrix argument 16.
    EXPECT_EQ(a.compareTo(&b), 2); // fewer rows
    EXPECT_EQ(b.compareTo(&a), 2); // fewer columns
    EXPECT_EQ(a.compareTo(&c), 1); // elements do not count
    EXPECT_EQ(d.compareTo(&a), 4);
    EXPECT_EQ(a.compareTo(&d), 2);
    jovTools::jovFloatValue f(1.0f);
    EXPECT_EQ(a.compareTo(&f), 16);
    EXPECT_EQ(a.compareTo(nullptr), 16);
}

} // namespace
