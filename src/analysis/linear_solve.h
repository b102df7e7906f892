#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace scope {

// A linear least-squares problem gathered row by row into its normal equations and solved by
// elimination with partial pivoting. Meant for a few tens of columns over many rows, with columns
// of about the same size (the caller scales them).
class LinearSystem {
public:
    explicit LinearSystem(std::int32_t columns);

    // Adds the equation row · x = value.
    void addRow(std::span<const double> row, double value);
    // The x that makes the rows' squared errors least; nothing when the columns do not determine
    // it (one is a combination of the others, or all rows were zero).
    std::optional<std::vector<double>> solve() const;

private:
    std::size_t m_columns;
    std::vector<double> m_normal; // the upper triangle of rowsᵀ·rows, row-major, full size
    std::vector<double> m_right;  // rowsᵀ·values
};

} // namespace scope
