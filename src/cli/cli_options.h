#pragma once

#include "ftp/ftp_proxy.h"

#include <QStringList>

#include <optional>
#include <string>
#include <vector>

// What the command line asks for:
//   tavlinftp-cli [--active|--passive] [--ascii] [-v] [--timeout SECONDS]
//                 [--netrc[=FILE]] [--socks5|--socks4|--socks4a HOST:PORT]
//                 [--trust SHA256:...] URL COMMAND [ARGS]
// with URL = ftp://user:password@host:port/dir, or ftpes://... for FTP over
// explicit TLS. Everything after the URL is
// the command and its arguments, taken literally; "--" ends the options.
struct CliOptions {
    bool passive = true;
    bool ascii = false;
    bool verbose = false;
    // Asked for the usage text or the version: print it and end.
    bool help = false;
    bool version = false;
    // Seconds a request may go without anything moving; 0 = no limit.
    int timeout = 60;
    // Look the login up in a netrc file: netrcPath, or ~/.netrc when empty.
    bool netrc = false;
    std::string netrcPath;
    std::string host;
    // An ftpes:// URL: FTP over explicit TLS, nothing else.
    bool tls = false;
    std::string port = "21";
    std::string user = "anonymous";
    std::string password = "anonymous@";
    // Whether the URL named a user / a password (else the defaults above
    // stand, unless TAVLINFTP_PASSWORD or the netrc file give them).
    bool userGiven = false;
    bool passwordGiven = false;
    // The SOCKS proxy of --socks5 / --socks4 / --socks4a; without one,
    // ResolveProxy takes it from the environment.
    FtpProxy proxy;
    bool proxyGiven = false;
    // Certificate fingerprints trusted for an ftpes:// server (--trust), on
    // top of the system's trust store and the trust file.
    std::vector<std::string> trust;
    // The trust file the window writes ("Trust always"); empty: none.
    std::string trustFile;
    std::string directory; // empty: stay in the log-in directory
    std::string command;
    std::vector<std::string> args;
};

// Parses the arguments (without the program name). On failure returns
// nothing and puts the reason into `error`.
std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& arguments, std::string& error);

// With no proxy option given, the proxy comes from all_proxy or, when that
// is not set, ALL_PROXY (a socks4://, socks4a://, socks5:// or socks5h://
// URL). False, with the reason in `error`, for a URL that names another
// kind of proxy: going straight to the server instead would bypass it.
bool ResolveProxy(CliOptions& options, const char* allProxyLower, const char* allProxyUpper, std::string& error);

// The usage text, listing every command.
std::string CliUsage();

// The values of --trust, checked: false with `error` set when one is not a
// fingerprint as the tool shows it (SHA256:AB:CD:...).
bool TakeTrustedFingerprints(const QStringList& values, std::vector<std::string>& trusted, std::string& error);
