// Tabulating a formula of one variable over an array of values.
#include "base/expr.h"
#include "base/util.h"

namespace {

char tabulate_letter = 0;     // first letter of the tabulated variable
double tabulate_value = 0.0;  // its current value

// Knows every variable whose first letter is the tabulated one.
int expr_tabulate_lookup(const char* name, double* value)
{
    if (name[0] != tabulate_letter)
        return 0;
    *value = tabulate_value;
    return 1;
}

}  // namespace

int expr_tabulate(const char* formula, const char* name, int n, const float* input, float* output, char* error)
{
    tabulate_letter = name[0];
    tabulate_value = n > 0 ? input[0] : 0.0;
    int code = 0;
    FormulaTree* tree = expr_compile(formula, &code, error, expr_tabulate_lookup);
    if (!tree)
        return 0;
    for (int i = 0; i < n; i++) {
        tabulate_value = input[i];
        double value;
        if (!expr_eval(tree, &value, error)) {
            expr_free(tree);
            return 0;
        }
        output[i] = static_cast<float>(value);
    }
    expr_free(tree);
    return 1;
}
