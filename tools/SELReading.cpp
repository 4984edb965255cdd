#include "tools/SELReading.h"
#include "anim/SEL.h"
#include <cctype>
#include <stdexcept>
#include <vector>

namespace {

struct Token {
    std::string text;
};

// The tokens as the compiler cuts them, the empty end token last; false on
// a character it refuses.
bool tokenize(const std::string& text, std::vector<Token>& tokens)
{
    size_t cursor = 0;
    try {
        for (;;) {
            tokens.push_back({Core::SEL::tokenAt(text, cursor)});
            if (tokens.back().text.empty())
                return true;
        }
    } catch (const std::runtime_error&) {
        return false;
    }
}

// The compiler's own tables of functions and named values.
const Core::SEL& language()
{
    static const Core::SEL names;
    return names;
}

bool isNumber(const std::string& token)
{
    return !token.empty() && (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '.');
}

// Follows the compiler's recursive descent. Its right-recursive forms are
// read as chains (operands and the operators between them), which is the
// same parse; the first pair of operators in a chain that the usual reading
// groups otherwise is noted, and so is every name that stands for 0.
class Reader {
public:
    Reader(const std::vector<Token>& tokens) : tokens_(tokens) {}

    // False when the text would not compile.
    bool read()
    {
        if (!expr(0))
            return false;
        if (!peek().empty())
            notes_.push_back("\"" + span(at_, tokens_.size() - 1) + "\" after the expression is not read");
        return true;
    }

    std::string notes() const
    {
        std::string joined = grouping_;
        for (const std::string& note : notes_)
            joined += (joined.empty() ? "" : "; ") + note;
        return joined;
    }

private:
    struct Chain {
        std::vector<size_t> starts; // the first token of each operand
        std::vector<size_t> ops;    // the operator tokens between them
        size_t end = 0;             // the token after the chain
    };

    const std::string& peek() const { return tokens_[at_].text; }
    size_t next() { return at_ + 1 < tokens_.size() ? at_++ : at_; }

    // Expr := Term [('+' | '-' | '<=') Expr]
    bool expr(int depth)
    {
        Chain chain;
        for (;;) {
            chain.starts.push_back(at_);
            if (!term(depth + 1))
                return false;
            const std::string& op = peek();
            if (op != "+" && op != "-" && op != "<=")
                break;
            chain.ops.push_back(next());
        }
        chain.end = at_;
        for (size_t i = 0; i + 1 < chain.ops.size(); ++i) {
            const std::string& op = tokens_[chain.ops[i]].text;
            const std::string& op2 = tokens_[chain.ops[i + 1]].text;
            if (op == "-" || op2 == "<=")
                return noteGrouping(chain, i), true;
        }
        return true;
    }

    // Term := Atom [('*' | '/' | '%' | '^') Term]
    bool term(int depth)
    {
        Chain chain;
        for (;;) {
            chain.starts.push_back(at_);
            if (!atom(depth + 1))
                return false;
            const std::string& op = peek();
            if (op != "*" && op != "/" && op != "%" && op != "^")
                break;
            chain.ops.push_back(next());
        }
        chain.end = at_;
        for (size_t i = 0; i + 1 < chain.ops.size(); ++i) {
            const std::string& op = tokens_[chain.ops[i]].text;
            const std::string& op2 = tokens_[chain.ops[i + 1]].text;
            // a*(b*c) and a*(b/c) are the usual values, and a power binds
            // tighter than anything, so a*b^c and a^b^c group as usual.
            const bool same = (op == "*" && op2 != "%") || op2 == "^";
            if (!same)
                return noteGrouping(chain, i), true;
        }
        return true;
    }

    bool atom(int depth)
    {
        if (depth > Core::SEL::kMaxDepth)
            return false;
        const std::string& t = tokens_[next()].text;
        if (t == "if") {
            return expr(depth + 1) && tokens_[next()].text == "then" && expr(depth + 1) &&
                   tokens_[next()].text == "else" && expr(depth + 1) && tokens_[next()].text == "endif";
        }
        if (isNumber(t))
            return true;
        if (peek() == "(") {
            next();
            if (!language().knowsFunction(t))
                notes_.push_back("\"" + t + "\" is no function, so " + t + "(...) is 0");
            return expr(depth + 1) && tokens_[next()].text == ")";
        }
        if (t.empty())
            notes_.push_back("the text ends where a value is due, which is read as 0");
        else if (!std::isalpha(static_cast<unsigned char>(t[0])))
            notes_.push_back("\"" + t + "\" is read as a name, of value 0");
        else if (!language().knowsValue(t))
            notes_.push_back("\"" + t + "\" is no name SEL knows, so it is 0");
        return true;
    }

    void noteGrouping(const Chain& chain, size_t i)
    {
        if (!grouping_.empty())
            return;
        const std::string left = span(chain.starts[i], chain.ops[i]);
        const std::string op = tokens_[chain.ops[i]].text;
        const std::string second = span(chain.starts[i + 1], chain.ops[i + 1]);
        grouping_ = "\"" + span(chain.starts[i], chain.end) + "\" is read " + left + op + "(" +
                    span(chain.starts[i + 1], chain.end) + "), not (" + left + op + second + ")" +
                    span(chain.ops[i + 1], chain.end);
    }

    // The tokens from `from` to before `to`, spaced only where two words
    // or numbers would run together.
    std::string span(size_t from, size_t to) const
    {
        std::string text;
        for (size_t i = from; i < to && i < tokens_.size(); ++i) {
            const std::string& t = tokens_[i].text;
            if (!text.empty() && !t.empty() && std::isalnum(static_cast<unsigned char>(text.back())) &&
                (std::isalnum(static_cast<unsigned char>(t[0])) || t[0] == '.'))
                text += ' ';
            text += t;
        }
        return text;
    }

    const std::vector<Token>& tokens_;
    size_t at_ = 0;
    std::string grouping_;
    std::vector<std::string> notes_;
};

} // namespace

std::string selReadingTrouble(const std::string& text)
{
    std::vector<Token> tokens;
    if (text.empty() || !tokenize(text, tokens))
        return std::string();
    Reader reader(tokens);
    if (!reader.read())
        return std::string();
    const std::string notes = reader.notes();
    return notes.empty() ? std::string() : "SEL \"" + text + "\": " + notes;
}
