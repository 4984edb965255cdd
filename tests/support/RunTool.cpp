/*
 * Runs built command-line tools through the shell with their output captured to files, and finds a
 * Python that can import jsonschema.
 */
#include "RunTool.h"
#include "TestFiles.h"
#include <cstdlib>
#include <sys/wait.h>

namespace TestFiles {

std::string shellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        // A quote closes the string, adds an escaped quote and reopens it, so it's becomes
        // 'it'\''s'.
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
    // status stays -1 when system fails or the tool did not exit normally.
    if (raw != -1 && WIFEXITED(raw))
        result.status = WEXITSTATUS(raw);
    // Both files are read before dir goes out of scope and is removed.
    result.out = readFile(dir.file("out"));
    result.err = readFile(dir.file("err"));
    return result;
}

const std::string& pythonWithJsonschema()
{
    // Probed only once; later calls return the cached result, even when it is empty.
    static const std::string found = [] {
        for (const char* python : {"/usr/bin/python3", "python3"})
            if (std::system((std::string(python) + " -c 'import jsonschema' >/dev/null 2>&1").c_str()) == 0)
                return std::string(python);
        return std::string();
    }();
    return found;
}

} // namespace TestFiles
