#include "cli/cli_options.h"

#include <map>

const char* const CliUsage =
    "usage: tavlinftp-cli [--active|--passive] [--ascii] [-v] [--timeout SECONDS] [--netrc[=FILE]]\n"
    "                     ftp://user:password@host:port/dir COMMAND [ARGS]\n"
    "commands: ls [PATH] | nlst [PATH] | get REMOTE LOCAL | resume-get REMOTE LOCAL |\n"
    "          put LOCAL REMOTE | append LOCAL REMOTE | size REMOTE | mkdir NAME | rmdir NAME |\n"
    "          delete NAME | rename FROM TO | raw \"COMMAND\"\n";

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ParseUrl(const std::string& url, CliOptions& options, std::string& error)
{
    const std::string scheme = "ftp://";
    if (url.rfind(scheme, 0) != 0) {
        error = "the URL must begin with ftp://";
        return false;
    }
    std::string rest = url.substr(scheme.size());
    std::string authority = rest;
    std::size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        authority = rest.substr(0, slash);
        options.directory = PercentDecode(rest.substr(slash));
        if (options.directory == "/")
            options.directory.clear();
    }
    std::size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        std::string login = authority.substr(0, at);
        authority = authority.substr(at + 1);
        std::size_t colon = login.find(':');
        options.user = PercentDecode(login.substr(0, colon));
        options.userGiven = true;
        if (colon != std::string::npos) {
            options.password = PercentDecode(login.substr(colon + 1));
            options.passwordGiven = true;
        }
    }
    std::size_t colon = authority.rfind(':');
    if (colon != std::string::npos) {
        options.port = authority.substr(colon + 1);
        authority = authority.substr(0, colon);
        if (options.port.empty() || options.port.find_first_not_of("0123456789") != std::string::npos) {
            error = "the port must be a number";
            return false;
        }
    }
    options.host = authority;
    if (options.host.empty()) {
        error = "the URL names no host";
        return false;
    }
    return true;
}

bool ParseTimeout(const std::string& text, CliOptions& options, std::string& error)
{
    if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos) {
        error = "--timeout needs a number of seconds (0: no limit), not '" + text + "'";
        return false;
    }
    options.timeout = std::stoi(text);
    return true;
}

} // namespace

std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() + 0 && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& arguments, std::string& error)
{
    CliOptions options;
    std::size_t i = 0;
    for (; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--active")
            options.passive = false;
        else if (a == "--passive")
            options.passive = true;
        else if (a == "--ascii")
            options.ascii = true;
        else if (a == "-v" || a == "--verbose")
            options.verbose = true;
        else if (a == "--timeout" || a.rfind("--timeout=", 0) == 0) {
            std::string value;
            if (a == "--timeout") {
                if (++i >= arguments.size()) {
                    error = "--timeout needs a number of seconds";
                    return std::nullopt;
                }
                value = arguments[i];
            } else {
                value = a.substr(10);
            }
            if (!ParseTimeout(value, options, error))
                return std::nullopt;
        } else if (a == "--netrc") {
            options.netrc = true;
        } else if (a.rfind("--netrc=", 0) == 0) {
            options.netrc = true;
            options.netrcPath = a.substr(8);
            if (options.netrcPath.empty()) {
                error = "--netrc= needs a file name";
                return std::nullopt;
            }
        } else if (a.rfind("-", 0) == 0) {
            error = "unknown option " + a;
            return std::nullopt;
        } else
            break;
    }
    if (arguments.size() - i < 2) {
        error = "a URL and a command are needed";
        return std::nullopt;
    }
    if (!ParseUrl(arguments[i], options, error))
        return std::nullopt;
    options.command = arguments[i + 1];
    options.args.assign(arguments.begin() + static_cast<long>(i) + 2, arguments.end());

    static const std::map<std::string, std::pair<std::size_t, std::size_t>> argumentCounts = {
        {"ls", {0, 1}},     {"nlst", {0, 1}},  {"get", {2, 2}},    {"resume-get", {2, 2}},
        {"put", {2, 2}},    {"append", {2, 2}}, {"size", {1, 1}},  {"mkdir", {1, 1}},
        {"rmdir", {1, 1}},  {"delete", {1, 1}}, {"rename", {2, 2}}, {"raw", {1, 1}},
    };
    auto found = argumentCounts.find(options.command);
    if (found == argumentCounts.end()) {
        error = "unknown command " + options.command;
        return std::nullopt;
    }
    if (options.args.size() < found->second.first || options.args.size() > found->second.second) {
        error = "wrong number of arguments for " + options.command;
        return std::nullopt;
    }
    return options;
}
