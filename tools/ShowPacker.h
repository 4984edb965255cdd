#pragma once
#include "core/QXCFormat.h"
#include "tools/JsonFields.h"
#include <string>
#include <vector>

namespace Core {

// The JSON text of a show file, parsed. A syntax error names the file, and
// the parser's own words give the line and column.
Json parseShowFile(const std::string& path);

// Packs the show described by the JSON file at `showPath` into the bytes of
// a plain package, reading byte-block files relative to the JSON file's
// folder within `reach`. Reading only fills fields, so nothing is decoded or
// registered. When given, `filesNamed` receives every file the text named
// up to the end or up to an error, so a caller can watch them. Errors in the
// text are JsonErrors naming the place ("resources[3].data: ...").
// The show described by the JSON file at `showPath`, read into a package
// object (fields only, as packShow reads it), for tools that look at it
// before or instead of writing it.
Ref<QXCFormat> readShow(const std::string& showPath, FileReach reach, std::vector<std::string>* filesNamed = nullptr);

std::string packShow(const std::string& showPath, FileReach reach, std::vector<std::string>* filesNamed = nullptr);

} // namespace Core
