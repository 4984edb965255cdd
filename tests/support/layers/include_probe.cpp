// Compiled by the layer tests with one layer's include directories: the
// header named by PROBE_HEADER must be found, or must not be, from there.
#include PROBE_HEADER
