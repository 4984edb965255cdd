#pragma once
#include "tools/JsonFields.h"

// A JSON Schema (draft 2020-12) of show files, made from the class
// reference: the package's top level, every registered class with its
// fields, and each class's declared variables with their kinds, so that an
// editor completes and checks a show while it is typed. A show may name it
// under a top-level "$schema" key, which the packer ignores.
//
// The schema follows what the JSON reader accepts: a key left out keeps its
// default, so nothing but "class" is required; an unknown key is refused;
// numbers may also be "inf", "-inf", "nan" or exact bits "0x7fc00001";
// text that is not UTF-8 is {"hex": ...}. What only reading can tell (a
// file that exists, a name the show refers to) is left to the packer.
Core::Json showSchema();
