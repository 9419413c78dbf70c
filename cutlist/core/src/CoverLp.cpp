/*
 * Wraps a GLPK problem for the sheet cover: one row per kind bounded below by its demand, one
 * column per pattern costing one sheet each, minimised with the simplex method. Columns can be
 * added and demands changed between solves, and the duals and column values are read only after a
 * successful solve().
 */
#include "CoverLp.h"

#include <glpk.h>

namespace cutlist {

// GLPK numbers rows and columns from 1 and takes index 0 of its arrays as unused.
struct CoverLp::Problem {
    glp_prob* lp = glp_create_prob();
    ~Problem() { glp_delete_prob(lp); }
};

CoverLp::CoverLp(std::size_t kinds) : mProblem(std::make_unique<Problem>()), mKinds(kinds) {
    glp_set_obj_dir(mProblem->lp, GLP_MIN);
    if (kinds > 0) {
        glp_add_rows(mProblem->lp, static_cast<int>(kinds));
    }
    for (std::size_t i = 0; i < kinds; ++i) {
        // Until setDemand is called every row only asks for 0 or more copies.
        glp_set_row_bnds(mProblem->lp, static_cast<int>(i + 1), GLP_LO, 0, 0);
    }
}

CoverLp::~CoverLp() = default;

void CoverLp::setDemand(const std::vector<int>& demand) {
    mDemandChanged = true;
    // A demand list shorter than the kinds leaves the rows beyond it as they were; extra entries
    // are ignored.
    for (std::size_t i = 0; i < mKinds && i < demand.size(); ++i) {
        glp_set_row_bnds(mProblem->lp, static_cast<int>(i + 1), GLP_LO, demand[i], 0);
    }
}

std::size_t CoverLp::addColumn(const std::vector<int>& copies) {
    const int column = glp_add_cols(mProblem->lp, 1);
    glp_set_col_bnds(mProblem->lp, column, GLP_LO, 0, 0);
    glp_set_obj_coef(mProblem->lp, column, 1);
    // Index and value 0 are placeholders that GLPK does not read; kinds with no copies are left
    // out of the column.
    std::vector<int> index{0};
    std::vector<double> value{0};
    for (std::size_t i = 0; i < mKinds && i < copies.size(); ++i) {
        if (copies[i] != 0) {
            index.push_back(static_cast<int>(i + 1));
            value.push_back(copies[i]);
        }
    }
    glp_set_mat_col(mProblem->lp, column, static_cast<int>(index.size() - 1), index.data(),
                    value.data());
    // Our indices count from 0, GLPK's columns from 1, hence column + 1 in value().
    return mColumns++;
}

bool CoverLp::solve() {
    // With no kinds or no patterns there is nothing to solve, and the program is not handed to
    // GLPK.
    if (mKinds == 0 || mColumns == 0) {
        return false;
    }
    glp_smcp parm;
    glp_init_smcp(&parm);
    parm.msg_lev = GLP_MSG_OFF;
    parm.meth = mDemandChanged ? GLP_DUALP : GLP_PRIMAL;
    mDemandChanged = false;
    if (glp_simplex(mProblem->lp, &parm) != 0) {
        // A basis spoilt by the changes: start again from a fresh one.
        glp_std_basis(mProblem->lp);
        if (glp_simplex(mProblem->lp, &parm) != 0) {
            return false;
        }
    }
    return glp_get_status(mProblem->lp) == GLP_OPT;
}

double CoverLp::objective() const {
    return glp_get_obj_val(mProblem->lp);
}

std::vector<double> CoverLp::duals() const {
    std::vector<double> y(mKinds);
    for (std::size_t i = 0; i < mKinds; ++i) {
        y[i] = glp_get_row_dual(mProblem->lp, static_cast<int>(i + 1));
    }
    return y;
}

double CoverLp::value(std::size_t column) const {
    return glp_get_col_prim(mProblem->lp, static_cast<int>(column + 1));
}

}  // namespace cutlist
