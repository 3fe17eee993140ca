/*
 * Converts between floats and decimal text, leaving rounding to the C library and doing the layout
 * and syntax checks by hand. Formatting searches for the fewest digits that survive a round trip,
 * then picks the shorter of two layouts; parsing checks the whole text before strtod sees it.
 */
#include "core/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tc {

std::string ShortestText(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    // signbit, unlike v < 0, also catches negative zero, which comes out as "-0".
    const std::string sign = std::signbit(v) ? "-" : "";
    if (v == 0) return sign + "0";
    // The fewest significant digits that read back as v, as digits and a decimal exponent.
    char buf[64];
    std::string digits;
    int exp10 = 0;
    for (int precision = 0; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision, double(std::fabs(v)));
        // The last pass is accepted regardless, so digits is never empty below. 1.5 fails as
        // "2e+00" and stops at "1.5e+00", giving digits "15" and exponent 0.
        if (std::strtof(buf, nullptr) != std::fabs(v) && precision < 9) continue;
        const std::string s = buf;
        const size_t e = s.find('e');
        for (size_t i = 0; i < e; ++i)
            if (s[i] != '.') digits += s[i];
        exp10 = std::atoi(s.c_str() + e + 1);
        break;
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = int(digits.size());

    std::string fixed;
    if (exp10 >= n - 1) {
        // A whole number: written out exactly (as long as the shortest digits padded with zeros).
        std::snprintf(buf, sizeof buf, "%.0f", double(std::fabs(v)));
        fixed = buf;
    } else if (exp10 >= 0) {
        fixed = digits.substr(0, size_t(exp10 + 1)) + "." + digits.substr(size_t(exp10 + 1));
    } else {
        fixed = "0." + std::string(size_t(-exp10 - 1), '0') + digits;
    }
    std::string sci = digits.substr(0, 1);
    if (n > 1) sci += "." + digits.substr(1);
    std::snprintf(buf, sizeof buf, "e%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
    sci += buf;
    // A tie goes to fixed: 0.001 stays "0.001" against "1e-03", while 0.0001 becomes "1e-04".
    return sign + (sci.size() < fixed.size() ? sci : fixed);
}

bool ParseDecimal(std::string_view text, double& out) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t mantissa = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++mantissa;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Digits on either side of the point count, so "5." and ".5" pass but "." fails.
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t digits = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
        if (digits == 0) return false;
    }
    if (i != text.size()) return false;
    // The text is plain decimal now, which strtod reads the same in the "C" locale the game runs in.
    const std::string copy(text);
    // strtod never clears errno, so a stale ERANGE would reject a good number.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || errno == ERANGE || !std::isfinite(v)) return false;
    // Reached only on success; every false return leaves out untouched.
    out = v;
    return true;
}

}  // namespace tc
