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
// The Python that has jsonschema, for the show schema's validator: Debian's,
// where scripts/install-deps puts it, else the first on PATH; empty when
// neither has it.
const std::string& pythonWithJsonschema();

} // namespace TestFiles
