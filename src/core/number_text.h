#pragma once
// Floating-point numbers to and from text in one fixed form, with no locale: the same text on
// every standard library the game is built with.
#include <string>
#include <string_view>

namespace tc {

// The shortest text that reads back as the same float: fixed notation (a whole number written out
// exactly), or scientific ("1e+10") when that is shorter; "inf", "-inf", "nan" for those.
std::string ShortestText(float v);

// A decimal number filling all of text: an optional sign, digits with an optional point, an
// optional exponent ("-1.5", ".5", "2e-3"). No spaces, no hexadecimal, no infinity or NaN; false
// also when the value is out of a double's range.
bool ParseDecimal(std::string_view text, double& out);

}  // namespace tc
