/*
 * Turns a show's JSON text into a package and its bytes: parseShowFile reads and parses the file,
 * readShow drops the editor's "$schema" and reads the fields with names resolved from the show's
 * folder, and packShow writes the resulting package out. Read or parse failures surface as
 * runtime_error naming the path.
 */
#include "tools/ShowPacker.h"
#include "core/QXCFormat.h"
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Core {

Json parseShowFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return Json::parse(text.str());
    } catch (const Json::parse_error& error) {
        // Keep the parser's own words, without its exception tag.
        std::string what = error.what();
        // Everything up to and including the first "] " is cut; a message without it is kept
        // whole.
        const size_t tagEnd = what.find("] ");
        if (tagEnd != std::string::npos)
            what = what.substr(tagEnd + 2);
        throw std::runtime_error(path + ": " + what);
    }
}

Ref<QXCFormat> readShow(const std::string& showPath, FileReach reach, std::vector<std::string>* filesNamed)
{
    Json show = parseShowFile(showPath);
    // The schema an editor checks the text against is no part of the show.
    if (show.is_object())
        show.erase("$schema");
    // A bare file name has an empty parent, so "." makes its files resolve from the current
    // directory.
    const std::string base = std::filesystem::path(showPath).parent_path().string();
    JsonReader reader(base.empty() ? "." : base, reach);
    Ref<QXCFormat> format(new QXCFormat);
    try {
        reader.readFields(show, *format);
    } catch (...) {
        // Filled before rethrowing, so the caller still learns which files the show named when
        // reading fails.
        if (filesNamed)
            *filesNamed = reader.filesNamed();
        throw;
    }
    if (filesNamed)
        *filesNamed = reader.filesNamed();
    return format;
}

std::string packShow(const std::string& showPath, FileReach reach, std::vector<std::string>* filesNamed)
{
    Ref<QXCFormat> format = readShow(showPath, reach, filesNamed);
    std::ostringstream bytes;
    format->write(bytes);
    return bytes.str();
}

} // namespace Core
