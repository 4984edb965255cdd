#pragma once
#include <string>

namespace TestFiles {

struct ToolResult {
    int status = -1;     // exit status, or -1 when the program died on a signal
    std::string out;     // standard output
    std::string err;     // standard error
};

// Runs build/bin/<tool> with the given shell-quoted arguments.
ToolResult runTool(const std::string& tool, const std::string& arguments);
// Quotes one argument for the shell.
std::string shellQuote(const std::string& text);

} // namespace TestFiles
