/*
 * Runs the number rules on one typed argument, with no game behind them. Amounts for display and
 * encode pass through the WithAmount wrapper, while decode and time check their own argument. A
 * handler prints its result to the output stream and returns an empty string; on a bad argument it
 * returns the error text and prints nothing.
 */
#include "headless/number_commands.h"

#include <limits>
#include <optional>
#include <ostream>

#include "core/number_format.h"
#include "headless/show.h"
#include "platform/amount_reader.h"
#include "platform/big_number.h"

namespace headless {

namespace {

// AMOUNT as decimal text, digit for digit ("1.50" keeps its three digits), within the bounds
// of every amount from outside.
template <class F>
Console::Handler WithAmount(const char* usage, F f) {
  // The handler is kept by the console, so f is copied into it; usage is copied only as a pointer
  // and must outlive the console, as a string literal does.
  return [usage, f](Console::Args args, std::ostream& out) -> std::string {
    if (args.size() != 1) return std::string("usage: ") + usage;
    std::string why;
    std::optional<BigNumber> v = amount_reader::FromText(args[0], why);
    if (!v) return "bad amount '" + args[0].substr(0, 40) + "': " + why;
    out << f(*v) << "\n";
    return {};
  };
}

}  // namespace

void RegisterNumberCommands(Console& console) {
  console.Register("display", "display AMOUNT",
                   WithAmount("display AMOUNT", [](const BigNumber& v) {
                     std::string text = BigNumber_change(v);
                     return "display " + Exact(v) + " = " + text +
                            " (floating: " + SpecialNumberConversion(text) + ")";
                   }));
  console.Register("encode", "encode AMOUNT", WithAmount("encode AMOUNT", [](const BigNumber& v) {
                     return "encode " + Exact(v) + " = " + std::to_string(Encry(v));
                   }));
  console.Register("decode", "decode SCORE", [](Console::Args args, std::ostream& out) {
    long long code;
    if (args.size() != 1) return std::string("usage: decode SCORE");
    // Parsed as long long first, so that 2147483648 is refused here rather than narrowed by
    // int(code) below.
    if (!console_args::ParseInt(args[0], code) || code < std::numeric_limits<int>::min() ||
        code > std::numeric_limits<int>::max()) {
      return "bad score '" + args[0] + "'";
    }
    BigNumber v = Uncry(int(code));
    out << "decode " << code << " = " << Exact(v) << " (" << BigNumber_change(v) << ")\n";
    return std::string();
  });
  console.Register("time", "time SECONDS", [](Console::Args args, std::ostream& out) {
    // The upper bound is 2^31, exclusive: the float nearest 2147483647 is 2^31 itself and is
    // refused, while 2147483520, the next float down, passes.
    float s;
    if (args.size() != 1) return std::string("usage: time SECONDS");
    // The clock counts whole seconds in an int from none up.
    if (!console_args::ParseFloat(args[0], s) || s < 0.f || s >= 2147483648.f)
      return "bad duration '" + args[0] + "'";
    out << "time " << args[0] << " = \"" << FloatToTime(s) << "\"\n";
    return std::string();
  });
}

}  // namespace headless
