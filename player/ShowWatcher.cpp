/*
 * Repacks a show's JSON when the JSON or any file it names changes. pack runs Core::packShow,
 * records the JSON and the files it reports, and stamps each one with existence, inode, size and
 * modification time. poll compares fresh stamps against the stored ones and packs again on any
 * difference. After a failure, the files watched before stay watched. placeOfResource traces a
 * package entry back to its entry in the JSON's "resources".
 */
#include "player/ShowWatcher.h"
#include "tools/ShowPacker.h"
#include "core/QXCFormat.h"
#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

ShowWatcher::ShowWatcher(std::string showPath, Core::FileReach reach) : showPath_(std::move(showPath)), reach_(reach)
{
}

bool ShowWatcher::Stamp::operator==(const Stamp& other) const
{
    // Two missing files compare equal because all their fields are defaults, so a file appearing
    // or vanishing counts as a change.
    return exists == other.exists && inode == other.inode && size == other.size && modifiedNs == other.modifiedNs;
}

ShowWatcher::Stamp ShowWatcher::stampOf(const std::string& path)
{
    Stamp stamp;
    struct stat status {};
    // A failed stat leaves the default stamp, with exists false.
    if (stat(path.c_str(), &status) != 0)
        return stamp;
    stamp.exists = true;
    stamp.inode = static_cast<uint64_t>(status.st_ino);
    stamp.size = static_cast<int64_t>(status.st_size);
    // For example, 3 s and 5 ns give 3000000005.
    stamp.modifiedNs = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return stamp;
}

bool ShowWatcher::anyChanged() const
{
    // An empty watched_ (before any pack) reports no change, so poll does nothing until pack has
    // run once.
    for (const Watched& file : watched_)
        if (!(stampOf(file.path) == file.stamp))
            return true;
    return false;
}

// A file already watched keeps the stamp taken before packing, so that a
// change made while it was being read still counts as a change next time.
std::vector<ShowWatcher::Watched> ShowWatcher::stampsFor(const std::vector<std::string>& files,
                                                         const std::vector<Watched>& before) const
{
    std::vector<Watched> stamps;
    for (const std::string& path : files) {
        Watched watched{path, stampOf(path)};
        for (const Watched& old : before)
            if (old.path == path)
                watched.stamp = old.stamp;
        stamps.push_back(watched);
    }
    return stamps;
}

std::string ShowWatcher::pack()
{
    std::vector<Watched> before;
    // Index 0 is always the JSON, freshly stamped. The loop starts at 1 because watched_[0] is the
    // old JSON entry.
    before.push_back({showPath_, stampOf(showPath_)});
    for (size_t i = 1; i < watched_.size(); ++i)
        before.push_back({watched_[i].path, stampOf(watched_[i].path)});

    std::vector<std::string> files;
    try {
        std::string bytes = Core::packShow(showPath_, reach_, &files);
        error_.clear();
        // The JSON goes first, keeping the rule that watched_ starts with it.
        files.insert(files.begin(), showPath_);
        watched_ = stampsFor(files, before);
        return bytes;
    } catch (const std::exception& failure) {
        // Errors in the text name their place in it but not the file.
        const bool placeInText = dynamic_cast<const Core::JsonError*>(&failure) != nullptr;
        error_ = placeInText ? showPath_ + ": " + failure.what() : failure.what();
        // The text named no files past the error: the last ones stay
        // watched too, since fixing the text brings them back.
        for (size_t i = 1; i < before.size(); ++i)
            if (std::find(files.begin(), files.end(), before[i].path) == files.end())
                files.push_back(before[i].path);
        files.insert(files.begin(), showPath_);
        watched_ = stampsFor(files, before);
        // Rethrown as a runtime_error carrying error_, so callers see the message with its place,
        // not the original type.
        throw std::runtime_error(error_);
    }
}

std::optional<std::string> ShowWatcher::poll()
{
    if (!anyChanged())
        return std::nullopt;
    try {
        return pack();
    } catch (const std::exception&) {
        // The failure stays in error_ for the caller to read.
        return std::nullopt;
    }
}

std::vector<std::string> ShowWatcher::watchedFiles() const
{
    std::vector<std::string> paths;
    for (const Watched& file : watched_)
        paths.push_back(file.path);
    return paths;
}

std::string ShowWatcher::placeOfResource(const std::string& package, size_t entryIndex) const
{
    std::string name;
    try {
        // The package as data only: names, without decoding anything again.
        Ref<Core::QXCFormat> format(new Core::QXCFormat);
        format->setDataOnly(true);
        std::istringstream bytes(package);
        format->read(bytes);
        // An index past the entries gives only the show path.
        if (entryIndex >= format->entries().size())
            return showPath_;
        name = format->entries()[entryIndex].name;
        const Core::Json show = Core::parseShowFile(showPath_);
        const Core::Json& resources = show.at("resources");
        for (size_t i = 0; i < resources.size(); ++i) {
            const Core::Json& resource = resources[i];
            // Entries that are not objects, or whose "name" differs, are skipped. The first match
            // wins.
            if (!resource.is_object() || resource.value("name", std::string()) != name)
                continue;
            std::string place = showPath_ + ": resources[" + std::to_string(i) + "]: resource \"" + name + "\"";
            const auto data = resource.find("data");
            if (data != resource.end() && data->is_object() && data->contains("file") && (*data)["file"].is_string())
                place += ", file \"" + (*data)["file"].get<std::string>() + "\"";
            return place;
        }
    } catch (const std::exception&) {
        // Only the place is missing: the error itself is still reported.
    }
    // Reached when no resource matched or reading failed. It includes the entry's name if one was
    // read.
    return name.empty() ? showPath_ : showPath_ + ": resource \"" + name + "\"";
}
