#pragma once
#include "tools/JsonFields.h"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Watches a show's JSON text and every file it names, and packs the show
// again when one of them changes: the authoring loop of `zorvo --watch`.
// Changes are found by polling each file's modification time, size and
// inode, which is cheap enough to do from the main loop a few times a
// second and also sees an editor that saves by renaming a new file over
// the old one.
class ShowWatcher {
public:
    explicit ShowWatcher(std::string showPath, Core::FileReach reach = Core::FileReach::InsideBase);

    // Packs the show now and takes the files' stamps. Throws the packing
    // error, with its place (see error()).
    std::string pack();
    // When the JSON or a file it names (or failed to find) has changed since
    // the last packing, packs again: the new package bytes, or nothing when
    // nothing changed or when the show now has an error, which error() then
    // holds. A file caught half-written fails once and is packed again at
    // its next change, when the editor finishes writing it.
    std::optional<std::string> poll();

    // The last packing's error with its place: the JSON file and the line
    // and column, or the path to the value, or the file that is missing.
    // Empty after a success.
    const std::string& error() const { return error_; }
    const std::string& showPath() const { return showPath_; }
    // Where in the show an error met while loading its package came from:
    // the JSON file, and the resource at `entryIndex` in the package (the
    // one being read when it failed) with its place in the text and the
    // file its bytes came from, as far as they can be found.
    std::string placeOfResource(const std::string& package, size_t entryIndex) const;
    // The JSON and the files it named at the last packing.
    std::vector<std::string> watchedFiles() const;

private:
    struct Stamp {
        bool exists = false;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t modifiedNs = 0;
        bool operator==(const Stamp& other) const;
    };
    struct Watched {
        std::string path;
        Stamp stamp;
    };
    static Stamp stampOf(const std::string& path);
    bool anyChanged() const;
    std::vector<Watched> stampsFor(const std::vector<std::string>& files,
                                   const std::vector<Watched>& before) const;

    std::string showPath_;
    Core::FileReach reach_;
    std::vector<Watched> watched_; // the JSON first
    std::string error_;
};
