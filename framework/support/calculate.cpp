#include "calculate.h"

#include <charconv>
#include <iostream>
#include <locale>
#include <map>
#include <mutex>
#include <sstream>

namespace
{
// Far deeper than any layout needs; each level is a few stack frames.
constexpr int kMaxNesting = 256;

enum Token : int
{
    NAME = 0,
    NUMBER = 1,
    END = 2,
    PLUS = '+',
    MINUS = '-',
    MUL = '*',
    DIV = '/',
    PRINT = ';',
    ASSIGN = '=',
    LP = '(',
    RP = ')',
};

struct SyntaxError
{
    const char* message;
};

struct ZeroDivide
{
};

// Names outlive each call; calls take turns, so one statement's assignments are seen whole.
struct SymbolTable
{
    std::mutex lock;
    std::map<std::string, double> table;
};

SymbolTable& symbols()
{
    static SymbolTable instance;
    return instance;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// One evaluation's lexer and parser; only the symbol table is shared.
class Evaluator
{
public:
    Evaluator(std::istream& input, std::ostream& output, std::map<std::string, double>& table)
        : input(input), output(output), table(table)
    {
    }

    int run()
    {
        table["pi"] = 3.141592653589793;
        table["e"] = 2.718281828459045;
        while (input)
        {
            try
            {
                getToken();
                if (currentToken == END)
                    break;
                if (currentToken == PRINT)
                    continue;
                output << expr(false) << '\n';
            }
            catch (const ZeroDivide&)
            {
                std::cerr << "attempt to divide by zero\n";
                skip();
            }
            catch (const SyntaxError& error)
            {
                std::cerr << "syntax error:" << error.message << "\n";
                skip();
            }
        }
        return errors;
    }

private:
    // Counts one level of nesting for the lifetime of a parser frame.
    struct Nesting
    {
        explicit Nesting(int& depth) : depth(depth)
        {
            if (++depth > kMaxNesting)
            {
                --depth;
                throw SyntaxError{"expression nested too deeply"};
            }
        }
        ~Nesting() { --depth; }
        int& depth;
    };

    Token getToken()
    {
        char ch = 0;
        do
        {
            if (!input.get(ch))
                return currentToken = END;
        } while (ch != '\n' && isAsciiSpace(ch));

        switch (ch)
        {
        case 0:
            return currentToken = END;
        case ';':
        case '\n':
            return currentToken = PRINT;
        case '*':
        case '/':
        case '+':
        case '-':
        case '(':
        case ')':
        case '=':
            return currentToken = Token(ch);
        default:
            break;
        }
        if (isAsciiDigit(ch) || ch == '.')
        {
            input.putback(ch);
            input >> numberValue;
            return currentToken = NUMBER;
        }
        if (isAsciiLetter(ch))
        {
            stringValue = ch;
            while (input.get(ch) && (isAsciiLetter(ch) || isAsciiDigit(ch)))
                stringValue.push_back(ch);
            if (input)
                input.putback(ch);
            else
                input.clear(std::ios::eofbit);
            return currentToken = NAME;
        }
        throw SyntaxError{"bad token"};
    }

    double expr(bool get)
    {
        double left = term(get);
        for (;;)
        {
            if (currentToken == PLUS)
                left += term(true);
            else if (currentToken == MINUS)
                left -= term(true);
            else
                return left;
        }
    }

    double term(bool get)
    {
        double left = prim(get);
        for (;;)
        {
            if (currentToken == MUL)
            {
                left *= prim(true);
            }
            else if (currentToken == DIV)
            {
                const double divisor = prim(true);
                if (divisor == 0)
                    throw ZeroDivide{};
                left /= divisor;
            }
            else
            {
                return left;
            }
        }
    }

    double prim(bool get)
    {
        Nesting level(depth);
        if (get)
            getToken();

        switch (currentToken)
        {
        case NUMBER:
        {
            const double value = numberValue;
            getToken();
            return value;
        }
        case NAME:
        {
            double& value = table[stringValue];
            if (getToken() == ASSIGN)
                value = expr(true);
            return value;
        }
        case END:
            return 1;
        case LP:
        {
            const double value = expr(true);
            if (currentToken != RP)
                throw SyntaxError{"`)' expected"};
            getToken();
            return value;
        }
        case MINUS:
            return -prim(true);
        default:
            throw SyntaxError{"primary expected"};
        }
    }

    void skip()
    {
        ++errors;
        char ch = 0;
        while (input.get(ch))
        {
            if (ch == '\n' || ch == ';')
                return;
        }
    }

    std::istream& input;
    std::ostream& output;
    std::map<std::string, double>& table;
    Token currentToken = PRINT;
    double numberValue = 0;
    std::string stringValue;
    int depth = 0;
    int errors = 0;
};

// Hosts may change the global C++ locale; numbers here are always written the C way.
template <typename Stream> void classic(Stream& stream)
{
    stream.imbue(std::locale::classic());
}

int evaluate(std::istream& input, std::ostream& output)
{
    SymbolTable& shared = symbols();
    std::lock_guard<std::mutex> guard(shared.lock);
    return Evaluator(input, output, shared.table).run();
}
} // namespace

namespace
{
// Most of a layout's numbers are plain ("12", "-3", "0.5"): read as the evaluator reads one and
// passed through the same six-digit print, without the streams and the shared table.
bool readPlainNumber(const std::string& text, double& value)
{
    const size_t size = text.size();
    size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    const size_t first = at;
    while (at < size && isAsciiDigit(text[at]))
        ++at;
    if (at < size && text[at] == '.')
    {
        const size_t point = ++at;
        while (at < size && isAsciiDigit(text[at]))
            ++at;
        if (at == point)
            return false;
    }
    constexpr size_t kMostDigits = 40;
    if (at != size || at == first || at - first > kMostDigits)
        return false;
    double magnitude = 0;
    if (std::from_chars(text.data() + first, text.data() + size, magnitude).ec != std::errc())
        return false;
    char printed[32];
    const auto end = std::to_chars(printed, printed + sizeof printed, first ? -magnitude : magnitude,
                                   std::chars_format::general, 6);
    return end.ec == std::errc() && std::from_chars(printed, end.ptr, value).ec == std::errc();
}
} // namespace

double calculate(const std::string& text)
{
    double plain = 0;
    if (readPlainNumber(text, plain))
        return plain;
    std::istringstream input(text);
    std::ostringstream output;
    classic(input);
    classic(output);
    evaluate(input, output);

    const std::string printed = output.str();
    double value = 0;
    const char* end = printed.data() + printed.size();
    if (std::from_chars(printed.data(), end, value).ec != std::errc())
        return 0;
    return value;
}

int desk_calculator(int argc, const char* const* argv)
{
    if (argc == 1)
    {
        const std::locale previousIn = std::cin.imbue(std::locale::classic());
        const std::locale previousOut = std::cout.imbue(std::locale::classic());
        const int errors = evaluate(std::cin, std::cout);
        std::cin.imbue(previousIn);
        std::cout.imbue(previousOut);
        return errors;
    }
    if (argc == 2 && argv && argv[1])
    {
        std::istringstream input(argv[1]);
        classic(input);
        std::ostringstream output;
        classic(output);
        const int errors = evaluate(input, output);
        std::cout << output.str();
        return errors;
    }
    std::cerr << "too many arguments\n";
    return 1;
}
