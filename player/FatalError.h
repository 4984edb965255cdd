#pragma once
#include <exception>
#include <string>

// What the player shows for an exception that ends it: the caption names
// the exception's class, the text is its message.
struct FatalError {
    std::string caption;
    std::string text;
};

// Classifies an exception from the most to the least derived standard
// class; anything else is "UNKNOWN EXCEPTION" under "FATAL".
FatalError describeException(std::exception_ptr error);
