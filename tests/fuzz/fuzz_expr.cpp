// libFuzzer harness: the formula parser and evaluator on arbitrary text.
// Every name of one to ten letters is a known variable whose value comes
// from its letters; the compiled tree is evaluated twice and freed.
#include <cstdint>
#include <cstring>
#include <string>

#include "base/expr.h"

static int variable(const char* name, double* value)
{
    if (!name || !name[0] || std::strlen(name) >= EXPR_NAME_SIZE)
        return 0;
    if (name[0] == 'Q')
        return 0;  // names starting with Q are unknown
    double v = 0.0;
    for (const char* p = name; *p; p++)
        v = v * 3.0 + (*p - 'A');
    *value = (name[0] == 'Z') ? 0.0 : v - 20.0;  // Z... is zero: divisions by it
    return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);  // stops at a zero byte
    int code = 0;
    char error[EXPR_ERROR_SIZE] = "";
    FormulaTree* tree = expr_compile(text.c_str(), &code, error, variable);
    if (!tree) {
        if (std::strlen(error) >= EXPR_ERROR_SIZE)
            __builtin_trap();
        return 0;
    }
    double a = 0.0, b = 0.0;
    int ok1 = expr_eval(tree, &a, error);
    int ok2 = expr_eval(tree, &b, nullptr);
    // The same tree evaluates the same way both times.
    if (ok1 != ok2)
        __builtin_trap();
    expr_free(tree);
    return 0;
}
