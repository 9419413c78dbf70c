#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace cutlist {

// The linear program of covering demands with sheets, each sheet one of a set
// of cutting patterns: the fewest sheets, fractional, such that every kind of
// part is cut at least as often as it is needed. Columns are the patterns,
// rows the kinds. Solved by the simplex method, the basis kept between solves
// so that adding a column or changing the demands costs little.
class CoverLp {
public:
    explicit CoverLp(std::size_t kinds);
    ~CoverLp();
    CoverLp(const CoverLp&) = delete;
    CoverLp& operator=(const CoverLp&) = delete;

    void setDemand(const std::vector<int>& demand);
    // A pattern by how many copies of each kind it cuts; returns its index.
    std::size_t addColumn(const std::vector<int>& copies);
    [[nodiscard]] std::size_t columns() const { return mColumns; }

    // Solves the program; false when the solver failed or the demands cannot
    // be covered by the columns there are.
    [[nodiscard]] bool solve();
    [[nodiscard]] double objective() const;
    // What one more copy of each kind would cost in sheets.
    [[nodiscard]] std::vector<double> duals() const;
    // How many sheets of a pattern the solution cuts.
    [[nodiscard]] double value(std::size_t column) const;

private:
    struct Problem;
    std::unique_ptr<Problem> mProblem;
    std::size_t mKinds;
    std::size_t mColumns = 0;
    // Since the last solve: a new column leaves the basis feasible, for the
    // primal simplex to go on from; new demands leave it optimal in the
    // dual, for the dual simplex.
    bool mDemandChanged = true;
};

}  // namespace cutlist
