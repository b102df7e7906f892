/*
 * Folds each equation into running sums, so memory grows with the columns and not with the rows.
 * solve() works on copies of those sums, reducing them to an upper triangle and then substituting
 * backwards. It leaves the sums untouched, so more rows can follow a solution.
 */
#include "analysis/linear_solve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace scope {

LinearSystem::LinearSystem(std::int32_t columns)
    : m_columns(static_cast<std::size_t>(columns))
    , m_normal(m_columns * m_columns)
    , m_right(m_columns) {}

void LinearSystem::addRow(std::span<const double> row, double value) {
    for (std::size_t i = 0; i < m_columns; ++i) {
        const double left = row[i];
        double* normal = &m_normal[i * m_columns];
        // The matrix is symmetric, so only j >= i is summed; solve() mirrors the rest.
        for (std::size_t j = i; j < m_columns; ++j)
            normal[j] += left * row[j];
        m_right[i] += left * value;
    }
}

std::optional<std::vector<double>> LinearSystem::solve() const {
    const std::size_t n = m_columns;
    std::vector<double> a(n * n);
    double largest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i; j < n; ++j) {
            a[i * n + j] = m_normal[i * n + j];
            a[j * n + i] = m_normal[i * n + j];
        }
        largest = std::max(largest, std::abs(a[i * n + i]));
    }
    std::vector<double> x = m_right;
    if (largest == 0)
        return std::nullopt;
    // A pivot this much smaller than the largest diagonal element is rounding left over from a
    // column that depends on the others.
    const double smallest = largest * 1e-13;
    for (std::size_t column = 0; column < n; ++column) {
        std::size_t pivot = column;
        for (std::size_t row = column + 1; row < n; ++row)
            if (std::abs(a[row * n + column]) > std::abs(a[pivot * n + column]))
                pivot = row;
        // Two identical columns over three rows of ones give sums of 3 throughout; elimination
        // leaves 0 as the second pivot, below 3e-13, so there is no solution.
        if (std::abs(a[pivot * n + column]) <= smallest)
            return std::nullopt;
        if (pivot != column) {
            for (std::size_t j = 0; j < n; ++j)
                std::swap(a[pivot * n + j], a[column * n + j]);
            std::swap(x[pivot], x[column]);
        }
        for (std::size_t row = column + 1; row < n; ++row) {
            // Taken before the inner loop, which overwrites the element it is computed from.
            const double factor = a[row * n + column] / a[column * n + column];
            for (std::size_t j = column; j < n; ++j)
                a[row * n + j] -= factor * a[column * n + j];
            x[row] -= factor * x[column];
        }
    }
    // Runs from the last unknown back, since each needs those after it; testing before
    // decrementing ends the unsigned loop after column 0.
    for (std::size_t column = n; column-- > 0;) {
        double sum = x[column];
        for (std::size_t j = column + 1; j < n; ++j)
            sum -= a[column * n + j] * x[j];
        x[column] = sum / a[column * n + column];
    }
    return x;
}

} // namespace scope
