// Formula parser and evaluator: one table of formulas and their results,
// then evaluation errors, size limits and the locale.
#include "base/expr.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace {

std::map<std::string, double> g_vars;
int g_asked = 0;

int test_lookup(const char* name, double* value)
{
    g_asked++;
    auto it = g_vars.find(name);
    if (it == g_vars.end())
        return 0;
    *value = it->second;
    return 1;
}

void set_vars()
{
    g_vars = {{"X", 2}, {"Y", 3}, {"T", 0.5}, {"ABCDEFGHIJ", 7}};
    g_asked = 0;
}

struct FormulaCase {
    const char* text;
    int code;      // 0 = compiles, else the failure code
    double value;  // result when it compiles
    double tolerance;
    const char* error;  // error text when it fails
};

const double EXACT = 0;
const double NEAR = 1e-9;

const FormulaCase formula_cases[] = {
    // Every binary operator groups to the right.
    {"1+2", 0, 3, EXACT, nullptr},
    {"10-2-3", 0, 11, EXACT, nullptr},
    {"1-2+3", 0, -4, EXACT, nullptr},
    {"8/2/2", 0, 8, EXACT, nullptr},
    {"12/3*2", 0, 2, EXACT, nullptr},
    {"2^3^2", 0, 512, EXACT, nullptr},
    {"(10-2)-3", 0, 5, EXACT, nullptr},
    // "^" binds exactly like "*" and "/"; "+" and "-" bind weaker.
    {"2^3*2", 0, 64, EXACT, nullptr},
    {"2*3^2", 0, 18, EXACT, nullptr},
    {"2+3*4", 0, 14, EXACT, nullptr},
    {"2*3+4", 0, 10, EXACT, nullptr},
    {"2^2+1", 0, 5, EXACT, nullptr},
    // Blanks and case do not matter.
    {" 1 + 2 *\t3 ", 0, 7, EXACT, nullptr},
    {"x * Y", 0, 6, EXACT, nullptr},
    // Trigonometric functions in degrees, arguments and results.
    {"sin(90)", 0, 1, NEAR, nullptr},
    {"SIN(30)*2", 0, 1, 1e-6, nullptr},
    {"cos(180)", 0, -1, NEAR, nullptr},
    {"tan(45)", 0, 1, 1e-5, nullptr},
    {"asin(1)", 0, 90, 1e-3, nullptr},
    {"ACOS(-1)", 0, 180, 1e-3, nullptr},
    {"atan(1)", 0, 45, 1e-3, nullptr},
    // The other functions; LOG and LOG10 are told apart by the bracket.
    {"sqrt(16)", 0, 4, EXACT, nullptr},
    {"abs(-3)", 0, 3, EXACT, nullptr},
    {"exp(1)", 0, std::exp(1.0), NEAR, nullptr},
    {"log(exp(2))", 0, 2, NEAR, nullptr},
    {"LoG10(1000)", 0, 3, NEAR, nullptr},
    {"sqrt(abs(-2*8))+1", 0, 5, EXACT, nullptr},
    // Signs directly before numbers and variables only.
    {"-X", 0, -2, EXACT, nullptr},
    {"2*-3", 0, -6, EXACT, nullptr},
    {"2--3", 0, 5, EXACT, nullptr},
    {"+3", 0, 3, EXACT, nullptr},
    {"2*+3", 0, 6, EXACT, nullptr},
    {"-(2)", 2, 0, 0, "(2)"},
    {"-sin(3)", 2, 0, 0, "SIN"},
    // Numbers and variables; text after a complete sum is ignored.
    {".5*4", 0, 2, EXACT, nullptr},
    {"1.5.3", 0, 1.5, EXACT, nullptr},
    {"1E5+2", 0, 100000, EXACT, nullptr},
    // Beyond the range of a double a number reads as infinity or 0.
    {"1E999", 0, HUGE_VAL, EXACT, nullptr},
    {"-1E999", 0, -HUGE_VAL, EXACT, nullptr},
    {"2+X*1E-400", 0, 2, EXACT, nullptr},
    {"0X1P99999", 0, HUGE_VAL, EXACT, nullptr},
    {"2X", 0, 2, EXACT, nullptr},
    {"X1", 0, 2, EXACT, nullptr},
    {"1+2)", 0, 3, EXACT, nullptr},
    {"(2)(", 0, 2, EXACT, nullptr},
    {"t*x+y", 0, 4, EXACT, nullptr},
    {"abcdefghij", 0, 7, EXACT, nullptr},
    {"sinx", 2, 0, 0, "SINX"},
    // Illegal characters: code 1 and the rest of the formula.
    {"3,5", 1, 0, 0, ",5"},
    {"x = 1", 1, 0, 0, "=1"},
    {"2*\xc3\xa4x", 1, 0, 0, "\xc3\xa4X"},
    // Syntax errors: code 2.
    {"", 2, 0, 0, ""},
    {"(1+2", 2, 0, 0, ""},
    {"sin(90", 2, 0, 0, ""},
    {"(1+2*3", 2, 0, 0, ""},
    {"2*(3+4]", 1, 0, 0, "]"},
    {"1+*2", 2, 0, 0, "*2"},
    {"1+", 2, 0, 0, ""},
    {"-", 2, 0, 0, ""},
    {".", 2, 0, 0, "."},
    {"2*+", 2, 0, 0, "+"},
    {"Z+1", 2, 0, 0, "Z"},
    {"abcdefghijk", 2, 0, 0, "ABCDEFGHIJK"},
};

}  // namespace

TEST(ExprFormula, TableOfFormulas)
{
    for (const FormulaCase& c : formula_cases) {
        SCOPED_TRACE(c.text);
        set_vars();
        int code = -1;
        char error[EXPR_ERROR_SIZE] = "untouched";
        FormulaTree* tree = expr_compile(c.text, &code, error, test_lookup);
        if (c.code != 0) {
            EXPECT_EQ(tree, nullptr);
            EXPECT_EQ(code, c.code);
            EXPECT_STREQ(error, c.error);
            expr_free(tree);
            continue;
        }
        ASSERT_NE(tree, nullptr) << error;
        EXPECT_EQ(code, 1);
        EXPECT_STREQ(error, "untouched");
        double value = -12345;
        EXPECT_EQ(expr_eval(tree, &value, error), 1);
        if (c.tolerance == EXACT)
            EXPECT_EQ(value, c.value);
        else
            EXPECT_NEAR(value, c.value, c.tolerance);
        expr_free(tree);
    }
}

TEST(ExprFormula, NoCallbackRefusesVariablesWithWholeFormula)
{
    int code = 0;
    char error[EXPR_ERROR_SIZE];
    EXPECT_EQ(expr_compile("2 * x", &code, error, nullptr), nullptr);
    EXPECT_EQ(code, 2);
    EXPECT_STREQ(error, "2*X");
    // Also for a name too long for a node.
    EXPECT_EQ(expr_compile("2*abcdefghijk", &code, error, nullptr), nullptr);
    EXPECT_EQ(code, 2);
    EXPECT_STREQ(error, "2*ABCDEFGHIJK");
    FormulaTree* tree = expr_compile("2*3", &code, error, nullptr);
    double value = 0;
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(expr_eval(tree, &value, error), 1);
    EXPECT_EQ(value, 6);
    expr_free(tree);
}

TEST(ExprEval, DivisionByZeroFailsWithText)
{
    set_vars();
    for (const char* text : {"X/0", "1/(Y-3)", "X/0.0+1", "sin(1/0)"}) {
        SCOPED_TRACE(text);
        int code = 0;
        char error[EXPR_ERROR_SIZE] = "";
        FormulaTree* tree = expr_compile(text, &code, error, test_lookup);
        ASSERT_NE(tree, nullptr);
        double value = -7;
        EXPECT_EQ(expr_eval(tree, &value, error), 0);
        EXPECT_STREQ(error, "Division durch 0");
        EXPECT_EQ(value, -7);
        expr_free(tree);
    }
}

TEST(ExprEval, VariableUnknownAtEvaluationFails)
{
    set_vars();
    int code = 0;
    char error[EXPR_ERROR_SIZE] = "";
    FormulaTree* tree = expr_compile("x+y", &code, error, test_lookup);
    ASSERT_NE(tree, nullptr);
    g_vars.erase("Y");
    double value = 0;
    EXPECT_EQ(expr_eval(tree, &value, error), 0);
    EXPECT_STREQ(error, "unbekannte variable");
    // The same tree evaluates again once the variable is back.
    g_vars["Y"] = 10;
    EXPECT_EQ(expr_eval(tree, &value, error), 1);
    EXPECT_EQ(value, 12);
    expr_free(tree);

    // An operand skipped after the error is no divisor of 0: the message
    // stays the one of the unknown variable.
    for (const char* text : {"y/x", "(y)/2", "sqrt(y)/x*2"}) {
        SCOPED_TRACE(text);
        set_vars();
        tree = expr_compile(text, &code, error, test_lookup);
        ASSERT_NE(tree, nullptr);
        g_vars.erase("Y");
        EXPECT_EQ(expr_eval(tree, &value, error), 0);
        EXPECT_STREQ(error, "unbekannte variable");
        expr_free(tree);
    }
}

TEST(ExprEval, EveryOccurrenceIsAskedOncePerEvaluation)
{
    set_vars();
    int code = 0;
    char error[EXPR_ERROR_SIZE];
    FormulaTree* tree = expr_compile("x+x*t", &code, error, test_lookup);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(g_asked, 3);  // compiling checks every name
    double value = 0;
    for (double t : {0.0, 1.0, 2.0}) {
        g_vars["T"] = t;
        g_asked = 0;
        ASSERT_EQ(expr_eval(tree, &value, error), 1);
        EXPECT_EQ(value, 2 + 2 * t);
        EXPECT_EQ(g_asked, 3);
    }
    expr_free(tree);
}

TEST(ExprLimits, FormulaLength)
{
    set_vars();
    int code = 0;
    char error[EXPR_ERROR_SIZE];
    double value = 0;
    // 256 variable occurrences in 511 characters fill the value table exactly.
    std::string text = "X";
    for (int i = 1; i < EXPR_VALUE_SLOTS; i++)
        text += "+X";
    ASSERT_EQ(text.size(), 511u);
    FormulaTree* tree = expr_compile(text.c_str(), &code, error, test_lookup);
    ASSERT_NE(tree, nullptr);
    g_asked = 0;
    EXPECT_EQ(expr_eval(tree, &value, error), 1);
    EXPECT_EQ(value, 512);
    EXPECT_EQ(g_asked, 256);
    expr_free(tree);

    text += " ";  // 512 characters do not fit the work buffer
    EXPECT_EQ(expr_compile(text.c_str(), &code, error, test_lookup), nullptr);
    EXPECT_EQ(code, 2);
    EXPECT_STREQ(error, "Formel zu lang");
}

TEST(ExprLimits, NestingDepth)
{
    set_vars();
    int code = 0;
    char error[EXPR_ERROR_SIZE];
    double value = 0;
    auto nested = [](int depth, const char* open) {
        std::string s;
        for (int i = 0; i < depth; i++)
            s += open;
        s += "1";
        for (int i = 0; i < depth; i++)
            s += ")";
        return s;
    };
    // The deepest nesting that fits the length limit compiles: brackets and
    // function calls within brackets, 255 and 102 deep.
    FormulaTree* tree = nullptr;
    for (const char* open : {"(", "abs("}) {
        SCOPED_TRACE(open);
        int depth = (EXPR_TEXT_SIZE - 2) / int(std::strlen(open) + 1);
        std::string text = nested(depth, open);
        ASSERT_LT(text.size(), size_t(EXPR_TEXT_SIZE));
        tree = expr_compile(text.c_str(), &code, error, test_lookup);
        ASSERT_NE(tree, nullptr) << error;
        EXPECT_EQ(expr_eval(tree, &value, error), 1);
        EXPECT_EQ(value, 1);
        expr_free(tree);
    }
    // A long right-grouped chain within the length limit is no nesting.
    std::string chain = "2";
    while (chain.size() < 509)
        chain += "^1";
    tree = expr_compile(chain.c_str(), &code, error, test_lookup);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(expr_eval(tree, &value, error), 1);
    EXPECT_EQ(value, 2);
    expr_free(tree);
}

TEST(ExprLimits, ErrorTextIsCutToBuffer)
{
    int code = 0;
    char error[EXPR_ERROR_SIZE + 8];
    std::memset(error, 'Z', sizeof error);
    std::string text = "1," + std::string(300, 'a');
    EXPECT_EQ(expr_compile(text.c_str(), &code, error, test_lookup), nullptr);
    EXPECT_EQ(code, 1);
    EXPECT_LE(std::strlen(error), size_t(EXPR_ERROR_SIZE - 1));
    EXPECT_EQ(error[EXPR_ERROR_SIZE], 'Z');  // nothing written beyond the text buffer

    // A multi-byte character that would be split is dropped whole.
    text = "1," + std::string(197, 'a') + "\xc3\xa4";
    EXPECT_EQ(expr_compile(text.c_str(), &code, error, test_lookup), nullptr);
    EXPECT_EQ(std::string(error), "," + std::string(197, 'A'));
}

TEST(ExprLocale, DecimalPointIsAlwaysDot)
{
    std::string old = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale installed";
    int code = 0;
    char error[EXPR_ERROR_SIZE] = "";
    double value = 0;
    FormulaTree* tree = expr_compile("1.5*2+0.25", &code, error, test_lookup);
    std::setlocale(LC_ALL, old.c_str());
    ASSERT_NE(tree, nullptr) << error;
    EXPECT_EQ(expr_eval(tree, &value, error), 1);
    EXPECT_EQ(value, 3.25);
    expr_free(tree);
}
