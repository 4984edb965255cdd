/*
 * Checks the JSON schema that `zorvo-pack --schema` prints by running the `validate-show` script
 * under a Python that has jsonschema. `writeSchema` puts the schema in a temporary directory and
 * returns an empty path when no such Python is found, and each test that needs it is then skipped.
 * `validate` checks any number of shows in one process and collects its merged output. The tests
 * check that the example show and its dump are accepted, that each broken show is refused at its
 * own place, and that the packer ignores the `"$schema"` key.
 */
#include "RunTool.h"
#include "TestFiles.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <vector>

using TestFiles::runTool;
using TestFiles::shellQuote;

namespace {

const std::string kValidator = std::string(ZORVO_SOURCE_DIR) + "/scripts/validate-show";

// The schema, written where the validator reads it; empty without jsonschema.
std::string writeSchema(const TestFiles::TempDir& dir)
{
    // An empty interpreter path means jsonschema is missing, so the empty schema path returned
    // here is the callers' signal to skip.
    if (TestFiles::pythonWithJsonschema().empty())
        return std::string();
    const auto schema = runTool("zorvo-pack", "--schema");
    EXPECT_EQ(schema.status, 0) << schema.err;
    TestFiles::writeFile(dir.file("show.schema.json"), schema.out);
    return dir.file("show.schema.json");
}

// One run for many shows: loading the schema is most of the work.
TestFiles::ToolResult validate(const std::string& schema, const std::vector<std::string>& shows)
{
    TestFiles::ToolResult result;
    std::string command = shellQuote(TestFiles::pythonWithJsonschema()) + " " + shellQuote(kValidator) + " " + shellQuote(schema);
    for (const std::string& show : shows)
        command += " " + shellQuote(show);
    // The output file sits next to the schema in the same temporary directory, so it goes away
    // with it.
    const std::string out = schema + ".out";
    // Redirecting both streams into one file keeps the messages for every show in order, in one
    // text, for the tests to search.
    result.status = std::system((command + " >" + shellQuote(out) + " 2>&1").c_str());
    // std::system returns a wait status, not an exit code. A validator killed by a signal comes
    // back as -1, so it can never pass for 0 or 1.
    result.status = WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1;
    result.out = TestFiles::readFile(out);
    return result;
}

} // namespace

// The example show, which uses every kind of resource, is what the schema
// allows; and so is the dump of its package, where every field and every
// variable is written out in full.
TEST(ShowSchema, ExampleShowAndItsDumpValidate)
{
    TestFiles::TempDir dir;
    const std::string schema = writeSchema(dir);
    if (schema.empty())
        GTEST_SKIP() << "python3 jsonschema is not installed (scripts/install-deps)";
    const std::string example = std::string(ZORVO_BINARY_DIR) + "/examples/first-show/";
    const auto dump = runTool("zorvo-dump", shellQuote(example + "demo.qxz") + " --json " + shellQuote(dir.file("dump")));
    ASSERT_EQ(dump.status, 0) << dump.err;
    // The hand-written show and the show.json that zorvo-dump wrote are checked in one run, and
    // both must pass.
    const auto result = validate(schema, {example + "show.json", dir.file("dump/show.json")});
    EXPECT_EQ(result.status, 0) << result.out;
}

// Mistakes the packer refuses are refused by the schema too, at their place.
TEST(ShowSchema, BrokenShowsAreRefused)
{
    TestFiles::TempDir dir;
    const std::string schema = writeSchema(dir);
    if (schema.empty())
        GTEST_SKIP() << "python3 jsonschema is not installed (scripts/install-deps)";
    // The %s is not a printf format. The loop below splices each case's effect text in its place,
    // inside the first sequence of a track resource.
    const std::string track = R"({"class": "TrackResource", "name": "track.efx", "track": {"class": "Track",
        "children": [{"class": "Sequence", "children": [%s]}]}})";
    struct Case {
        const char* what;
        std::string effect;    // in the sequence, or
        std::string resources; // the whole list
        const char* place;
    };
    // A case with an empty effect gives its whole resource list instead, for mistakes at the top
    // level that no track can hold.
    const Case cases[] = {
        {"unknown class", R"({"class": "ImageEfect"})", "", "resources/0/track/children/0/children/0"},
        {"unknown field", R"({"class": "ImageEffect", "colour": 1})", "", "children/0/children/0"},
        {"vector of the wrong length", R"({"class": "ImageEffect", "variables": {"Color": [1, 1, 1]}})", "",
         "variables/Color"},
        {"text for a number", R"({"class": "ImageEffect", "variables": {"Angle": "wide"}})", "", "variables/Angle"},
        {"unknown shape", R"({"class": "ImageEffect", "variables": {"Angle": {"envelope": {"class": "Envelope",
            "keys": [{"time": 0, "value": 1, "shape": "curvy"}]}}}})", "", "shape"},
        {"undeclared variable without a class", R"({"class": "ImageEffect", "variables": {"Spin": 2}})", "",
         "variables/Spin"},
        {"missing class", "", R"([{"name": "music.ogg"}])", "resources/0"},
        {"effect as a resource", "", R"([{"class": "ImageEffect"}])", "resources/0"},
    };
    std::vector<std::string> shows;
    for (const Case& c : cases) {
        std::string resources = c.resources;
        if (resources.empty()) {
            std::string text = track;
            text.replace(text.find("%s"), 2, c.effect);
            resources = "[" + text + "]";
        }
        // Files are numbered by how many came before (broken0.json, broken1.json, …), so shows[i]
        // always belongs to cases[i].
        shows.push_back(dir.file("broken" + std::to_string(shows.size()) + ".json"));
        TestFiles::writeFile(shows.back(), R"({"$schema": "show.schema.json", "resources": )" + resources + "}");
    }
    const auto result = validate(schema, shows);
    // One refused show among many makes the whole run exit with 1, as this test expects.
    EXPECT_EQ(result.status, 1) << result.out;
    for (size_t i = 0; i < shows.size(); ++i) {
        // The validator's lines for this show: "SHOW: PLACE: MESSAGE".
        std::string lines;
        size_t at = 0;
        // Only lines that begin with this show's path and ": " are kept. An expected place is
        // therefore never matched by a message about another show.
        while ((at = result.out.find(shows[i] + ": ", at)) != std::string::npos) {
            // A last line without a newline gives npos here. substr then takes the rest of the
            // text, and at = npos ends the loop.
            const size_t end = result.out.find('\n', at);
            lines += result.out.substr(at, end - at) + "\n";
            at = end;
        }
        EXPECT_NE(lines.find(cases[i].place), std::string::npos) << cases[i].what << ": " << result.out;
    }
}

// A show that names its schema packs as one that does not.
TEST(ShowSchema, PackerIgnoresTheSchemaKey)
{
    TestFiles::TempDir dir;
    TestFiles::writeFile(dir.file("show.json"),
                         R"({"$schema": "show.schema.json", "resources": [{"class": "Resource", "name": "empty"}]})");
    TestFiles::writeFile(dir.file("plain.json"), R"({"resources": [{"class": "Resource", "name": "empty"}]})");
    const auto named = runTool("zorvo-pack", shellQuote(dir.file("show.json")) + " -o " + shellQuote(dir.file("a.qxc")));
    const auto plain = runTool("zorvo-pack", shellQuote(dir.file("plain.json")) + " -o " + shellQuote(dir.file("b.qxc")));
    ASSERT_EQ(named.status, 0) << named.err;
    ASSERT_EQ(plain.status, 0) << plain.err;
    // Byte-equal packages show that the extra key changed nothing in what was written.
    EXPECT_EQ(TestFiles::readFile(dir.file("a.qxc")), TestFiles::readFile(dir.file("b.qxc")));
}
