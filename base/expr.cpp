// Formula parser and evaluator: a right-recursive descent parser that builds
// a tree of nodes, and a tree walker that evaluates it.
#include "base/expr.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <new>

namespace {

// Module state: one formula is compiled or evaluated at a time.
char g_text[EXPR_TEXT_SIZE];        // work copy of the formula
char g_error[EXPR_ERROR_SIZE];      // last error text
ExprVarFunc g_callback = nullptr;   // callback of the latest compile
int g_eval_error = 0;               // set by an error of this evaluation
double g_values[EXPR_VALUE_SLOTS];  // variable values of this evaluation
int g_value_count = 0;              // slots in use

const double DEG_TO_RAD = 0.0174533;
const double RAD_TO_DEG = 57.29575495751519;

// Function names, tried in this order; each must be followed by "(".
struct ExprFunction {
    const char* name;
    uint8_t kind;
};
const ExprFunction expr_functions[] = {
    {"SIN", EXPR_SIN},   {"COS", EXPR_COS},   {"SQRT", EXPR_SQRT},   {"ABS", EXPR_ABS},
    {"EXP", EXPR_EXP},   {"LOG", EXPR_LOG},   {"LOG10", EXPR_LOG10}, {"ASIN", EXPR_ASIN},
    {"ACOS", EXPR_ACOS}, {"ATAN", EXPR_ATAN}, {"TAN", EXPR_TAN},
};

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Stores an error text of at most EXPR_ERROR_SIZE-1 bytes; a longer text is
// cut, and never inside a UTF-8 sequence.
static void expr_set_error(const char* text, size_t length)
{
    size_t cut = length < EXPR_ERROR_SIZE - 1 ? length : EXPR_ERROR_SIZE - 1;
    if (cut < length)
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            cut--;
    std::memmove(g_error, text, cut);
    g_error[cut] = 0;
}

static void expr_set_error(const char* text) { expr_set_error(text, std::strlen(text)); }

static void expr_copy_error(char* error)
{
    if (error)
        std::memcpy(error, g_error, std::strlen(g_error) + 1);
}

// Takes every blank out of the text and moves the rest up.
static void expr_strip_blanks(char* text)
{
    char* to = text;
    for (const char* from = text; *from; from++)
        if (*from != ' ' && *from != '\t')
            *to++ = *from;
    *to = 0;
}

// Upper case of the ASCII letters; other bytes stay as they are.
static void expr_upcase(char* text)
{
    for (; *text; text++)
        if (*text >= 'a' && *text <= 'z')
            *text = static_cast<char>(*text - 'a' + 'A');
}

// Position of the first character that no formula may hold, or -1.
static int expr_check_chars(const char* text)
{
    for (int i = 0; text[i]; i++)
        if (!is_letter(text[i]) && !is_digit(text[i]) && !std::strchr(".+-*/^()", text[i]))
            return i;
    return -1;
}

// Length of the number at `text`: an optional leading sign, then digits with
// at most one decimal point.
static int expr_number_length(const char* text)
{
    int i = 0;
    if (text[0] == '+' || text[0] == '-')
        i = 1;
    bool point = false;
    for (; is_digit(text[i]) || (text[i] == '.' && !point); i++)
        if (text[i] == '.')
            point = true;
    return i;
}

// Length of the run of letters at `text`.
static int expr_name_length(const char* text)
{
    int i = 0;
    while (is_letter(text[i]))
        i++;
    return i;
}

// Value of an unsigned number beyond the range of a double, as strtod in
// the C locale gives it: infinity on overflow, 0 or the nearest tiny value
// on underflow.
static double expr_out_of_range(const char* text)
{
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c_locale ? strtod_l(text, nullptr, c_locale) : 0.0;
}

// Reads the number starting at `text` as far as a C-locale strtod would
// (so "1E5" reads 100000, "0X10" reads 16), with "." as the decimal point
// whatever the program's locale. 0 when no number can be read there.
static int expr_read_number(const char* text, double* value)
{
    const char* p = text;
    const char* end = text + std::strlen(text);
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p == '+' || *p == '-')
        return 0;
    double v = 0;
    std::from_chars_result r{};
    bool done = false;
    if (p[0] == '0' && (p[1] == 'X' || p[1] == 'x')) {
        r = std::from_chars(p + 2, end, v, std::chars_format::hex);
        done = r.ec == std::errc() && r.ptr > p + 2;
        if (!done && r.ec == std::errc::result_out_of_range)
            v = expr_out_of_range(p);
        done = done || r.ec == std::errc::result_out_of_range;
    }
    if (!done) {
        r = std::from_chars(p, end, v, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range)
            v = expr_out_of_range(p);
        else if (r.ec != std::errc())
            return 0;
    }
    *value = negative ? -v : v;
    return 1;
}

static FormulaTree* expr_new_node(uint8_t kind)
{
    FormulaTree* node = new (std::nothrow) FormulaTree{};
    if (!node) {
        expr_set_error("Kein Speicher");
        return nullptr;
    }
    node->kind = kind;
    node->bound = -1;
    return node;
}

static void expr_free_node(FormulaTree* node)
{
    if (!node)
        return;
    expr_free_node(node->child[0]);
    expr_free_node(node->child[1]);
    delete node;
}

// Fails a rule: frees its node with whatever children it has so far.
static FormulaTree* expr_fail(FormulaTree* node)
{
    expr_free_node(node);
    return nullptr;
}

static FormulaTree* expr_parse_sum(int& pos);

// Kind of the function whose name, directly followed by "(", starts at
// `pos`, with the length of the name; 0 when none does.
static uint8_t expr_match_function(int pos, int* length)
{
    for (const ExprFunction& f : expr_functions) {
        int n = static_cast<int>(std::strlen(f.name));
        if (std::strncmp(g_text + pos, f.name, n) == 0 && g_text[pos + n] == '(') {
            *length = n;
            return f.kind;
        }
    }
    return 0;
}

// "(" sum ")" into child 0 of `node` (a bracket or a function node).
static FormulaTree* expr_parse_bracket(int& pos, FormulaTree* node)
{
    // No depth limit of its own: within the length limit a formula nests at
    // most 255 deep, which the recursion bears easily.
    pos++;  // "("
    node->child[0] = expr_parse_sum(pos);
    if (!node->child[0])
        return expr_fail(node);
    if (g_text[pos] != ')') {
        expr_set_error(g_text + pos);
        return expr_fail(node);
    }
    pos++;
    return node;
}

// A variable (letters) or a number.
static FormulaTree* expr_parse_value(int& pos)
{
    const char* at = g_text + pos;
    if (is_letter(*at)) {
        FormulaTree* node = expr_new_node(EXPR_VARIABLE);
        if (!node)
            return nullptr;
        int n = expr_name_length(at);
        if (!g_callback) {
            expr_set_error(g_text);
            return expr_fail(node);
        }
        if (n >= EXPR_NAME_SIZE) {  // does not fit the node: refuse the name
            expr_set_error(at, n);
            return expr_fail(node);
        }
        std::memcpy(node->name, at, n);
        node->name[n] = 0;
        double unused = 0;
        if (!g_callback(node->name, &unused)) {
            expr_set_error(node->name);
            return expr_fail(node);
        }
        pos += n;
        return node;
    }
    FormulaTree* node = expr_new_node(EXPR_NUMBER);
    if (!node)
        return nullptr;
    int n = expr_number_length(at);
    if (n == 0 || !expr_read_number(at, &node->number)) {
        expr_set_error(at);
        return expr_fail(node);
    }
    pos += n;
    return node;
}

// An optional "-" and a value.
static FormulaTree* expr_parse_operand(int& pos)
{
    FormulaTree* node = expr_new_node(EXPR_OPERAND);
    if (!node)
        return nullptr;
    FormulaTree* sign = expr_new_node(g_text[pos] == '-' ? EXPR_NEGATIVE : EXPR_POSITIVE);
    if (!sign)
        return expr_fail(node);
    node->child[0] = sign;
    if (sign->kind == EXPR_NEGATIVE)
        pos++;
    sign->child[0] = expr_parse_value(pos);
    if (!sign->child[0])
        return expr_fail(node);
    return node;
}

// A bracket, a function call or an operand.
static FormulaTree* expr_parse_factor(int& pos)
{
    if (g_text[pos] == '(') {
        FormulaTree* node = expr_new_node(EXPR_BRACKET);
        return node ? expr_parse_bracket(pos, node) : nullptr;
    }
    int n = 0;
    uint8_t kind = expr_match_function(pos, &n);
    if (kind) {
        FormulaTree* node = expr_new_node(kind);
        if (!node)
            return nullptr;
        pos += n;
        return expr_parse_bracket(pos, node);
    }
    return expr_parse_operand(pos);
}

// factor, optionally followed by "*", "/" or "^" and a product.
static FormulaTree* expr_parse_product(int& pos)
{
    FormulaTree* node = expr_new_node(EXPR_PRODUCT);
    if (!node)
        return nullptr;
    node->child[0] = expr_parse_factor(pos);
    if (!node->child[0])
        return expr_fail(node);
    char op = g_text[pos];
    if (op != '*' && op != '/' && op != '^')
        return node;
    node->kind = op == '*' ? EXPR_MUL : op == '/' ? EXPR_DIV : EXPR_POW;
    pos++;
    node->child[1] = expr_parse_product(pos);
    if (!node->child[1])
        return expr_fail(node);
    return node;
}

// product, optionally followed by "+" or "-" and a sum.
static FormulaTree* expr_parse_sum(int& pos)
{
    FormulaTree* node = expr_new_node(EXPR_SUM);
    if (!node)
        return nullptr;
    node->child[0] = expr_parse_product(pos);
    if (!node->child[0])
        return expr_fail(node);
    char op = g_text[pos];
    if (op != '+' && op != '-')
        return node;
    node->kind = op == '+' ? EXPR_ADD : EXPR_SUB;
    pos++;
    node->child[1] = expr_parse_sum(pos);
    if (!node->child[1])
        return expr_fail(node);
    return node;
}

FormulaTree* expr_compile(const char* text, int* code, char* error, ExprVarFunc callback)
{
    int dummy_code = 0;
    if (!code)
        code = &dummy_code;
    g_callback = callback;
    if (!text)
        text = "";

    // Copy into the work buffer; a longer formula is refused.
    size_t length = std::strlen(text);
    if (length >= EXPR_TEXT_SIZE) {
        expr_set_error("Formel zu lang");
        *code = EXPR_ERR_SYNTAX;
        expr_copy_error(error);
        return nullptr;
    }
    std::memcpy(g_text, text, length + 1);
    expr_strip_blanks(g_text);
    expr_upcase(g_text);

    int bad = expr_check_chars(g_text);
    if (bad >= 0) {
        expr_set_error(g_text + bad);
        *code = EXPR_ERR_CHARS;
        expr_copy_error(error);
        return nullptr;
    }

    // Parse from the start; text after a complete sum is ignored.
    int pos = 0;
    FormulaTree* tree = expr_parse_sum(pos);
    if (!tree) {
        *code = EXPR_ERR_SYNTAX;
        expr_copy_error(error);
        return nullptr;
    }
    *code = 1;
    return tree;
}

// Forgets the value-table slots of every variable node.
static void expr_unbind_vars(FormulaTree* node)
{
    if (!node)
        return;
    node->bound = -1;
    expr_unbind_vars(node->child[0]);
    expr_unbind_vars(node->child[1]);
}

static double expr_variable_value(FormulaTree* node)
{
    if (node->bound >= 0)
        return g_values[node->bound];
    if (!g_callback)
        return 1.0;
    double v = 0;
    if (!g_callback(node->name, &v)) {
        expr_set_error("unbekannte variable");
        g_eval_error = 1;
        return 1.0;
    }
    // Every occurrence takes a slot; the length limit keeps them within the
    // table, and an occurrence beyond it simply stays unbound.
    if (g_value_count < EXPR_VALUE_SLOTS) {
        g_values[g_value_count] = v;
        node->bound = g_value_count++;
    }
    return v;
}

static double expr_eval_node(FormulaTree* node)
{
    if (g_eval_error)
        return 1.0;
    double a = node->child[0] ? expr_eval_node(node->child[0]) : 0.0;
    // Child 1 is skipped after an error in child 0 and counts as 1.0, the value
    // of every node under the error flag, so that a division does not replace
    // the error text by "Division durch 0".
    double b = 0.0;
    if (node->child[1])
        b = g_eval_error ? 1.0 : expr_eval_node(node->child[1]);
    switch (node->kind) {
    case EXPR_SUM:
    case EXPR_PRODUCT:
    case EXPR_BRACKET:
    case EXPR_OPERAND:
    case EXPR_POSITIVE: return a;
    case EXPR_ADD: return a + b;
    case EXPR_SUB: return a - b;
    case EXPR_MUL: return a * b;
    case EXPR_DIV:
        if (b == 0.0) {
            expr_set_error("Division durch 0");
            g_eval_error = 1;
            return 0.0;
        }
        return a / b;
    case EXPR_POW: return std::pow(a, b);
    case EXPR_NEGATIVE: return -a;
    case EXPR_VARIABLE: return expr_variable_value(node);
    case EXPR_NUMBER: return node->number;
    case EXPR_SIN: return std::sin(a * DEG_TO_RAD);
    case EXPR_COS: return std::cos(a * DEG_TO_RAD);
    case EXPR_TAN: return std::tan(a * DEG_TO_RAD);
    case EXPR_ASIN: return std::asin(a) * RAD_TO_DEG;
    case EXPR_ACOS: return std::acos(a) * RAD_TO_DEG;
    case EXPR_ATAN: return std::atan(a) * RAD_TO_DEG;
    case EXPR_SQRT: return std::sqrt(a);
    case EXPR_ABS: return std::fabs(a);
    case EXPR_EXP: return std::exp(a);
    case EXPR_LOG: return std::log(a);
    case EXPR_LOG10: return std::log10(a);
    }
    return 0.0;
}

int expr_eval(FormulaTree* tree, double* value, char* error)
{
    if (!tree) {
        if (error)
            error[0] = 0;
        return 0;
    }
    expr_unbind_vars(tree);
    g_value_count = 0;
    g_eval_error = 0;
    double v = expr_eval_node(tree);
    if (g_eval_error) {
        expr_copy_error(error);
        return 0;
    }
    if (value)
        *value = v;
    return 1;
}

void expr_free(FormulaTree* tree) { expr_free_node(tree); }
