/*
 * Turns the command line into an Options value or a message about the first thing wrong with it.
 * ParseOptions walks the arguments once, splits each into name and value, lets takesValue vet the
 * name and hands both to assign. The required files are checked only after the walk, so the
 * options may come in any order.
 */
#include "tools/devserver/options.h"

#include <charconv>
#include <string_view>

namespace devserver {

const char kUsage[] =
    "usage: keyvane-devserver --ca FILE --cert FILE --key FILE [--address ADDRESS]\n"
    "                         [--port PORT] [--data-dir DIR]\n"
    "\n"
    "A local stand-in for the secrets service over mutual TLS.\n"
    "\n"
    "  --ca FILE         CA certificates that client certificates must chain to\n"
    "  --cert FILE       the server's certificate (and chain), PEM\n"
    "  --key FILE        the server's private key, PEM\n"
    "  --address ADDR    address to listen on (default 127.0.0.1)\n"
    "  --port PORT       port to listen on; 0 picks a free one (default 0)\n"
    "  --data-dir DIR    keep secrets in this folder instead of in memory\n"
    "  --version         print the version and end\n";

const char kVersionLine[] = "keyvane-devserver " MTLS_TOOLS_VERSION "\n";

namespace {

// Accepts plain decimal digits from 0 to 65535. from_chars takes no leading space or plus sign,
// and the test of end refuses a rest as in "80x". The range is checked before the cast, which
// would turn 65536 into 0, the request for a free port.
base::Result<std::uint16_t> parsePort(std::string_view text) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 65535) {
    return base::Fail("invalid port \"" + std::string(text) + "\"");
  }
  return static_cast<std::uint16_t>(value);
}

// The last branch takes every other name for "port", so it relies on takesValue having run first.
// A new option needs an entry there and a branch here. A repeated option overwrites the earlier
// value.
base::Result<> assign(Options& options, std::string_view name, std::string_view value) {
  if (name == "ca") {
    options.caFile = value;
  } else if (name == "cert") {
    options.certFile = value;
  } else if (name == "key") {
    options.keyFile = value;
  } else if (name == "address") {
    options.address = value;
  } else if (name == "data-dir") {
    options.dataDir = std::string(value);
  } else {
    auto port = parsePort(value);
    RETURN_IF_ERROR(port);
    options.port = *port;
  }
  return {};
}

bool takesValue(std::string_view name) {
  return name == "ca" || name == "cert" || name == "key" || name == "address" || name == "port" ||
         name == "data-dir";
}

// Empty stands for not given, so "--ca=" fails here just like a missing --ca.
base::Result<> checkRequired(const Options& options) {
  if (options.caFile.empty()) return base::Fail("--ca is required");
  if (options.certFile.empty()) return base::Fail("--cert is required");
  if (options.keyFile.empty()) return base::Fail("--key is required");
  return {};
}

}  // namespace

base::Result<Options> ParseOptions(std::span<const std::string> args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Returns before the required options are checked, so --help works alone; arguments after it
    // are not looked at, but an error before it still wins.
    if (arg == "-h" || arg == "--help") {
      options.help = true;
      return options;
    }
    if (arg == "--version") {
      options.version = true;
      return options;
    }
    if (!arg.starts_with("--"))
      return base::Fail("unexpected argument \"" + std::string(arg) + "\"");
    std::string_view name = arg.substr(2);
    std::optional<std::string_view> value;
    // Splits at the first '=', so "--ca=a=b" gives the value "a=b". The value is cut out before
    // name is shortened, since afterwards its position would lie past the end.
    if (auto equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    // Comes before the search for a value, so an unknown option at the end is reported as unknown
    // and not as lacking one.
    if (!takesValue(name)) return base::Fail("unknown option --" + std::string(name));
    if (!value) {
      if (i + 1 == args.size())
        return base::Fail("option --" + std::string(name) + " needs a value");
      // The next argument is the value whatever it looks like, even with leading dashes; advancing
      // i keeps the loop from reading it as an option.
      value = args[++i];
    }
    RETURN_IF_ERROR(assign(options, name, *value));
  }
  RETURN_IF_ERROR(checkRequired(options));
  return options;
}

}  // namespace devserver
