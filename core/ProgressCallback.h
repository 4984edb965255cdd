#pragma once

namespace Core {

// Told the fraction done after each object of a package read or write.
class ProgressCallback {
public:
    virtual void report(float fraction) = 0;
    virtual ~ProgressCallback() = default;
};

} // namespace Core
