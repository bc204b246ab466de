// What a user at a shell expects of tavlinftp-cli: --help and --version,
// URLs written the usual ways, arguments taken literally, and a progress
// meter on a terminal that never reaches a pipe.
#include "cli/cli_options.h"
#include "cli/cli_progress_meter.h"
#include "cli_run.h"
#include "core/version.h"

#include <gtest/gtest.h>

TEST(CliConventions, UrlsAndArgumentsAreReadTheUsualWays)
{
    std::string error;
    auto options = ParseCliOptions({"ftp://[::1]:2121/pub", "ls"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->host, "::1");
    EXPECT_EQ(options->port, "2121");
    EXPECT_EQ(options->directory, "/pub");

    // A mail address as user name, escaped or not.
    for (const char* url : {"ftp://me%40example.org:secret@host/", "ftp://me@example.org:secret@host/"}) {
        SCOPED_TRACE(url);
        options = ParseCliOptions({url, "ls"}, error);
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->user, "me@example.org");
        EXPECT_EQ(options->password, "secret");
        EXPECT_EQ(options->host, "host");
    }

    // An empty password is a password: it is not looked up elsewhere.
    options = ParseCliOptions({"ftp://user:@host/", "ls"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->passwordGiven);
    EXPECT_EQ(options->password, "");

    // After the URL everything is the command's, dashes included; "--"
    // ends the options before it.
    options = ParseCliOptions({"--ascii", "--", "ftp://h/", "delete", "-v"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->ascii);
    EXPECT_FALSE(options->verbose);
    EXPECT_EQ(options->args, std::vector<std::string>{"-v"});

    // The last of --active and --passive counts.
    EXPECT_TRUE(ParseCliOptions({"--active", "--passive", "ftp://h/", "ls"}, error)->passive);
    EXPECT_FALSE(ParseCliOptions({"--passive", "--active", "ftp://h/", "ls"}, error)->passive);

    EXPECT_FALSE(ParseCliOptions({"ftp://h/", "get", "a"}, error));
    EXPECT_EQ(error, "wrong number of arguments for get (get REMOTE LOCAL)");
    EXPECT_FALSE(ParseCliOptions({"ftp://[::1/", "ls"}, error));
}

TEST(CliConventions, HelpAndVersionAnswerAndEndWell)
{
    CliRun help = runCli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"ls", "nlst", "get", "resume-get", "put", "append", "size", "mkdir", "rmdir",
                                "delete", "rename", "raw", "--timeout", "--netrc"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    EXPECT_TRUE(help.err.empty());

    CliRun version = runCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("tavlinftp-cli ") + kProgramVersion + "\n");

    // -v stays "verbose": alone it is a usage error, not the version.
    CliRun verbose = runCli({"-v"});
    EXPECT_EQ(verbose.status, 2);
    EXPECT_NE(verbose.err.find("a URL and a command are needed"), std::string::npos) << verbose.err;
}

TEST(CliConventions, TheMeterLineSaysBytesShareRateAndTimeLeft)
{
    constexpr std::int64_t MiB = 1024 * 1024;
    EXPECT_EQ(CliProgressMeter::line(MiB / 2, MiB, MiB), "512.0 KiB of 1.0 MiB  50%  1.0 MiB/s  0:00 left");
    EXPECT_EQ(CliProgressMeter::line(100 * MiB, 3000 * MiB, MiB), "100.0 MiB of 2.9 GiB   3%  1.0 MiB/s  48:20 left");
    // Size unknown: no share and no time left.
    EXPECT_EQ(CliProgressMeter::line(1000, -1, 250), "1000 B  250 B/s");
}

TEST_F(CliAgainstServer, TransfersShowAMeterOnATerminalAndNothingInAPipe)
{
    std::string bytes(3 * 1024 * 1024, 'x');
    local.write("big.bin", bytes);

    CliRun onTerminal = runCliOnTerminal({url(), "put", local.file("big.bin"), "big.bin"});
    ASSERT_EQ(onTerminal.status, 0) << onTerminal.out;
    EXPECT_NE(onTerminal.out.find(" of 3.0 MiB"), std::string::npos) << onTerminal.out;
    EXPECT_NE(onTerminal.out.find("/s"), std::string::npos) << onTerminal.out;
    // The line is cleared before the statistics are printed.
    const std::size_t cleared = onTerminal.out.rfind("\r\033[K");
    const std::size_t statistics = onTerminal.out.find("bytes received/sent in");
    ASSERT_NE(cleared, std::string::npos);
    ASSERT_NE(statistics, std::string::npos);
    EXPECT_LT(cleared, statistics);
    EXPECT_EQ(root.read("site/big.bin"), bytes);

    CliRun download = runCliOnTerminal({url(), "get", "big.bin", local.file("back.bin")});
    ASSERT_EQ(download.status, 0) << download.out;
    EXPECT_NE(download.out.find(" of 3.0 MiB"), std::string::npos) << download.out;
    EXPECT_EQ(local.read("back.bin"), bytes);

    CliRun piped = runCli({url(), "get", "big.bin", local.file("piped.bin")});
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err.find('\r'), std::string::npos) << piped.err;
    EXPECT_EQ(piped.err.find(" of "), std::string::npos) << piped.err;
}
