/*
 * Turns the text of a bank source into a list of programs, one line at a time, and hands a
 * program's own settings on to the level check. A program line opens an entry, and the lines after
 * it change that last entry: switches and figures set its fields, and rows are added in written
 * order under the part last chosen. The first line that cannot be understood ends the reading with
 * a message giving file and line; programs completed before it stay in the caller's list.
 */
#include "banksource.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace
{
std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    // Blank text stops here, since substr would throw on a start of npos.
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A double-quoted text at the start of `text`; the rest after it goes to `rest`.
bool takeQuoted(const std::string& text, std::string& quoted, std::string& rest)
{
    if (text.empty() || text[0] != '"')
        return false;
    // There is no escape character: the next quote always ends the text.
    const size_t end = text.find('"', 1);
    if (end == std::string::npos)
        return false;
    quoted = text.substr(1, end - 1);
    rest = trim(text.substr(end + 1));
    return true;
}

// The number that is the whole of `text`.
template <typename T> bool wholeNumber(const std::string& text, T& value)
{
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Checking the end refuses trailing text: "4 LU" parses as 4 but stops at the blank.
    return code == std::errc() && end == text.data() + text.size();
}

bool startsWithWord(const std::string& text, const char* word)
{
    const std::string w = word;
    // The word must end the line or be followed by a space, so "partial: 3" is not taken for
    // "part".
    return text.compare(0, w.size(), w) == 0 && (text.size() == w.size() || text[w.size()] == ' ');
}
} // namespace

bool readBankSource(const std::string& path, std::vector<BankSourceProgram>& programs, std::string& error)
{
    std::ifstream in(path);
    if (!in)
    {
        error = path + ": cannot be read";
        return false;
    }
    // The list may already hold other files' programs; this count keeps a stray first row from
    // joining the last of them.
    const size_t firstOfFile = programs.size();
    int part = 0;
    int number = 0;
    std::string text;
    auto fail = [&](const std::string& why) {
        error = path + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, text))
    {
        ++number;
        // The cut is made before quotes are looked at, so neither a name nor a value can contain
        // '#'.
        const size_t hash = text.find('#');
        const std::string line = trim(hash == std::string::npos ? text : text.substr(0, hash));
        if (line.empty())
            continue;
        if (startsWithWord(line, "program"))
        {
            BankSourceProgram program;
            program.file = path;
            program.line = number;
            std::string rest;
            if (!takeQuoted(trim(line.substr(7)), program.name, rest) || program.name.empty())
                return fail("a program needs a name in double quotes");
            std::istringstream words(rest);
            words >> program.category;
            if (program.category.empty())
                return fail("program \"" + program.name + "\" has no category");
            std::string like;
            words >> like;
            if (!like.empty())
            {
                std::string model, after;
                const size_t at = rest.find("like");
                if (like != "like" || !takeQuoted(trim(rest.substr(at + 4)), model, after) || !after.empty())
                    return fail("program \"" + program.name + "\": expected like \"<earlier program>\"");
                bool found = false;
                // The search covers files read earlier too, and with no break the last program of
                // that name wins.
                for (const BankSourceProgram& earlier : programs)
                    if (earlier.name == model)
                    {
                        // Only the rows are taken over, not quiet, centred and the like. They keep
                        // their own file and line, and the new program's rows follow them, so a
                        // repeated row is applied later and overrides.
                        program.rows = earlier.rows;
                        found = true;
                    }
                if (!found)
                    return fail("program \"" + program.name + "\" is like \"" + model + "\", which comes nowhere before it");
            }
            programs.push_back(std::move(program));
            part = 0;
            continue;
        }
        if (programs.size() == firstOfFile)
            return fail("a row before the first program");
        if (line == "multi")
        {
            part = -1;
            continue;
        }
        if (line == "centred")
        {
            programs.back().centred = true;
            continue;
        }
        if (line == "slow" || line == "sub")
        {
            (line == "slow" ? programs.back().slow : programs.back().sub) = true;
            continue;
        }
        // A word and a number above 0 that the program is measured by.
        const auto figure = [&](const char* word, double& into, const char* what) {
            double value = 0.0;
            // Written as a negated comparison so that "nan", which from_chars accepts, is refused
            // too.
            if (!wholeNumber(trim(line.substr(std::string(word).size())), value) || !(value > 0.0))
                return fail(std::string(word) + " takes " + what + ", a number above 0");
            into = value;
            return true;
        };
        if (startsWithWord(line, "percussive"))
        {
            if (!figure("percussive", programs.back().percussive, "the attack in dB the program keeps"))
                return false;
            continue;
        }
        if (startsWithWord(line, "quiet"))
        {
            if (!figure("quiet", programs.back().quiet, "the LU the program sits below the bank"))
                return false;
            continue;
        }
        if (startsWithWord(line, "part"))
        {
            int value = 0;
            // Parts are stored from 0: "part 2" gives 1.
            if (!wholeNumber(trim(line.substr(4)), value) || value < 1 || value > 4)
                return fail("a part is numbered 1 to 4");
            part = value - 1;
            continue;
        }
        // The first colon divides the line, so a value may contain more of them.
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            return fail("expected \"<row name>: <value>\"");
        BankSourceRow row;
        row.file = path;
        row.line = number;
        row.part = part;
        row.row = trim(line.substr(0, colon));
        row.value = trim(line.substr(colon + 1));
        if (row.row.empty() || row.value.empty())
            return fail("expected \"<row name>: <value>\"");
        programs.back().rows.push_back(row);
    }
    return true;
}

LevelAllowance allowanceOf(const BankSourceProgram& program)
{
    // Filled by position: the order must follow LevelAllowance's fields, and swapping two of the
    // same type would still compile.
    return {program.quiet, program.centred, program.percussive, program.slow, program.sub};
}
