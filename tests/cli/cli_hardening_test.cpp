// tavlinftp-cli in the hands of a hostile server or a careless user.
#include "cli/cli_credentials.h"
#include "cli/cli_options.h"
#include "cli/cli_terminal_text.h"
#include "core/url_password_mask.h"
#include "cli_run.h"
#include "fixtures/scripted_ftp_server.h"
#include "support/random_bytes.h"
#include "support/small_disk.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class CliHardening : public CliAgainstServer {
protected:
    std::string bareUrl(const std::string& dir = "/site") const
    {
        return "ftp://127.0.0.1:" + server.portText() + dir;
    }
    std::string privateFile(const std::string& name, const std::string& text, mode_t mode) const
    {
        local.write(name, text);
        ::chmod(local.file(name).c_str(), mode);
        return local.file(name);
    }
};

class CliHardeningModes : public CliHardening, public ::testing::WithParamInterface<const char*> {};

} // namespace

TEST(CliOptions, TimeoutAndNetrcOptions)
{
    std::string error;
    auto options = ParseCliOptions({"--timeout", "5", "--netrc", "ftp://h/", "ls"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->timeout, 5);
    EXPECT_TRUE(options->netrc);
    EXPECT_EQ(options->netrcPath, "");
    EXPECT_FALSE(options->userGiven);
    EXPECT_FALSE(options->passwordGiven);

    options = ParseCliOptions({"--timeout=0", "--netrc=/x/rc", "ftp://u@h/", "ls"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->timeout, 0);
    EXPECT_EQ(options->netrcPath, "/x/rc");
    EXPECT_TRUE(options->userGiven);
    EXPECT_FALSE(options->passwordGiven);
    EXPECT_EQ(ParseCliOptions({"ftp://h/", "ls"}, error)->timeout, 60);

    // The value of an option is no reason to stop reading options.
    options = ParseCliOptions({"--timeout", "5", "--netrc=n1", "--socks5", "127.0.0.1:1080", "--trust", "SHA256:AB",
                               "-v", "ftp://h/", "ls", "--ascii"},
                              error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->timeout, 5);
    EXPECT_EQ(options->netrcPath, "n1");
    EXPECT_EQ(options->proxy.port, "1080");
    EXPECT_EQ(options->trust, std::vector<std::string>{"SHA256:AB"});
    EXPECT_TRUE(options->verbose);
    EXPECT_FALSE(options->ascii) << "after the command everything is its argument";
    EXPECT_EQ(options->args, std::vector<std::string>{"--ascii"});

    EXPECT_FALSE(ParseCliOptions({"--timeout", "soon", "ftp://h/", "ls"}, error));
    EXPECT_EQ(error, "--timeout needs a number of seconds (0: no limit), not 'soon'");
    EXPECT_FALSE(ParseCliOptions({"--timeout=-1", "ftp://h/", "ls"}, error));
    EXPECT_FALSE(ParseCliOptions({"--timeout"}, error));
}

TEST(CliCredentials, NetrcEntriesAndWhereThePasswordComesFrom)
{
    const std::string netrc = "# my logins\n"
                              "machine other.example login x password y\n"
                              "macdef init\n"
                              "machine in.macro login no password no\n"
                              "\n"
                              "machine FTP.Example.org\n"
                              "  login alice password \"with blank\"\n"
                              "machine ftp.example.org login bob password b0b account acct\n"
                              "default login anonymous password guest@\n";
    auto found = FindNetrcLogin(netrc, "ftp.example.org", "");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->login, "alice");
    EXPECT_EQ(found->password, "with blank");
    found = FindNetrcLogin(netrc, "ftp.example.org", "bob");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->password, "b0b");
    found = FindNetrcLogin(netrc, "in.macro", "");
    ASSERT_TRUE(found) << "a macro body holds no entries; the default applies";
    EXPECT_EQ(found->login, "anonymous");
    EXPECT_FALSE(FindNetrcLogin("machine a login b password c\n", "z", ""));

    TempDir dir;
    dir.write("netrc", "machine h login nina password n1n4\n");
    ::chmod(dir.file("netrc").c_str(), 0600);
    std::string error;
    CliOptions options = *ParseCliOptions({"--netrc=" + dir.file("netrc"), "ftp://h/", "ls"}, error);
    ASSERT_TRUE(ResolveCredentials(options, nullptr, "/nowhere", error)) << error;
    EXPECT_EQ(options.user, "nina");
    EXPECT_EQ(options.password, "n1n4");
    // The environment comes before the netrc file, the URL before both.
    options = *ParseCliOptions({"--netrc=" + dir.file("netrc"), "ftp://h/", "ls"}, error);
    ASSERT_TRUE(ResolveCredentials(options, "from-env", "/nowhere", error));
    EXPECT_EQ(options.user, "nina");
    EXPECT_EQ(options.password, "from-env");
    options = *ParseCliOptions({"--netrc=" + dir.file("netrc"), "ftp://u:url-pw@h/", "ls"}, error);
    ASSERT_TRUE(ResolveCredentials(options, "from-env", "/nowhere", error));
    EXPECT_EQ(options.user, "u");
    EXPECT_EQ(options.password, "url-pw");
    // ~/.netrc by default.
    options = *ParseCliOptions({"--netrc", "ftp://h/", "ls"}, error);
    std::filesystem::rename(dir.file("netrc"), dir.file(".netrc"));
    ASSERT_TRUE(ResolveCredentials(options, nullptr, dir.path(), error)) << error;
    EXPECT_EQ(options.password, "n1n4");

    ::chmod(dir.file(".netrc").c_str(), 0640);
    options = *ParseCliOptions({"--netrc", "ftp://h/", "ls"}, error);
    EXPECT_FALSE(ResolveCredentials(options, nullptr, dir.path(), error));
    EXPECT_EQ(error, dir.file(".netrc") + " can be read by other users; its passwords are not used (chmod 600 "
                         + dir.file(".netrc") + ")");
    options = *ParseCliOptions({"--netrc=" + dir.file("absent"), "ftp://h/", "ls"}, error);
    EXPECT_FALSE(ResolveCredentials(options, nullptr, dir.path(), error));
    EXPECT_TRUE(has(error, "cannot read " + dir.file("absent"))) << error;
}

// A password from the environment or a netrc default entry belongs to no
// server in particular; anonymous log-ins, which servers log, never get it.
TEST(CliCredentials, EnvironmentAndDefaultPasswordsGoOnlyToANamedUser)
{
    std::string error;
    const auto resolved = [&](const std::vector<std::string>& arguments, const char* environment) {
        CliOptions options = *ParseCliOptions(arguments, error);
        EXPECT_TRUE(ResolveCredentials(options, environment, "/nowhere", error)) << error;
        return options.user + " " + options.password;
    };
    EXPECT_EQ(resolved({"ftp://h/", "ls"}, "EnvSecret"), "anonymous anonymous@");
    EXPECT_EQ(resolved({"ftp://Anonymous@h/", "ls"}, "EnvSecret"), "Anonymous anonymous@");
    EXPECT_EQ(resolved({"ftp://ftp@h/", "ls"}, "EnvSecret"), "ftp anonymous@");
    // Servers take the name without the blanks around it.
    EXPECT_EQ(resolved({"ftp://anonymous%20@h/", "ls"}, "EnvSecret"), "anonymous  anonymous@");
    EXPECT_EQ(resolved({"ftp://%20FTP%09@h/", "ls"}, "EnvSecret"), " FTP\t anonymous@");
    EXPECT_EQ(resolved({"ftp://alice@h/", "ls"}, "EnvSecret"), "alice EnvSecret");

    TempDir dir;
    const auto withNetrc = [&](const std::string& text, const std::string& url) {
        dir.write("rc", text);
        ::chmod(dir.file("rc").c_str(), 0600);
        return resolved({"--netrc=" + dir.file("rc"), url, "ls"}, "EnvSecret");
    };
    EXPECT_EQ(withNetrc("default password DefSecret\n", "ftp://h/"), "anonymous anonymous@");
    EXPECT_EQ(withNetrc("default login anonymous password DefSecret\n", "ftp://h/"), "anonymous anonymous@");
    // A default entry that names a user, or an entry for this very host,
    // is the user's own choice.
    EXPECT_EQ(withNetrc("default login bob password DefSecret\n", "ftp://h/"), "bob EnvSecret");
    dir.write("rc", "default login bob password DefSecret\n");
    CliOptions options = *ParseCliOptions({"--netrc=" + dir.file("rc"), "ftp://h/", "ls"}, error);
    ASSERT_TRUE(ResolveCredentials(options, nullptr, "/nowhere", error)) << error;
    EXPECT_EQ(options.password, "DefSecret");
    dir.write("rc", "machine h login anonymous password me@example.org\n");
    options = *ParseCliOptions({"--netrc=" + dir.file("rc"), "ftp://h/", "ls"}, error);
    ASSERT_TRUE(ResolveCredentials(options, nullptr, "/nowhere", error)) << error;
    EXPECT_EQ(options.password, "me@example.org");
}

// Whatever is wrong with a URL, the message quotes it with its password
// written "****"; the same for a proxy URL from the environment.
TEST(CliSecrets, NoMessageHoldsAPassword)
{
    // Passwords typed as they are, with "/", "@", ":" or "%" in them, with
    // no user, before an IPv6 host.
    for (const std::string url : {"ftp://u:Top%Secret99@127.0.0.1:21/pub", "ftp://u:TopSecret99@127.0.0.1:99999/pub",
                                  "ftp://u:TopSecret99@[::1/pub", "ftp://u:pa/ssSecret99@127.0.0.1:1/",
                                  "ftp://u:Top/Sec@ret:99%@127.0.0.1:1/pub/", "ftp://:Top/Secret99@127.0.0.1:1/",
                                  "ftp://u:Top/Secret99@[::1]:21/", "ftp://me@example.org:Top/Secret99@h:1/"}) {
        SCOPED_TRACE(url);
        const CliRun run = runCli({url, "ls"});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(has(run.err, "not a valid URL: ftp://")) << run.err;
        EXPECT_TRUE(has(run.err, ":****@")) << run.err;
        EXPECT_FALSE(has(run.err, "Secret99") || has(run.err, "Sec@") || has(run.err, "ret:99")) << run.err;
    }
    // Texts with no password keep every character.
    EXPECT_EQ(MaskUrlPassword("ftp://[::1]:21/a:b@c"), "ftp://[::1]:21/a:b@c");
    EXPECT_EQ(MaskUrlPassword("ftp://me@example.org@host/dir:x@y"), "ftp://me@example.org@host/dir:x@y");
    EXPECT_EQ(MaskUrlPassword("ftp://host/pub/"), "ftp://host/pub/");
    for (const char* proxy : {"http://pu:ProxySecret77@127.0.0.1:1", "socks5://pu:ProxySecret77@127.0.0.1:99999",
                              "socks5://pu:ProxySecret77@[::1"}) {
        SCOPED_TRACE(proxy);
        const CliRun run = runCli({"ftp://127.0.0.1:1/", "ls"}, {{QStringLiteral("ALL_PROXY"), QLatin1String(proxy)}});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(has(run.err, "pu:****@")) << run.err;
        EXPECT_FALSE(has(run.err, "ProxySecret77")) << run.err;
    }
}

// Connections are IPv4 only for now: an IPv6 address is refused before
// anything is looked up or connected, saying so.
TEST(CliAddresses, AnIpv6AddressIsRefusedWithTheReasonBeforeConnecting)
{
    for (const std::string url : {"ftp://anonymous:x@[::1]:2399/pub", "ftpes://[::1]/", "ftp://[fe80::1]:21/"}) {
        SCOPED_TRACE(url);
        const CliRun run = runCli({"-v", url, "ls"});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(has(run.err, "is an IPv6 address, and Tavlin FTP connects over IPv4 only")) << run.err;
        EXPECT_FALSE(has(run.err, "Winsock error")) << run.err;
    }
}

TEST(CliAddresses, PortZeroIsRefusedAsWrongUsage)
{
    for (const std::string url : {"ftp://127.0.0.1:0/", "ftpes://u:Secret99@127.0.0.1:0/pub"}) {
        SCOPED_TRACE(url);
        const CliRun run = runCli({"-v", url, "ls"});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(has(run.err, "the URL names port 0: the port must be a number from 1 to 65535")) << run.err;
        EXPECT_FALSE(has(run.err, "Secret99") || has(run.err, "Connect")) << run.err;
    }
}

TEST(CliTerminalText, ControlCharactersAreEscapedAndUtf8Kept)
{
    EXPECT_EQ(TerminalSafe("plain name.txt"), "plain name.txt");
    EXPECT_EQ(TerminalSafe("evil\x1b]0;owned\x07.txt"), "evil\\x1b]0;owned\\x07.txt");
    EXPECT_EQ(TerminalSafe("tab\there\x7f"), "tab\\x09here\\x7f");
    EXPECT_EQ(TerminalSafe("gr\xc3\xb8nn \xe2\x82\xac"), "gr\xc3\xb8nn \xe2\x82\xac");
    EXPECT_EQ(TerminalSafe("c1 \xc2\x9b" "31m and lone \x9b"), "c1 \\xc2\\x9b31m and lone \\x9b");
}

TEST_F(CliHardening, NamesCannotSmuggleInASecondCommand)
{
    root.write("site/victim.html", "keep me");
    CliRun size = runCli({url(), "size", "f\r\nDELE victim.html"});
    EXPECT_EQ(size.status, 1);
    EXPECT_TRUE(has(size.err, "tavlinftp-cli: 501 Not sent: the remote name contains CR, LF or NUL")) << size.err;
    CliRun path = runCli({"ftp://" + server.user() + ":" + server.password() + "@127.0.0.1:" + server.portText()
                              + "/site%0D%0ADELE%20victim.html",
                          "ls"});
    EXPECT_EQ(path.status, 1);
    EXPECT_TRUE(has(path.err, "501 Not sent: the directory name contains CR, LF or NUL")) << path.err;
    CliRun raw = runCli({url(), "raw", "NOOP\nDELE victim.html"});
    EXPECT_EQ(raw.status, 1);
    EXPECT_EQ(root.read("site/victim.html"), "keep me");
    for (const std::string& command : server.commands())
        EXPECT_FALSE(command.rfind("DELE", 0) == 0) << command;
}

// Only a regular file is sent: a FIFO would hold the tool in the open, a
// link to /dev/zero would send without end. Each is refused with the reason
// at once, and nothing arrives.
TEST_F(CliHardening, AFileToSendThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(local.file("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", local.file("zero"));
    for (const char* name : {"pipe", "zero"}) {
        SCOPED_TRACE(name);
        const auto started = std::chrono::steady_clock::now();
        CliRun put = runCli({"--timeout", "5", url(), "put", local.file(name), std::string(name) + ".bin"});
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(put.status, 1) << put.err;
        EXPECT_TRUE(has(put.err, "Unable to open local file " + local.file(name) + ": not a regular file")) << put.err;
        EXPECT_FALSE(std::filesystem::exists(root.file("site/" + std::string(name) + ".bin")));
    }
}

TEST_P(CliHardeningModes, DownloadsThatCannotBeCarriedOutLeaveLocalFilesAlone)
{
    const std::string mode = GetParam();
    local.write("keep.txt", "precious");
    CliRun missing = runCli({mode, url(), "get", "nosuchfile", local.file("keep.txt")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(has(missing.err, "550")) << missing.err;
    EXPECT_EQ(local.read("keep.txt"), "precious");
    EXPECT_EQ(runCli({mode, url(), "get", "nosuchfile", local.file("new.txt")}).status, 1);
    EXPECT_FALSE(std::filesystem::exists(local.file("new.txt")));

    // index.html has 18 bytes.
    local.write("longer.html", std::string(40, 'L'));
    CliRun longer = runCli({mode, url(), "resume-get", "index.html", local.file("longer.html")});
    EXPECT_EQ(longer.status, 1);
    EXPECT_TRUE(has(longer.err, "tavlinftp-cli: 550 Nothing to resume: the local file (40 bytes) is larger than "
                                "the remote file (18 bytes)"))
        << longer.err;
    EXPECT_EQ(local.read("longer.html"), std::string(40, 'L'));

    local.write("same.html", "<html>hello</html>");
    CliRun same = runCli({mode, url(), "resume-get", "index.html", local.file("same.html")});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "Nothing left to fetch: the local file already has all 18 bytes\n");

    local.write("half.html", "<html>");
    CliRun half = runCli({mode, url(), "resume-get", "index.html", local.file("half.html")});
    EXPECT_EQ(half.status, 0) << half.err;
    EXPECT_EQ(local.read("half.html"), "<html>hello</html>");
}

TEST_P(CliHardeningModes, ServerNamesReachATerminalWithTheirControlCharactersEscaped)
{
    const std::string mode = GetParam();
    const std::string evil = "evil\x1b]0;owned\x07.txt";
    root.write("site/" + evil, "x");
    for (const char* command : {"nlst", "ls"}) {
        SCOPED_TRACE(command);
        CliRun shown = runCliOnTerminal({mode, url(), command});
        EXPECT_EQ(shown.status, 0) << shown.out;
        EXPECT_TRUE(has(shown.out, "evil\\x1b]0;owned\\x07.txt")) << shown.out;
        EXPECT_FALSE(has(shown.out, "\x1b")) << shown.out;
        // Into a pipe or file the names go as they are: a script needs them.
        CliRun piped = runCli({mode, url(), command});
        EXPECT_TRUE(has(piped.out, evil)) << piped.out;
    }
}

INSTANTIATE_TEST_SUITE_P(BothModes, CliHardeningModes, ::testing::Values("--passive", "--active"),
                         [](const auto& info) { return std::string(info.param).substr(2); });

TEST_F(CliHardening, ThePasswordCanComeFromTheEnvironmentOrANetrcFile)
{
    const auto password = QString::fromStdString(server.password());
    CliRun fromEnv = runCli({"-v", "ftp://" + server.user() + "@127.0.0.1:" + server.portText() + "/site", "raw",
                             "NOOP"},
                            {{QStringLiteral("TAVLINFTP_PASSWORD"), password}});
    EXPECT_EQ(fromEnv.status, 0) << fromEnv.err;
    EXPECT_TRUE(has(fromEnv.err, "> PASS ****\n")) << fromEnv.err;
    EXPECT_FALSE(has(fromEnv.err, server.password()));

    const std::string netrc = "machine 127.0.0.1 login " + server.user() + " password " + server.password() + "\n";
    CliRun fromFile = runCli({"--netrc=" + privateFile("rc", netrc, 0600), bareUrl(), "nlst"});
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, "index.html\n");

    TempDir home;
    home.write(".netrc", netrc);
    ::chmod(home.file(".netrc").c_str(), 0600);
    CliRun fromHome = runCli({"--netrc", bareUrl(), "size", "index.html"}, {{QStringLiteral("HOME"), QString::fromStdString(home.path())}});
    EXPECT_EQ(fromHome.status, 0) << fromHome.err;
    EXPECT_EQ(fromHome.out, "18\n");

    const std::string readable = privateFile("open-rc", netrc, 0644);
    CliRun refused = runCli({"--netrc=" + readable, bareUrl(), "nlst"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "tavlinftp-cli: " + readable + " can be read by other users; its passwords are not used "
                               "(chmod 600 " + readable + ")\n");
    EXPECT_TRUE(refused.out.empty());
}

TEST(CliTimeout, AServerThatStopsAnsweringEndsTheCommandAfterTheGivenTime)
{
    ScriptedFtpServer server;
    server.login().expect("TYPE I").reply("200 ok").expect("SIZE big");
    ASSERT_TRUE(server.start());
    const std::string url = "ftp://tavlin:s3cret@127.0.0.1:" + server.portText().toStdString() + "/";
    CliRun run = runCli({"--timeout", "1", url, "size", "big"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(has(run.err, "tavlinftp-cli: 426 Timeout: nothing received or sent for 1 seconds (error 426)"))
        << run.err;
}

// The listing goes into a file without a name in the temporary folder, so
// a command killed while it lists leaves nothing there.
TEST(CliTemporaryFiles, AListingInProgressHasNoFileInTheTemporaryFolder)
{
    ScriptedFtpServer server;
    server.login().expect("TYPE").reply("200 ok").expect("PASV").hold();
    ASSERT_TRUE(server.start());
    TempDir temporary;
    const std::string url = "ftp://tavlin:s3cret@127.0.0.1:" + server.portText().toStdString() + "/";
    std::vector<std::string> seen{"nothing looked at"};
    CliRun run = runCliWhileEventsRun(
        {"--timeout", "1", url, "ls"},
        [&](const std::string&) {
            if (server.commands().size() < 4)
                return false;
            seen.clear();
            for (const auto& entry : std::filesystem::directory_iterator(temporary.path()))
                seen.push_back(entry.path().filename().string());
            return true;
        },
        {{QStringLiteral("TMPDIR"), QString::fromStdString(temporary.path())}});
    server.release();
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(seen.empty()) << ::testing::PrintToString(seen);
}

TEST(CliDownloads, AFailedDownloadLeavesTheFileItWasToReplaceAndAnEmptyOneArrivesEmpty)
{
    ScriptedFtpServer server;
    const QByteArray pasv = "227 Entering Passive Mode (127,0,0,1,{p1},{p2})";
    // The data connection stalls: the inactivity limit ends the command.
    server.login().expect("TYPE I").reply("200 ok").expect("SIZE f").reply("213 100000")
        .expect("PASV").replyWithDataPort(pasv).expect("RETR f").reply("150 go").acceptDataConnection()
        .sendData(QByteArray(20000, 'a')).waitForClientClose();
    // It closes half way, and the server claims success all the same.
    server.acceptControlConnection().login().expect("TYPE I").reply("200 ok").expect("SIZE f").reply("213 100000")
        .expect("PASV").replyWithDataPort(pasv).expect("RETR f").reply("150 go").acceptDataConnection()
        .sendData(QByteArray(50000, 'a')).closeData().reply("226 Transfer complete.")
        .expect("QUIT").reply("221 bye");
    // An empty file whose data connection ends before the 150 is read.
    server.acceptControlConnection().login().expect("TYPE I").reply("200 ok").expect("SIZE empty").reply("213 0")
        .expect("PASV").replyWithDataPort(pasv).expect("RETR empty").acceptDataConnection().closeData().delay(100)
        .send("150 go\r\n226 ok\r\n").expect("QUIT").reply("221 bye");
    ASSERT_TRUE(server.start());
    const std::string url = "ftp://tavlin:s3cret@127.0.0.1:" + server.portText().toStdString() + "/";
    TempDir local;
    local.write("keep.bin", "precious");

    CliRun stalled = runCli({"--timeout", "1", url, "get", "f", local.file("keep.bin")});
    EXPECT_EQ(stalled.status, 1);
    EXPECT_TRUE(has(stalled.err, "426 Timeout")) << stalled.err;
    EXPECT_EQ(local.read("keep.bin"), "precious");

    CliRun cut = runCli({url, "get", "f", local.file("keep.bin")});
    EXPECT_EQ(cut.status, 1);
    EXPECT_TRUE(has(cut.err, "426 Download incomplete: 50000 of 100000 bytes received")) << cut.err;
    EXPECT_EQ(local.read("keep.bin"), "precious");
    EXPECT_EQ(local.read(".keep.bin.tavlin-part"), std::string(50000, 'a'));

    CliRun empty = runCli({url, "get", "empty", local.file("keep.bin")});
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_TRUE(std::filesystem::exists(local.file("keep.bin")));
    EXPECT_EQ(local.read("keep.bin"), "");
    EXPECT_TRUE(server.failure().isEmpty()) << server.failure().toStdString();
}

TEST_F(CliHardening, ADownloadOntoAFullDiskSaysSoAtOnceAndLeavesTheFileItWasToReplace)
{
    SmallDisk disk(256 * 1024);
    RUN_ON_SMALL_DISK(disk);
    root.write("site/big.bin", randomBytes(2 * 1024 * 1024, 3));
    local.write("keep.txt", "precious");
    std::filesystem::copy_file(local.file("keep.txt"), disk.file("keep.txt"));

    CliRun full = runCli({url(), "get", "big.bin", disk.file("keep.txt")});
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(has(full.err, "No space left on device")) << full.err;
    EXPECT_FALSE(has(full.err, "226")) << full.err;
    EXPECT_EQ(disk.read("keep.txt"), "precious");

    // Resuming the part that filled the disk ends as soon as the first
    // write fails, also without any time limit.
    CliRun resumed = runCli({"--timeout", "0", url(), "resume-get", "big.bin", disk.file("keep.txt")});
    EXPECT_EQ(resumed.status, 1);
    EXPECT_TRUE(has(resumed.err, "No space left on device")) << resumed.err;
    EXPECT_EQ(disk.read("keep.txt"), "precious");
}
