#pragma once
#include <string>

// What an SEL expression text does that its writer may not expect, read by
// the player's own rules: every two-operand form groups to the right, so
// 10-time-1 is 10-(time-1); a name or character it does not know (a
// parenthesis, a leading minus, a misspelt function) stands for 0; and the
// text after the first whole expression is not read. Empty when the text
// means what it says. The text is one the player compiles: one that would
// not compile aborts loading and needs no warning.
//
// `"10-time-1" is read 10-(time-1), not (10-time)-1`
std::string selReadingTrouble(const std::string& text);
