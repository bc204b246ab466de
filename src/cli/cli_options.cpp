#include "cli/cli_options.h"

#include "cli/cli_commands.h"
#include "core/url_password_mask.h"

#include <QCommandLineParser>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }
std::string s(const QString& text) { return text.toStdString(); }

// "ftp://user:@host" names an empty password, which is not the same as
// naming none; the parsed URL no longer tells them apart.
bool NamesPassword(const std::string& text)
{
    const std::size_t start = text.find("//") + 2;
    const std::string authority = text.substr(start, text.find('/', start) - start);
    const std::size_t at = authority.rfind('@');
    return at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos;
}

// A user name that is a mail address is often written unescaped
// ("ftp://me@example.org:pw@host"): only the last "@" ends the log-in.
std::string EscapeInnerAts(std::string text)
{
    const std::size_t slashes = text.find("//");
    if (slashes == std::string::npos)
        return text;
    const std::size_t start = slashes + 2;
    const std::size_t end = std::min(text.find('/', start), text.size());
    const std::size_t last = text.rfind('@', end == 0 ? 0 : end - 1);
    if (last == std::string::npos || last < start)
        return text;
    // From the back, so the positions still to come stay where they were.
    for (std::size_t at = last; at > start;) {
        at = text.rfind('@', at - 1);
        if (at == std::string::npos || at < start)
            break;
        text.replace(at, 1, "%40");
    }
    return text;
}

bool ParseUrl(const std::string& text, CliOptions& options, std::string& error)
{
    const QUrl url(q(EscapeInnerAts(text)), QUrl::StrictMode);
    if (!url.isValid()) {
        // The parser's own text quotes the URL, password and all: only its
        // reason is kept.
        QString reason = url.errorString();
        if (const qsizetype source = reason.indexOf(QLatin1String("; source was")); source >= 0)
            reason.truncate(source);
        error = "not a valid URL: " + MaskUrlPassword(text) + " (" + s(reason) + ")";
        return false;
    }
    const bool tls = url.scheme() == QLatin1String("ftpes");
    if (url.scheme() != QLatin1String("ftp") && !tls) {
        error = "the URL must begin with ftp:// or ftpes://";
        return false;
    }
    options.host = s(url.host(QUrl::FullyDecoded));
    if (options.host.empty()) {
        error = "the URL names no host";
        return false;
    }
    options.tls = tls;
    // Port 0 is no port a server listens on; connecting there would take
    // whatever the system makes of it.
    if (url.port() == 0) {
        error = "the URL names port 0: the port must be a number from 1 to 65535";
        return false;
    }
    if (url.port() >= 0)
        options.port = std::to_string(url.port());
    if (!url.userName().isEmpty()) {
        options.user = s(url.userName(QUrl::FullyDecoded));
        options.userGiven = true;
    }
    if (!url.password().isEmpty() || NamesPassword(text)) {
        options.password = s(url.password(QUrl::FullyDecoded));
        options.passwordGiven = true;
    }
    // The path as the server should see it: percent escapes decoded, so a
    // name with spaces or non-ASCII letters is written as in the URL.
    options.directory = s(url.path(QUrl::FullyDecoded));
    if (options.directory == "/")
        options.directory.clear();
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

std::string CliUsage()
{
    std::string usage =
        "usage: tavlinftp-cli [--active|--passive] [--ascii] [-v] [--timeout SECONDS] [--netrc[=FILE]]\n"
        "                     [--socks5|--socks4|--socks4a HOST:PORT] [--trust SHA256:...]\n"
        "                     ftp://user:password@host:port/dir COMMAND [ARGS]\n"
        "                     (ftpes://... for FTP over TLS)\n"
        "       tavlinftp-cli webwatch [--data-dir DIR] [--project NAME]... [--active|--passive] [--trust SHA256:...]\n"
        "                              [--delete-missing-folders] [--allow-mass-delete] [--connections N] [-v]\n"
        "                              [--quiet] [--wait SECONDS]\n"
        "       tavlinftp-cli webwatch [--data-dir DIR] [--project NAME]... --dry-run [--delete-missing-folders]\n"
        "                              [--allow-mass-delete] [--quiet] | --list\n"
        "       tavlinftp-cli --help | --version\n"
        "commands:\n";
    for (const CliCommand& command : CliCommands())
        usage += "  " + command.name + (command.synopsis.empty() ? "" : " " + command.synopsis) + "\n";
    usage += "The password may also come from TAVLINFTP_PASSWORD or, with --netrc, from ~/.netrc.\n"
             "Without a --socks option the proxy comes from all_proxy or ALL_PROXY\n"
             "(socks5h://user:password@host:port; also socks5://, socks4://, socks4a://).\n"
             "A webwatch run waits up to --wait SECONDS (300) while the window or another run works in the data\n"
             "directory. Exit status: 0 success, 1 the command failed, 2 wrong usage, 75 the data directory\n"
             "stayed in use.\n";
    return usage;
}

std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& arguments, std::string& error)
{
    QCommandLineParser parser;
    // The command and its arguments are taken as they stand, even when they
    // begin with a dash (a remote file called "-x").
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption active(QStringLiteral("active"));
    const QCommandLineOption passive(QStringLiteral("passive"));
    const QCommandLineOption ascii(QStringLiteral("ascii"));
    const QCommandLineOption verbose(QStringList{QStringLiteral("v"), QStringLiteral("verbose")});
    const QCommandLineOption timeout(QStringLiteral("timeout"), {}, QStringLiteral("SECONDS"));
    const QCommandLineOption netrc(QStringLiteral("netrc"));
    const QCommandLineOption netrcFile(QStringLiteral("netrc-file"), {}, QStringLiteral("FILE"));
    const QCommandLineOption socks5(QStringLiteral("socks5"), {}, QStringLiteral("HOST:PORT"));
    const QCommandLineOption socks4(QStringLiteral("socks4"), {}, QStringLiteral("HOST:PORT"));
    const QCommandLineOption socks4a(QStringLiteral("socks4a"), {}, QStringLiteral("HOST:PORT"));
    const QCommandLineOption trust(QStringLiteral("trust"), {}, QStringLiteral("FINGERPRINT"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    // Only the long form: -v means verbose.
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOptions({active, passive, ascii, verbose, timeout, netrc, netrcFile, socks5, socks4, socks4a, trust,
                       help, version});

    // "--netrc=FILE" names the file; the parser knows no optional values.
    // The options end at "--" or the first argument that is not an option
    // nor the value of the option before it ("--timeout 5").
    QStringList list{QStringLiteral("tavlinftp-cli")};
    bool optionsEnded = false;
    bool valueFollows = false;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument.rfind("--netrc=", 0) == 0)
            list << QStringLiteral("--netrc-file=") + q(argument.substr(8));
        else
            list << q(argument);
        if (optionsEnded)
            continue;
        if (valueFollows) {
            valueFollows = false;
            continue;
        }
        const std::size_t nameStart = argument.find_first_not_of('-');
        if (argument == "--" || argument.empty() || argument[0] != '-' || nameStart == std::string::npos) {
            optionsEnded = true;
            continue;
        }
        const QString name = q(argument.substr(nameStart));
        for (const QCommandLineOption* option : {&timeout, &netrcFile, &socks5, &socks4, &socks4a, &trust})
            if (option->names().contains(name))
                valueFollows = true;
    }
    if (!parser.parse(list)) {
        error = s(parser.errorText());
        return std::nullopt;
    }

    CliOptions options;
    options.help = parser.isSet(help);
    options.version = parser.isSet(version);
    if (options.help || options.version)
        return options;
    // The last of --active / --passive wins, as it always has.
    for (const QString& name : parser.optionNames()) {
        if (name == QLatin1String("active"))
            options.passive = false;
        else if (name == QLatin1String("passive"))
            options.passive = true;
    }
    options.ascii = parser.isSet(ascii);
    options.verbose = parser.isSet(verbose);
    if (parser.isSet(timeout) && !ParseTimeout(s(parser.value(timeout)), options, error))
        return std::nullopt;
    if (parser.isSet(netrcFile)) {
        options.netrc = true;
        options.netrcPath = s(parser.value(netrcFile));
        if (options.netrcPath.empty()) {
            error = "--netrc= needs a file name";
            return std::nullopt;
        }
    } else if (parser.isSet(netrc)) {
        options.netrc = true;
    }

    // The last proxy option wins, like --active and --passive.
    for (const QString& name : parser.optionNames()) {
        FtpProxyKind kind = FtpProxyKind::None;
        const QCommandLineOption* option = nullptr;
        if (name == QLatin1String("socks5")) {
            kind = FtpProxyKind::Socks5;
            option = &socks5;
        } else if (name == QLatin1String("socks4")) {
            kind = FtpProxyKind::Socks4;
            option = &socks4;
        } else if (name == QLatin1String("socks4a")) {
            kind = FtpProxyKind::Socks4A;
            option = &socks4a;
        } else {
            continue;
        }
        auto proxy = ParseProxyHostPort(kind, s(parser.value(*option)), error);
        if (!proxy)
            return std::nullopt;
        // Like socks5:// : the server's name is looked up here.
        proxy->proxyResolvesNames = false;
        options.proxy = *proxy;
        options.proxyGiven = true;
    }

    if (!TakeTrustedFingerprints(parser.values(trust), options.trust, error))
        return std::nullopt;

    std::vector<std::string> positional;
    for (const QString& argument : parser.positionalArguments())
        positional.push_back(s(argument));
    if (positional.size() < 2) {
        error = "a URL and a command are needed";
        return std::nullopt;
    }
    const CliCommand* command = FindCliCommand(positional[1]);
    if (!command) {
        error = "unknown command " + positional[1];
        return std::nullopt;
    }
    if (!ParseUrl(positional[0], options, error))
        return std::nullopt;
    options.command = command->name;
    options.args.assign(positional.begin() + 2, positional.end());
    if (options.args.size() < command->minArguments || options.args.size() > command->maxArguments) {
        error = "wrong number of arguments for " + options.command + " (" + options.command + " " +
                command->synopsis + ")";
        return std::nullopt;
    }
    return options;
}

bool ResolveProxy(CliOptions& options, const char* allProxyLower, const char* allProxyUpper, std::string& error)
{
    if (options.proxyGiven)
        return true;
    const char* url = allProxyLower && *allProxyLower ? allProxyLower : allProxyUpper;
    if (!url || !*url)
        return true;
    auto proxy = ParseProxyUrl(url, error);
    if (!proxy) {
        error = (url == allProxyLower ? "all_proxy: " : "ALL_PROXY: ") + error;
        return false;
    }
    options.proxy = *proxy;
    return true;
}

bool TakeTrustedFingerprints(const QStringList& values, std::vector<std::string>& trusted, std::string& error)
{
    for (const QString& fingerprint : values) {
        if (!fingerprint.startsWith(QLatin1String("SHA256:"), Qt::CaseInsensitive)) {
            error = "--trust needs a SHA-256 fingerprint as tavlinftp-cli shows it (SHA256:AB:CD:...), not '" +
                    fingerprint.toStdString() + "'";
            return false;
        }
        trusted.push_back(fingerprint.toStdString());
    }
    return true;
}
