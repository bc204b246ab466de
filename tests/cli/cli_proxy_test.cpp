// tavlinftp-cli through a real SOCKS 5 server to the real FTP server.
#include "cli/cli_options.h"
#include "cli_run.h"
#include "fixtures/socks_proxy_server.h"
#include "core/text_line_list.h"
#include "sites/proxy_file.h"

#include <QHostAddress>
#include <QTcpServer>

#include <filesystem>

#include <gtest/gtest.h>

namespace {

std::string fiveMebibytes()
{
    std::string bytes(5 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7919 + i / 4093) % 256);
    return bytes;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(CliProxyOptions, OptionsAndEnvironmentUrlsNameTheProxy)
{
    std::string error;
    auto options = ParseCliOptions({"--socks5", "gw.example:1081", "--socks4a", "tunnel.example:9050", "ftp://h", "ls"},
                                   error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->proxyGiven);
    EXPECT_EQ(options->proxy.kind, FtpProxyKind::Socks4A);
    EXPECT_EQ(options->proxy.host, "tunnel.example");
    EXPECT_EQ(options->proxy.port, "9050");
    EXPECT_TRUE(options->proxy.NamesGoToProxy());
    // The environment does not override an option.
    ASSERT_TRUE(ResolveProxy(*options, "socks5://other:1", nullptr, error));
    EXPECT_EQ(options->proxy.host, "tunnel.example");

    options = ParseCliOptions({"--socks5", "gw.example", "ftp://h", "ls"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->proxy.port, "1080");
    EXPECT_FALSE(options->proxy.NamesGoToProxy());
    for (const char* bad : {":1080", "gw.example:0", "gw.example:70000", "gw.example:x"})
        EXPECT_FALSE(ParseCliOptions({"--socks4", bad, "ftp://h", "ls"}, error)) << bad;

    // all_proxy before ALL_PROXY; user and password from the URL, decoded.
    options = ParseCliOptions({"ftp://h", "ls"}, error);
    ASSERT_TRUE(options);
    ASSERT_TRUE(ResolveProxy(*options, "socks5h://me:p%40ss@gw.example:1082", "socks4://up.example", error));
    EXPECT_EQ(options->proxy.kind, FtpProxyKind::Socks5);
    EXPECT_TRUE(options->proxy.NamesGoToProxy());
    EXPECT_EQ(options->proxy.user, "me");
    EXPECT_EQ(options->proxy.password, "p@ss");
    EXPECT_EQ(options->proxy.port, "1082");

    options = ParseCliOptions({"ftp://h", "ls"}, error);
    ASSERT_TRUE(ResolveProxy(*options, "", "socks4://up.example", error));
    EXPECT_EQ(options->proxy.kind, FtpProxyKind::Socks4);
    EXPECT_EQ(options->proxy.port, "1080");

    // A proxy the tool cannot speak to is refused, never bypassed.
    options = ParseCliOptions({"ftp://h", "ls"}, error);
    EXPECT_FALSE(ResolveProxy(*options, nullptr, "http://web-proxy:3128", error));
    EXPECT_NE(error.find("ALL_PROXY"), std::string::npos) << error;
}

// The proxy's outgoing connections come from 127.0.0.2 and the server
// accepts data connections only from its control connection's address, so
// a data connection made around the proxy would be refused.
TEST_F(CliAgainstServer, LoginListAndRoundTripThroughAnAuthenticatingProxy)
{
    SocksProxyServer proxy("pxuser", "pxpass", "127.0.0.2");
    ASSERT_TRUE(proxy.started()) << "microsocks could not be started";
    const std::string bytes = fiveMebibytes();
    local.write("big.bin", bytes);
    const CliEnvironment viaUrl{{"ALL_PROXY", QString::fromStdString("socks5h://pxuser:pxpass@127.0.0.1:" +
                                                                     proxy.portText())}};

    CliRun put = runCli({url(), "put", local.file("big.bin"), "big.bin"}, viaUrl);
    ASSERT_EQ(put.status, 0) << put.err;
    EXPECT_EQ(root.read("site/big.bin"), bytes);

    // Asked for active mode, the tool still goes passive and says why once.
    CliRun get = runCli({"--active", "-v", url(), "get", "big.bin", local.file("back.bin")}, viaUrl);
    ASSERT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(local.read("back.bin"), bytes);
    EXPECT_EQ(occurrences(get.err, "through a SOCKS proxy the server cannot connect back"), 1u) << get.err;
    EXPECT_EQ(get.err.find("PORT "), std::string::npos) << get.err;

    CliRun list = runCli({"--socks5", "127.0.0.1:" + proxy.portText(), url(), "ls"},
                         {{"all_proxy", "socks5://wrong:wrong@127.0.0.1:1"}});
    // --socks5 names no user, and this proxy wants one.
    EXPECT_EQ(list.status, 1);
    EXPECT_NE(list.err.find("authentification method not acceptable"), std::string::npos) << list.err;

    list = runCli({url(), "ls"}, {{"all_proxy", QString::fromStdString("socks5://pxuser:pxpass@127.0.0.1:" +
                                                                       proxy.portText())}});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("big.bin"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("index.html"), std::string::npos) << list.out;

    CliRun refused = runCli({url(), "ls"}, {{"ALL_PROXY", QString::fromStdString("socks5h://pxuser:nope@127.0.0.1:" +
                                                                                  proxy.portText())}});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("socks authentication failed"), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.empty()) << refused.out;
}

// A proxy that cannot be reached is named with its own address and port,
// never taken for the FTP server refusing.
TEST_F(CliAgainstServer, AProxyThatRefusesTheConnectionIsNamedWithItsPort)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const std::string deadPort = std::to_string(probe.serverPort());
    probe.close();
    const CliRun run = runCli({"--socks5", "127.0.0.1:" + deadPort, url(), "ls"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("SOCKS proxy 127.0.0.1:" + deadPort + ": Connection refused"), std::string::npos)
        << run.err;
}

// A WebWatch run from the command line goes through the proxy the window
// was set to use, kept in the data directory.
TEST_F(CliAgainstServer, AWebwatchRunUsesTheProxyOfItsDataDirectory)
{
    SocksProxyServer proxy("pxuser", "pxpass", "127.0.0.2");
    ASSERT_TRUE(proxy.started()) << "microsocks could not be started";
    TempDir data;
    local.write("page.html", "<p>page</p>");
    std::vector<std::string> lines{"1", "Site", "0", "0"};
    for (const std::string& line : {local.file("page.html"), std::string("127.0.0.1"), server.user(),
                                    server.password(), server.portText(), std::string("/site"),
                                    std::string("page.html"), std::string("0"), std::string("May")})
        lines.push_back(" " + line);
    ASSERT_TRUE(TextLineList(lines).saveToFile(data.file("wbprj.dfd")));
    FtpProxy setting;
    setting.kind = FtpProxyKind::Socks5;
    setting.host = "127.0.0.1";
    setting.port = proxy.portText();
    setting.user = "pxuser";
    setting.password = "wrong";
    ASSERT_EQ(proxy_file::storeProxy(data.file("prox.dfd"), setting), proxy_file::StoreResult::Saved);

    // The proxy turns the run away: nothing reaches the server by another way.
    const CliRun refused = runCli({"webwatch", "--data-dir", data.path()});
    EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
    EXPECT_FALSE(std::filesystem::exists(root.file("site/page.html")));

    setting.password = "pxpass";
    ASSERT_EQ(proxy_file::storeProxy(data.file("prox.dfd"), setting), proxy_file::StoreResult::Saved);
    const CliRun run = runCli({"webwatch", "--data-dir", data.path(), "--active"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(root.read("site/page.html"), "<p>page</p>");
}
