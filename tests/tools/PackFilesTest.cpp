#include "RunTool.h"
#include "TestFiles.h"
#include "core/CreatorRegistry.h"
#include "core/QXCFormat.h"
#include "efx/AllClasses.h"
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using TestFiles::runTool;
using TestFiles::shellQuote;
namespace fs = std::filesystem;

namespace {

// The bytes of the one resource in a package, or "(none)".
std::string packedData(const std::string& package)
{
    CreatorRegistry::destroyInstance();
    registerAllClasses();
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    format->setDataOnly(true);
    format->load(package);
    Ref<Core::Resource> resource = format->find("secret");
    const std::string data = resource ? std::string(resource->dataBlock().begin(), resource->dataBlock().end()) : "(none)";
    CreatorRegistry::destroyInstance();
    return data;
}

// A show folder with files in and around it:
//   root/private.txt          a file of the packer's, outside the show
//   root/show2/x.bin          a sibling folder whose name starts like the show's
//   root/show/show.json       the show
//   root/show/beside.bin, sub/inner.bin, link-in -> beside.bin,
//   root/show/link-out -> root/private.txt, root/show/pipe (a FIFO)
struct ShowFolder {
    TestFiles::TempDir dir;
    std::string root = fs::canonical(dir.path()).string();
    std::string show = root + "/show";

    ShowFolder()
    {
        fs::create_directories(show + "/sub");
        fs::create_directories(root + "/show2");
        TestFiles::writeFile(root + "/private.txt", "private");
        TestFiles::writeFile(root + "/show2/x.bin", "sibling");
        TestFiles::writeFile(show + "/beside.bin", "beside");
        TestFiles::writeFile(show + "/sub/inner.bin", "inner");
        fs::create_symlink("beside.bin", show + "/link-in");
        fs::create_symlink(root + "/private.txt", show + "/link-out");
        EXPECT_EQ(mkfifo((show + "/pipe").c_str(), 0600), 0);
    }
};

// Caps the address space of this process and the tools it starts, so that
// a tool that reads /dev/zero again fails here instead of filling the
// machine's memory. AddressSanitizer reserves far more address space than
// any such cap for its shadow memory, so the sanitizer build goes without.
#if defined(__SANITIZE_ADDRESS__)
#define ZORVO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORVO_ADDRESS_SANITIZER 1
#endif
#endif

struct AddressSpaceCap {
    rlimit before{};
    explicit AddressSpaceCap(rlim_t bytes)
    {
        getrlimit(RLIMIT_AS, &before);
#ifdef ZORVO_ADDRESS_SANITIZER
        (void)bytes;
#else
        rlimit capped = before;
        capped.rlim_cur = std::min(bytes, before.rlim_max);
        setrlimit(RLIMIT_AS, &capped);
#endif
    }
    ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &before); }
};

} // namespace

// A show handed over by someone else must not pull the packer's own files
// (or an endless device) into the package; --allow-outside lets an author
// reach further, but still only regular files are read.
TEST(PackFiles, FilesStayInsideTheShowFolderAndAreRegular)
{
    ShowFolder folder;
    AddressSpaceCap cap(rlim_t(4) << 30);
    const std::string root = folder.root;
    enum Outcome { Packed, Outside, NotRegular, Missing };
    struct Case {
        std::string file;
        Outcome inside;         // without --allow-outside
        Outcome anywhere;       // with --allow-outside
        std::string content;    // what a package then holds
        std::string leadsTo;    // where an outside file really is
    };
    const std::string privateFile = root + "/private.txt";
    const Case cases[] = {
        {"beside.bin", Packed, Packed, "beside", ""},
        {"sub/inner.bin", Packed, Packed, "inner", ""},
        {"sub/../beside.bin", Packed, Packed, "beside", ""},
        {"link-in", Packed, Packed, "beside", ""},
        {root + "/show/beside.bin", Packed, Packed, "beside", ""},
        {privateFile, Outside, Packed, "private", privateFile},
        {"../private.txt", Outside, Packed, "private", privateFile},
        {"sub/../../private.txt", Outside, Packed, "private", privateFile},
        {"../show2/x.bin", Outside, Packed, "sibling", root + "/show2/x.bin"},
        {"link-out", Outside, Packed, "private", privateFile},
        {"/dev/zero", Outside, NotRegular, "", "/dev/zero"},
        {"sub", NotRegular, NotRegular, "", ""},
        {".", NotRegular, NotRegular, "", ""},
        {"pipe", NotRegular, NotRegular, "", ""},
        {"missing.bin", Missing, Missing, "", ""},
    };
    const std::string json = folder.show + "/show.json";
    const std::string out = root + "/out.qxc";
    for (const Case& c : cases)
        for (const bool allowOutside : {false, true}) {
            const Outcome expected = allowOutside ? c.anywhere : c.inside;
            SCOPED_TRACE(c.file + (allowOutside ? " with --allow-outside" : ""));
            TestFiles::writeFile(json, R"({"resources": [{"class": "Resource", "name": "secret", "data": {"file": ")" +
                                           c.file + R"("}}]})");
            fs::remove(out);
            auto result = runTool("zorvo-pack", shellQuote(json) + " -o " + shellQuote(out) +
                                                    (allowOutside ? " --allow-outside" : ""));
            if (expected == Packed) {
                ASSERT_EQ(result.status, 0) << result.err;
                EXPECT_EQ(packedData(out), c.content);
                continue;
            }
            const std::string start = "zorvo-pack: resources[0].data: resource \"secret\": ";
            const std::string quoted = "\"" + c.file + "\"";
            std::string message;
            if (expected == Outside) {
                message = "file " + quoted + " leads to " + c.leadsTo + ", outside the show's folder " + folder.show;
            } else if (expected == NotRegular) {
                message = "file " + quoted + " is not a regular file";
            } else {
                message = "cannot read file " + quoted;
            }
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, start + message + "\n");
            EXPECT_FALSE(fs::exists(out)) << "no package, not even an empty one";
        }

    auto help = runTool("zorvo-pack", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--allow-outside"), std::string::npos) << help.out;
}
