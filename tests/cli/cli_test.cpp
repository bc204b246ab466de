// tavlinftp-cli as a script would use it, against the real FTP server.
#include "cli/cli_options.h"
#include "cli_run.h"
#include "fixtures/scripted_ftp_server.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <gtest/gtest.h>

TEST(CliOptions, UrlPartsAreTakenApartAndDecoded)
{
    std::string error;
    auto options = ParseCliOptions({"--active", "-v", "ftp://us%40er:p%3Aw@host.example:2121/a%20b/c", "get", "r", "l"},
                                   error);
    ASSERT_TRUE(options) << error;
    EXPECT_FALSE(options->passive);
    EXPECT_TRUE(options->verbose);
    EXPECT_EQ(options->user, "us@er");
    EXPECT_EQ(options->password, "p:w");
    EXPECT_EQ(options->host, "host.example");
    EXPECT_EQ(options->port, "2121");
    EXPECT_EQ(options->directory, "/a b/c");
    EXPECT_EQ(options->args, (std::vector<std::string>{"r", "l"}));

    options = ParseCliOptions({"ftp://h", "ls"}, error);
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->passive);
    EXPECT_EQ(options->user, "anonymous");
    EXPECT_EQ(options->port, "21");
    EXPECT_EQ(options->directory, "");

    EXPECT_FALSE(ParseCliOptions({"http://h", "ls"}, error));
    EXPECT_FALSE(ParseCliOptions({"ftp://h:x/", "ls"}, error));
    EXPECT_FALSE(ParseCliOptions({"ftp://h", "get", "only-one"}, error));
    EXPECT_FALSE(ParseCliOptions({"ftp://h", "frobnicate"}, error));
    EXPECT_FALSE(ParseCliOptions({"--fast", "ftp://h", "ls"}, error));
}

TEST_F(CliAgainstServer, PutAndGetRoundTripInBothModes)
{
    std::string bytes(300000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131) % 251);
    local.write("up.bin", bytes);
    for (const char* mode : {"--passive", "--active"}) {
        SCOPED_TRACE(mode);
        CliRun put = runCli({mode, url(), "put", local.file("up.bin"), std::string("up") + mode + ".bin"});
        ASSERT_EQ(put.status, 0) << put.err;
        EXPECT_NE(put.out.find("300000 bytes received/sent in "), std::string::npos) << put.out;
        EXPECT_EQ(root.read(std::string("site/up") + mode + ".bin"), bytes);

        CliRun get = runCli({mode, url(), "get", std::string("up") + mode + ".bin", local.file("down.bin")});
        ASSERT_EQ(get.status, 0) << get.err;
        EXPECT_EQ(local.read("down.bin"), bytes);
    }
    // Resume from a partial local copy, then append.
    local.write("partial.bin", bytes.substr(0, 1000));
    CliRun resume = runCli({url(), "resume-get", "up--passive.bin", local.file("partial.bin")});
    ASSERT_EQ(resume.status, 0) << resume.err;
    EXPECT_EQ(local.read("partial.bin"), bytes);
    local.write("tail.txt", "tail");
    ASSERT_EQ(runCli({url(), "append", local.file("tail.txt"), "index.html"}).status, 0);
    EXPECT_EQ(root.read("site/index.html"), "<html>hello</html>tail");
}

TEST_F(CliAgainstServer, RemoteFileOperationsAndListings)
{
    EXPECT_EQ(runCli({url(), "mkdir", "new dir"}).status, 0);
    EXPECT_TRUE(std::filesystem::is_directory(root.file("site/new dir")));
    EXPECT_EQ(runCli({url(), "rename", "index.html", "home.html"}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(root.file("site/home.html")));

    CliRun size = runCli({url(), "size", "home.html"});
    EXPECT_EQ(size.status, 0) << size.err;
    EXPECT_EQ(size.out, "18\n");

    CliRun names = runCli({url(), "nlst"});
    EXPECT_EQ(names.status, 0);
    EXPECT_NE(names.out.find("home.html\n"), std::string::npos) << names.out;
    EXPECT_NE(names.out.find("new dir\n"), std::string::npos);
    CliRun list = runCli({"--active", url(), "ls"});
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find(" home.html\n"), std::string::npos) << list.out;

    EXPECT_EQ(runCli({url(), "rmdir", "new dir"}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(root.file("site/new dir")));
    EXPECT_EQ(runCli({url(), "delete", "home.html"}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(root.file("site/home.html")));

    CliRun raw = runCli({url(), "raw", "SYST"});
    EXPECT_EQ(raw.status, 0);
    EXPECT_EQ(raw.out.substr(0, 4), "215 ");
}

TEST_F(CliAgainstServer, ListingsLongerThanOneDataBlockKeepEveryNameWhole)
{
    // Names of 29 bytes plus CR LF: a 2048-byte data block ends inside a
    // name, and so does almost any shorter read.
    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "entry-%03d-abcdefghijklmno.txt", i);
        ASSERT_EQ(std::string(name).size(), 29u);
        root.write(std::string("many/") + name, "x");
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    for (const char* mode : {"--passive", "--active"}) {
        SCOPED_TRACE(mode);
        CliRun names = runCli({mode, url("/many"), "nlst"});
        ASSERT_EQ(names.status, 0) << names.err;
        std::vector<std::string> lines;
        std::istringstream in(names.out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, expected);

        CliRun list = runCli({mode, url("/many"), "ls"});
        ASSERT_EQ(list.status, 0) << list.err;
        std::istringstream listIn(list.out);
        std::size_t whole = 0;
        for (std::string line; std::getline(listIn, line);) {
            EXPECT_EQ(line[0], '-') << "a listing line cut in two: " << line;
            const std::string name = line.substr(line.rfind(' ') + 1);
            whole += std::binary_search(expected.begin(), expected.end(), name) ? 1 : 0;
        }
        EXPECT_EQ(whole, expected.size()) << list.out;
    }
}

TEST_F(CliAgainstServer, FailuresGiveANonZeroStatusAndTheReasonOnStandardError)
{
    CliRun wrong = runCli({"ftp://" + server.user() + ":nope@127.0.0.1:" + server.portText() + "/", "ls"});
    EXPECT_NE(wrong.status, 0);
    EXPECT_NE(wrong.err.find("530"), std::string::npos) << wrong.err;

    CliRun missing = runCli({url(), "put", local.file("absent"), "x"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("426 Unable to open local file " + local.file("absent")), std::string::npos)
        << missing.err;

    CliRun noFile = runCli({url(), "delete", "never-was"});
    EXPECT_EQ(noFile.status, 1);
    EXPECT_NE(noFile.err.find("550"), std::string::npos);

    CliRun noDir = runCli({url("/nowhere"), "ls"});
    EXPECT_EQ(noDir.status, 1);

    EXPECT_EQ(runCli({url(), "get"}).status, 2);

    CliRun verbose = runCli({"-v", url(), "raw", "NOOP"});
    EXPECT_EQ(verbose.status, 0);
    EXPECT_NE(verbose.err.find("> USER " + server.user()), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("< 230 "), std::string::npos);
    EXPECT_NE(verbose.err.find("> QUIT"), std::string::npos);
    EXPECT_NE(verbose.err.find("> PASS ****\n"), std::string::npos) << verbose.err;
    EXPECT_EQ(verbose.err.find(server.password()), std::string::npos) << verbose.err;
}

// A text file put with --ascii keeps its line ends on a server whose SYST
// names UNIX and goes with CR LF to one that refuses SYST. The scripted
// server stores what it receives.
TEST(CliAsciiPut, KeepsTheLineEndsForAUnixServerOnly)
{
    ScriptedFtpServer server;
    const QByteArray pasv = "227 Entering Passive Mode (127,0,0,1,{p1},{p2})";
    for (const QByteArray& system : {QByteArray("215 UNIX Type: L8"), QByteArray("502 SYST not implemented")}) {
        if (system.startsWith('5'))
            server.acceptControlConnection();
        server.login().expect("TYPE A").reply("200 ok").expect("SYST").reply(system)
            .expect("PASV").replyWithDataPort(pasv).acceptDataConnection().expect("STOR notes.txt")
            .reply("150 go").receiveDataUntilClosed().reply("226 stored").expect("QUIT").reply("221 bye");
    }
    ASSERT_TRUE(server.start());
    TempDir local;
    local.write("notes.txt", "one\ntwo\r\n");
    const std::string url = "ftp://tavlin:s3cret@127.0.0.1:" + server.portText().toStdString() + "/";
    for (int run = 0; run < 2; ++run) {
        const CliRun put = runCli({"--ascii", url, "put", local.file("notes.txt"), "notes.txt"});
        EXPECT_EQ(put.status, 0) << put.err;
    }
    EXPECT_TRUE(server.failure().isEmpty()) << server.failure().toStdString();
    EXPECT_EQ(server.receivedData(), QByteArray("one\ntwo\r\none\r\ntwo\r\n"));
}
