#include "tools/SELReading.h"
#include <gtest/gtest.h>

// Which texts read otherwise than they look, by the compiler's rules, and
// which do not: forms whose right grouping gives the usual value (sums,
// products, a quotient of a product, powers) must stay silent.
TEST(SELReading, TextsThatReadOtherwiseThanTheyLookAreTold)
{
    const std::pair<const char*, const char*> cases[] = {
        {"sin(time*2)*0.5+0.5", ""},
        {"1+2+3-4", ""},
        {"2*3/4", ""},
        {"2*3^2^2", ""},
        {"if time <= 2 then 1 else 5 endif", ""},
        {"fft(3.4)*1e-3+.5", ""},
        {"0-1", ""},
        {"8/4/2", R"x(SEL "8/4/2": "8/4/2" is read 8/(4/2), not (8/4)/2)x"},
        {"2^3*2", R"x(SEL "2^3*2": "2^3*2" is read 2^(3*2), not (2^3)*2)x"},
        {"time*7%3", R"x(SEL "time*7%3": "time*7%3" is read time*(7%3), not (time*7)%3)x"},
        {"1+2<=2", R"x(SEL "1+2<=2": "1+2<=2" is read 1+(2<=2), not (1+2)<=2)x"},
        {"1+10 - time - 1", R"x(SEL "1+10 - time - 1": "10-time-1" is read 10-(time-1), not (10-time)-1)x"},
        {"x*2", R"x(SEL "x*2": "x" is no name SEL knows, so it is 0)x"},
        {"sine(time)", R"x(SEL "sine(time)": "sine" is no function, so sine(...) is 0)x"},
        {"1 2", R"x(SEL "1 2": "2" after the expression is not read)x"},
        {"1+", R"x(SEL "1+": the text ends where a value is due, which is read as 0)x"},
        {"if time <= 1 then 0-time-1 else 1 endif",
         R"x(SEL "if time <= 1 then 0-time-1 else 1 endif": "0-time-1" is read 0-(time-1), not (0-time)-1)x"},
    };
    for (const auto& [text, told] : cases)
        EXPECT_EQ(selReadingTrouble(text), told) << text;
}
