#pragma once
#include "core/QXCFormat.h"
#include <string>
#include <vector>

namespace Audio {

// A resource is music when its name contains ".mp3" or ".ogg" anywhere.
bool isMusicName(const std::string& name);
// The last resource, in package order, whose name says it is music; null
// when there is none.
Ref<Core::Resource> findMusic(const std::vector<Core::QXCFormat::Entry>& resources);

} // namespace Audio
