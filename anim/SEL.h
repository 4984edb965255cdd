#pragma once
#include "core/CreatorRegistry.h"
#include "core/Function.h"
#include <map>
#include <memory>
#include <string>

namespace Core {

// A time function given by a small arithmetic expression, compiled once
// when the body is read. Numbers, the names time, pi, e and zero,
// one-argument built-in functions, + - * / % ^ (all right-associative),
// a <= comparison and if-then-else-endif. No unary minus, no grouping.
class SEL : public Function {
public:
    // Expression nodes.
    class AST;
    class Expr;
    class AddExpr;
    class BoolExpr;
    class Term;
    class Atom;
    class IfAtom;
    class CallAtom;
    class Identifier;
    class Constant;
    using BuiltIn = float (*)(float);

    // Deeper nesting than this (operators chained to the right count as
    // nesting) is refused with an error instead of exhausting the stack.
    static constexpr int kMaxDepth = 1000;

    SEL();
    ~SEL() override;

    void fields(FieldVisitor& v) override;
    // Reads the body, then compiles the text.
    void read(std::istream& in) override;
    float evaluate(float time) override;

    // Parses text into a new tree. An empty text changes nothing; a text
    // that fails to parse throws and leaves the previous text and tree.
    void compile(const std::string& text);
    const std::string& source() const { return source_; }

    // The token of `text` at `cursor` after any spaces, as the compiler cuts
    // it (empty at the end); `cursor` moves past it. Throws on a character
    // the compiler refuses. Tools that read texts as the compiler does use it.
    static std::string tokenAt(const std::string& text, size_t& cursor);
    // Whether `name` is a built-in function or a named value of the language;
    // any other name reads as 0.
    bool knowsFunction(const std::string& name) const { return functions_.count(name) != 0; }
    bool knowsValue(const std::string& name) const { return identifiers_.count(name) != 0; }

private:
    std::string nextToken() { return tokenAt(source_, cursor_); }
    std::string peek();
    void expect(const std::string& word);
    std::unique_ptr<Expr> parseExpr();
    std::unique_ptr<Term> parseTerm();
    std::unique_ptr<Atom> parseAtom();

    std::map<std::string, std::unique_ptr<Constant>> identifiers_;
    std::map<std::string, BuiltIn> functions_;
    Constant* time_ = nullptr;
    std::string source_;
    size_t cursor_ = 0;
    int depth_ = 0;
    std::unique_ptr<Expr> root_;
};

ZORVO_CREATOR(SEL);

} // namespace Core
