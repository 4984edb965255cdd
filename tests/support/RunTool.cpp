#include "RunTool.h"
#include "TestFiles.h"
#include <cstdlib>
#include <sys/wait.h>

namespace TestFiles {

std::string shellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

ToolResult runTool(const std::string& tool, const std::string& arguments)
{
    TempDir dir;
    const std::string command = shellQuote(std::string(ZORVO_BINARY_DIR) + "/bin/" + tool) + " " + arguments +
                                " >" + shellQuote(dir.file("out")) + " 2>" + shellQuote(dir.file("err"));
    const int raw = std::system(command.c_str());
    ToolResult result;
    if (raw != -1 && WIFEXITED(raw))
        result.status = WEXITSTATUS(raw);
    result.out = readFile(dir.file("out"));
    result.err = readFile(dir.file("err"));
    return result;
}

} // namespace TestFiles
