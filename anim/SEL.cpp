/*
 * Turns expression text into a tree of nodes once, then evaluates that tree for any time. compile
 * parses the text by recursive descent, with parseExpr calling parseTerm and parseTerm calling
 * parseAtom, and takes tokens through tokenAt with one token of lookahead from peek. Named values
 * become Identifier nodes that point at Constants in identifiers_, so evaluate only writes the
 * time into one constant before walking the tree. A failed parse throws and keeps the previous
 * text and tree.
 */
#include "anim/SEL.h"
#include "core/Spectrum.h"
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace Core {

class SEL::AST {
public:
    virtual ~AST() = default;
    virtual float evaluate() const = 0;
};

class SEL::Expr : public SEL::AST {};
class SEL::Atom : public SEL::AST {};

class SEL::Constant : public SEL::Atom {
public:
    explicit Constant(float value) : value(value) {}
    float evaluate() const override { return value; }
    float value;
};

class SEL::Term : public SEL::AST {
public:
    Term(std::unique_ptr<Atom> atom, char op, std::unique_ptr<Term> next)
        : atom_(std::move(atom)), op_(op), next_(std::move(next)) {}
    // The right side is the whole rest of the chain, and all four operators share one precedence,
    // so they group to the right: 8/4/2 gives 8/(4/2) = 4 and 2^3*2 gives 2^(3*2) = 64.
    float evaluate() const override
    {
        const float a = atom_->evaluate();
        if (!next_)
            return a;
        const float b = next_->evaluate();
        switch (op_) {
        case '*': return a * b;
        case '/': return a / b;
        case '%': return std::fmod(a, b);
        case '^': return std::pow(a, b);
        default: return a;
        }
    }

private:
    std::unique_ptr<Atom> atom_;
    char op_;
    std::unique_ptr<Term> next_;
};

// Adds or subtracts the whole expression to the right of the term, so 2-3-4 gives 2-(3-4) = 3.
class SEL::AddExpr : public SEL::Expr {
public:
    AddExpr(std::unique_ptr<Term> term, char op, std::unique_ptr<Expr> right)
        : term_(std::move(term)), op_(op), right_(std::move(right)) {}
    float evaluate() const override
    {
        const float a = term_->evaluate();
        const float b = right_->evaluate();
        return op_ == '+' ? b + a : a - b;
    }

private:
    std::unique_ptr<Term> term_;
    char op_;
    std::unique_ptr<Expr> right_;
};

// What parseExpr builds when the term is followed by no + or -: the term alone when right_ is
// null, otherwise the comparison term <= rest.
class SEL::BoolExpr : public SEL::Expr {
public:
    BoolExpr(std::unique_ptr<Term> term, std::unique_ptr<Expr> right)
        : term_(std::move(term)), right_(std::move(right)) {}
    float evaluate() const override
    {
        const float a = term_->evaluate();
        if (!right_)
            return a;
        // NaN on either side compares false and gives 0.
        return a <= right_->evaluate() ? 1.0f : 0.0f;
    }

private:
    std::unique_ptr<Term> term_;
    std::unique_ptr<Expr> right_;
};

class SEL::IfAtom : public SEL::Atom {
public:
    IfAtom(std::unique_ptr<Expr> condition, std::unique_ptr<Expr> then, std::unique_ptr<Expr> otherwise)
        : condition_(std::move(condition)), then_(std::move(then)), else_(std::move(otherwise)) {}
    float evaluate() const override
    {
        // Only the chosen branch is evaluated; any nonzero condition, NaN included, picks the then
        // branch.
        return condition_->evaluate() != 0.0f ? then_->evaluate() : else_->evaluate();
    }

private:
    std::unique_ptr<Expr> condition_;
    std::unique_ptr<Expr> then_;
    std::unique_ptr<Expr> else_;
};

class SEL::CallAtom : public SEL::Atom {
public:
    CallAtom(BuiltIn function, std::unique_ptr<Expr> argument)
        : function_(function), argument_(std::move(argument)) {}
    float evaluate() const override { return function_(argument_->evaluate()); }

private:
    BuiltIn function_;
    std::unique_ptr<Expr> argument_;
};

// Refers to a constant of the expression's name table (shared, not owned).
class SEL::Identifier : public SEL::Atom {
public:
    explicit Identifier(const Constant* target) : target_(target) {}
    float evaluate() const override { return target_->value; }

private:
    const Constant* target_;
};

namespace {

// The spectrum entry nearest to x; indices outside the table read 0.
float spectrumBand(float x)
{
    // Rounds to the nearest index, with halves going up: 2.5 reads entry 3 and -0.4 reads entry 0.
    const float index = std::floor(x + 0.5f);
    // Written as a negated range test so that NaN, which fails both comparisons, also reads 0.
    if (!(index >= 0.0f && index < static_cast<float>(kSpectrumSize)))
        return 0.0f;
    return spectrum[static_cast<int>(index)];
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isNumberStart(const std::string& token) { return !token.empty() && (isDigit(token[0]) || token[0] == '.'); }

// Counts how deep the parser has descended.
struct DepthGuard {
    // Each parseExpr and parseTerm call holds one level from entry to return; parseAtom adds none
    // itself but reaches parseExpr for if parts and call arguments.
    explicit DepthGuard(int& depth) : depth_(depth)
    {
        if (++depth_ > SEL::kMaxDepth) {
            // The count is undone before throwing, because no destructor runs for a constructor
            // that throws.
            --depth_;
            throw std::runtime_error("SEL Parser expression is nested too deeply");
        }
    }
    ~DepthGuard() { --depth_; }
    int& depth_;
};

} // namespace

SEL::SEL()
{
    // Named values sit behind unique_ptr in a map, so their addresses stay fixed while Identifier
    // nodes and time_ point at them.
    identifiers_["time"].reset(new Constant(0.0f));
    identifiers_["pi"].reset(new Constant(3.1415927f));
    identifiers_["e"].reset(new Constant(2.7182817f));
    identifiers_["zero"].reset(new Constant(0.0f));
    time_ = identifiers_["time"].get();

    functions_["sin"] = [](float x) { return std::sin(x); };
    functions_["cos"] = [](float x) { return std::cos(x); };
    functions_["tan"] = [](float x) { return std::tan(x); };
    functions_["asin"] = [](float x) { return std::asin(x); };
    functions_["acos"] = [](float x) { return std::acos(x); };
    functions_["atan"] = [](float x) { return std::atan(x); };
    functions_["log"] = [](float x) { return std::log(x); };
    functions_["exp"] = [](float x) { return std::exp(x); };
    functions_["sqrt"] = [](float x) { return std::sqrt(x); };
    functions_["floor"] = [](float x) { return std::floor(x); };
    functions_["ceil"] = [](float x) { return std::ceil(x); };
    functions_["abs"] = [](float x) { return std::fabs(x); };
    functions_["fft"] = spectrumBand;
    functions_["deg"] = [](float x) { return x * 57.295776f; };
    functions_["rad"] = [](float x) { return x * 0.017453292f; };
    // Must stay registered, because parseAtom binds every unknown call name to it, so such a call
    // gives 0.
    functions_["default"] = [](float) { return 0.0f; };
}

SEL::~SEL() = default;

void SEL::fields(FieldVisitor& v)
{
    Function::fields(v);
    v.string("source", source_);
}

void SEL::read(std::istream& in)
{
    // compile() keeps the previous text when the new one fails, so the text
    // read is handed to it rather than left in place.
    const std::string previous = source_;
    Streamable::read(in);
    const std::string text = source_;
    source_ = previous;
    // A parse error propagates out of read, with source_ and root_ as they were before the read.
    compile(text);
}

float SEL::evaluate(float time)
{
    if (!root_)
        return 0.0f;
    time_->value = time;
    return root_->evaluate();
}

void SEL::compile(const std::string& text)
{
    // An empty text keeps the old source and tree, so this cannot clear an expression.
    if (text.empty())
        return;
    const std::string previous = source_;
    // The parser reads from source_, so the new text goes there first, and the cursor and depth
    // counter restart at zero.
    source_ = text;
    cursor_ = 0;
    depth_ = 0;
    try {
        std::unique_ptr<Expr> tree = parseExpr();
        root_ = std::move(tree);
    } catch (...) {
        source_ = previous;
        throw;
    }
}

std::string SEL::tokenAt(const std::string& s, size_t& cursor_)
{
    // Leading whitespace is skipped. At the end an empty token is returned, which parseAtom treats
    // like an unknown name.
    while (cursor_ < s.size() && isSpace(s[cursor_]))
        ++cursor_;
    if (cursor_ >= s.size())
        return std::string();

    const size_t start = cursor_;
    const char c = s[cursor_];
    // A number is digits with at most one dot and one e, and the e may take a following minus:
    // "1.5e-3" is one token, while "1.2.3" splits into "1.2" and ".3".
    if (isDigit(c) || c == '.') {
        bool seenDot = false;
        bool seenE = false;
        while (cursor_ < s.size()) {
            const char d = s[cursor_];
            if (d == '.') {
                if (seenDot)
                    break;
                seenDot = true;
            } else if (d == 'e') {
                if (seenE)
                    break;
                seenE = true;
                if (cursor_ + 1 < s.size() && s[cursor_ + 1] == '-')
                    ++cursor_;
            } else if (!isDigit(d)) {
                break;
            }
            ++cursor_;
        }
        return s.substr(start, cursor_ - start);
    }
    if (isLetter(c)) {
        while (cursor_ < s.size() && (isLetter(s[cursor_]) || isDigit(s[cursor_])))
            ++cursor_;
        return s.substr(start, cursor_ - start);
    }
    if (c == '<') {
        ++cursor_;
        if (cursor_ < s.size() && s[cursor_] == '=') {
            ++cursor_;
            return "<=";
        }
        const std::string got = cursor_ < s.size() ? std::string(1, s[cursor_]) : std::string();
        throw std::runtime_error("SEL Parser expected '=' got " + got);
    }
    switch (c) {
    case '%': case '(': case ')': case '*': case '+': case '-': case '/': case '^':
        ++cursor_;
        return std::string(1, c);
    default:
        throw std::runtime_error(std::string("SEL Parser got unknown token ") + c);
    }
}

std::string SEL::peek()
{
    // Looks ahead without consuming, by restoring the cursor; it throws for the same characters
    // that nextToken throws for.
    const size_t saved = cursor_;
    std::string token = nextToken();
    cursor_ = saved;
    return token;
}

void SEL::expect(const std::string& word)
{
    const std::string token = nextToken();
    if (!word.empty() && token != word)
        throw std::runtime_error("SEL Parser expected '" + word + "' but got '" + token + "'");
}

std::unique_ptr<SEL::Expr> SEL::parseExpr()
{
    DepthGuard guard(depth_);
    std::unique_ptr<Term> term = parseTerm();
    // The lookahead picks the node. Anything other than + - or <=, such as then, else, endif or
    // ')', ends the expression and is left for the caller to consume.
    const std::string next = peek();
    if (next == "+" || next == "-") {
        nextToken();
        std::unique_ptr<Expr> right = parseExpr();
        return std::unique_ptr<Expr>(new AddExpr(std::move(term), next[0], std::move(right)));
    }
    std::unique_ptr<Expr> right;
    if (next == "<=") {
        nextToken();
        // The right side of <= is a full expression: 1 <= 2 + 3 compares 1 with 5, and 2 + 3 <= 1
        // gives 2 + (3 <= 1) = 2.
        right = parseExpr();
    }
    return std::unique_ptr<Expr>(new BoolExpr(std::move(term), std::move(right)));
}

std::unique_ptr<SEL::Term> SEL::parseTerm()
{
    DepthGuard guard(depth_);
    std::unique_ptr<Atom> atom = parseAtom();
    const std::string next = peek();
    if (next == "*" || next == "/" || next == "^" || next == "%") {
        nextToken();
        std::unique_ptr<Term> rest = parseTerm();
        return std::unique_ptr<Term>(new Term(std::move(atom), next[0], std::move(rest)));
    }
    return std::unique_ptr<Term>(new Term(std::move(atom), 0, nullptr));
}

std::unique_ptr<SEL::Atom> SEL::parseAtom()
{
    // if counts as a keyword only as the first token of an atom; its condition and branches are
    // full expressions, each one ended by the next keyword.
    const std::string token = nextToken();
    if (token == "if") {
        std::unique_ptr<Expr> condition = parseExpr();
        expect("then");
        std::unique_ptr<Expr> then = parseExpr();
        expect("else");
        std::unique_ptr<Expr> otherwise = parseExpr();
        expect("endif");
        return std::unique_ptr<Atom>(new IfAtom(std::move(condition), std::move(then), std::move(otherwise)));
    }
    if (isNumberStart(token))
        return std::unique_ptr<Atom>(new Constant(std::strtof(token.c_str(), nullptr)));
    if (peek() == "(") {
        nextToken();
        auto found = functions_.find(token);
        const BuiltIn function = found != functions_.end() ? found->second : functions_["default"];
        std::unique_ptr<Expr> argument = parseExpr();
        expect(")");
        return std::unique_ptr<Atom>(new CallAtom(function, std::move(argument)));
    }
    // Unknown names, and any stray operator, stand for zero.
    auto found = identifiers_.find(token);
    // "zero" must stay in identifiers_, since every name missing from it binds to that constant.
    const Constant* target = found != identifiers_.end() ? found->second.get() : identifiers_["zero"].get();
    return std::unique_ptr<Atom>(new Identifier(target));
}

} // namespace Core
