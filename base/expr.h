// Formula parser and evaluator.
//
// A formula text such as "sin(t*360)*2+x" is compiled once into a tree of
// nodes and then evaluated to a double as often as needed; the values of
// named variables come from a callback of the caller.
//
// Rules users' stored formulas depend on:
// - trigonometric functions work in degrees (arguments and results);
// - every binary operator groups to the right (10-2-3 is 10-(2-3) = 11);
// - "^" binds exactly like "*" and "/" (2^3*2 is 2^(3*2) = 64);
// - a sign is allowed only directly before a number or a variable;
// - names are case-insensitive: the callback always sees upper case;
// - text after a complete expression is ignored ("2X" is 2).
// Numbers always use "." as the decimal point, whatever the locale.
//
// The module keeps its work buffer, error text, callback and value table in
// globals: one formula is compiled or evaluated at a time, on one thread,
// and evaluations use the callback given to the latest expr_compile.
#pragma once

#include <cstdint>

// Node kinds.
enum : uint8_t {
    EXPR_SUM = 1,       // sum of one product: child 0
    EXPR_ADD = 2,       // product + sum
    EXPR_SUB = 3,       // product - sum
    EXPR_PRODUCT = 4,   // product of one factor: child 0
    EXPR_MUL = 5,       // factor * product
    EXPR_DIV = 6,       // factor / product; error when the divisor is 0
    EXPR_BRACKET = 7,   // ( sum )
    EXPR_OPERAND = 8,   // signed value: child 0
    EXPR_VARIABLE = 9,  // named variable, value from the callback
    EXPR_NUMBER = 10,   // constant
    EXPR_SIN = 11,      // sin of degrees
    EXPR_COS = 12,      // cos of degrees
    EXPR_SQRT = 13,
    EXPR_ABS = 14,
    EXPR_POSITIVE = 27,  // value without sign
    EXPR_NEGATIVE = 28,  // value after "-"
    EXPR_POW = 29,       // factor ^ product
    EXPR_LOG = 30,       // natural logarithm
    EXPR_LOG10 = 31,
    EXPR_ASIN = 32,  // result in degrees
    EXPR_ACOS = 33,  // result in degrees
    EXPR_ATAN = 35,  // result in degrees
    EXPR_EXP = 36,
    EXPR_TAN = 37,  // tan of degrees
};

// Fixed sizes of the module.
enum {
    EXPR_TEXT_SIZE = 512,    // work copy of a formula: at most 511 characters
    EXPR_ERROR_SIZE = 200,   // error text: at most 199 characters + zero
    EXPR_NAME_SIZE = 11,     // variable name: at most 10 letters + zero
    EXPR_VALUE_SLOTS = 256,  // variable occurrences per evaluation
};

// Result codes of a failed expr_compile.
enum {
    EXPR_ERR_CHARS = 1,   // illegal characters (also the code of a success)
    EXPR_ERR_SYNTAX = 2,  // syntax error, unknown variable, formula too long
};

// One node of a compiled formula; the root node is the tree.
struct FormulaTree {
    uint8_t kind;               // EXPR_...
    char name[EXPR_NAME_SIZE];  // upper-case name (variable nodes only)
    int32_t bound;              // value-table slot of this evaluation, -1 = none
    double number;              // value of a number node
    FormulaTree* child[2];      // operands, or none
};

// Variable callback: called with the upper-case name; answers non-zero and
// writes the value when it knows the variable, 0 when it does not.
typedef int (*ExprVarFunc)(const char* name, double* value);

// Compiles `text`. Answers the tree, or nullptr on failure with *code = 1
// (illegal characters) or 2 (syntax error) and the reason in `error`
// (a buffer of EXPR_ERROR_SIZE bytes). On success *code is 1 and `error`
// is left alone. `code` and `error` may be null. Every variable named must
// be known to `callback` already at compile time.
FormulaTree* expr_compile(const char* text, int* code, char* error, ExprVarFunc callback);

// Evaluates a compiled tree: 1 and *value, or 0 with the error text
// ("unbekannte variable", "Division durch 0") copied into `error`
// (EXPR_ERROR_SIZE bytes; may be null) and *value untouched.
int expr_eval(FormulaTree* tree, double* value, char* error);

// Frees every node of a tree (children before the node); nullptr is allowed.
void expr_free(FormulaTree* tree);
