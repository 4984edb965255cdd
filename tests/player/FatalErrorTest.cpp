/*
 * Checks that describeException turns a captured exception into a FatalError whose caption names
 * the exception's most derived standard class and whose text is the exception's message. Anything
 * thrown that is not a standard exception gets the caption FATAL and the text UNKNOWN EXCEPTION.
 * Each case builds the exception and wraps it in an exception_ptr, so it reaches describeException
 * the same way a rethrown exception would.
 */
#include "player/FatalError.h"
#include <gtest/gtest.h>
#include <ios>
#include <new>
#include <stdexcept>
#include <typeinfo>

namespace {
// Builds an E from the given arguments, wraps it with make_exception_ptr and describes it. The
// arguments are taken by value and passed on as they are.
template <class E, class... Args>
FatalError describe(Args... args)
{
    return describeException(std::make_exception_ptr(E(args...)));
}
} // namespace

TEST(FatalError, CaptionsNameTheMostDerivedStandardClass)
{
    struct Case { FatalError got; const char* caption; };
    // Derived classes are listed next to their bases, for example invalid_argument before
    // logic_error and overflow_error before runtime_error. Each one must get its own name, not the
    // name of a base class that also matches.
    const Case cases[] = {
        {describe<std::bad_alloc>(), "std::bad_alloc"},
        {describe<std::bad_cast>(), "std::bad_cast"},
        {describe<std::bad_exception>(), "std::bad_exception"},
        {describe<std::bad_typeid>(), "std::bad_typeid"},
        {describe<std::ios_base::failure>("io"), "std::ios_base::failure"},
        {describe<std::domain_error>("d"), "std::domain_error"},
        {describe<std::invalid_argument>("i"), "std::invalid_argument"},
        {describe<std::length_error>("l"), "std::length_error"},
        {describe<std::out_of_range>("o"), "std::out_of_range"},
        {describe<std::logic_error>("l"), "std::logic_error"},
        {describe<std::overflow_error>("o"), "std::overflow_error"},
        {describe<std::range_error>("r"), "std::range_error"},
        {describe<std::underflow_error>("u"), "std::underflow_error"},
        {describe<std::runtime_error>("r"), "std::runtime_error"},
        {describe<std::exception>(), "std::exception"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got.caption, c.caption);
}

TEST(FatalError, TextIsTheMessageAndUnknownExceptionsAreFatal)
{
    EXPECT_EQ(describe<std::runtime_error>("Unable to open QXZ file").text, "Unable to open QXZ file");
    // An int is not derived from std::exception, so this takes the unknown-exception path.
    FatalError unknown = describeException(std::make_exception_ptr(42));
    EXPECT_EQ(unknown.caption, "FATAL");
    EXPECT_EQ(unknown.text, "UNKNOWN EXCEPTION");
}
