// The host text as users type it and files store it: a scheme, a port and a
// directory taken apart in one place, bad texts refused before any
// connection, and the port written in the text used over the port setting.
#include "fixtures/local_ftp_server.h"
#include "ftp/ftp_host_scheme.h"
#include "ftp_event_log.h"
#include "net/socket_errors.h"
#include "support/temp_dir.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Done = std::pair<TFtpRequest, int>;

struct Expected {
    const char* text;
    const char* host;
    const char* port;
    const char* path;
    bool tls;
};

}  // namespace

TEST(FtpHostAddress, SchemesPortsAndDirectoriesAreTakenApartAndBadTextsSayWhy)
{
    const Expected good[] = {
        // Stored texts of every earlier kind read as they always did.
        {"ftp.example.org", "ftp.example.org", "", "", false},
        {"::1", "::1", "", "", false},
        {"host:21", "host:21", "", "", false},   // no scheme: taken whole, as before
        {"ftpes://ftp.example.org", "ftp.example.org", "", "", true},
        {"FTPES://Ftp.Example.org/", "Ftp.Example.org", "", "", true},
        {"ftp://ftp.example.org//", "ftp.example.org", "", "", false},
        {"ftpes://::1", "::1", "", "", true},
        // Port and directory after the host.
        {"ftpes://ftp.example.org:2121", "ftp.example.org", "2121", "", true},
        {"ftp://ftp.example.org:021/pub/www/", "ftp.example.org", "21", "/pub/www", false},
        {"ftpes://h/a b/", "h", "", "/a b", true},
        {"ftp://[::1]:65535/x", "::1", "65535", "/x", false},
        {"ftpes://[fe80::1]", "fe80::1", "", "", true},
    };
    for (const Expected& e : good) {
        SCOPED_TRACE(e.text);
        const FtpHostAddress address = ParseFtpHost(e.text);
        EXPECT_EQ(address.error, "");
        EXPECT_EQ(address.host, e.host);
        EXPECT_EQ(address.port, e.port);
        EXPECT_EQ(address.path, e.path);
        EXPECT_EQ(address.tlsRequired, e.tls);
    }

    const std::pair<const char*, const char*> bad[] = {
        {"ftpes://", "names no host"},
        {"ftp:///pub", "names no host"},
        {"ftpes://:21", "names no host"},
        {"ftp://[]:21", "names no host"},
        {"ftp://host:", "\"\" where a port number from 1 to 65535 belongs"},
        {"ftpes://host:ftp", "\"ftp\" where a port number"},
        {"ftp://host:-1", "\"-1\" where a port number"},
        {"ftp://host:0", "\"0\" where a port number"},
        {"ftp://host:65536", "\"65536\" where a port number"},
        {"ftp://host:99999999999999999999", "where a port number"},
        {"ftp://[::1", "no \"]\""},
        {"ftp://[::1]21", "has \"21\" after the IPv6 address"},
    };
    for (const auto& [text, why] : bad) {
        SCOPED_TRACE(text);
        const FtpHostAddress address = ParseFtpHost(text);
        EXPECT_NE(address.error.find(std::string("the host address \"") + text + "\""), std::string::npos)
            << address.error;
        EXPECT_NE(address.error.find(why), std::string::npos) << address.error;
        EXPECT_EQ(address.host, "");
    }

    // The text goes to the log: a log-in typed into it keeps its password.
    const FtpHostAddress login = ParseFtpHost("ftpes://me:pw@host");
    EXPECT_EQ(login.error, "the host address \"ftpes://me:****@host\" holds a log-in; the user name and password "
                           "have fields of their own");

    // What the command line builds from a URL's host reads back the same.
    for (const std::string host : {"ftp.example.org", "::1", "10.0.0.1"}) {
        for (const bool tls : {false, true}) {
            const FtpHostAddress address = ParseFtpHost(FtpHostText(host, tls));
            EXPECT_EQ(address.host, host);
            EXPECT_EQ(address.tlsRequired, tls);
            EXPECT_EQ(address.port, "");
        }
    }
}

TEST(FtpHostAddress, ThePortInTheHostTextWinsAndABadTextConnectsNowhere)
{
    TempDir root;
    LocalFtpServer server(root.path());
    ASSERT_TRUE(server.start()) << server.lastError();
    // A loopback port nobody listens on stands for a wrong port setting.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const std::string deadPort = std::to_string(probe.serverPort());
    probe.close();

    TFtpClient client;
    FtpEventLog log{client};
    const auto run = [&](void (TCustomFtpCli::*begin)()) {
        const std::size_t before = log.done.size();
        (client.*begin)();
        return log.waitDone(before + 1, 20000) ? log.done.back() : Done(ftpRqNone, -1);
    };

    pointAt(client, deadPort, server.user(), server.password());
    const std::string typed = "ftp://127.0.0.1:" + server.portText() + "/pub";
    client.SetHostName(typed);
    ASSERT_EQ(run(&TCustomFtpCli::BeginLogin), Done(ftpRqLogin, 0)) << client.ErrorMessage();
    EXPECT_EQ(client.HostName(), typed);   // kept as it was given
    EXPECT_EQ(client.Port(), deadPort);
    ASSERT_EQ(run(&TCustomFtpCli::BeginQuit), Done(ftpRqQuit, 0));

    // With the right port set, a bad text must still not reach the server.
    client.SetPort(server.portText());
    for (const std::string& text :
         std::vector<std::string>{"ftp://127.0.0.1:0", "ftp://:" + server.portText(), "ftpes://",
                                  "ftp://127.0.0.1:" + server.portText() + "x",
                                  // IPv4 only, for now: typed as a URL, bare, or bracketed.
                                  "ftp://[::1]:" + server.portText() + "/pub", "::1", "[::1]", "fe80::1%lo",
                                  "ftpes://[::ffff:127.0.0.1]"}) {
        SCOPED_TRACE(text);
        server.clearCommands();
        client.SetHostName(text);
        const Done done = run(&TCustomFtpCli::BeginLogin);
        EXPECT_EQ(done, Done(ftpRqLogin, WSAEINVAL));
        EXPECT_EQ(client.ErrorMessage().rfind("500 Cannot connect: the host address \"" + text + "\"", 0), 0u)
            << client.ErrorMessage();
        EXPECT_FALSE(client.Connected());
        EXPECT_EQ(client.State(), ftpStateReady);
        EXPECT_TRUE(server.commands().empty());
        if (text.find("::") != std::string::npos) {
            EXPECT_NE(client.ErrorMessage().find("is an IPv6 address, and Tavlin FTP connects over IPv4 only"),
                      std::string::npos)
                << client.ErrorMessage();
        }
    }

    // Nor a port setting that is no port (a URL's port 0 on the command
    // line ends up there): nothing is connected to.
    client.SetHostName("127.0.0.1");
    for (const std::string port : {"0", "00000", "65536"}) {
        SCOPED_TRACE(port);
        server.clearCommands();
        client.SetPort(port);
        EXPECT_EQ(run(&TCustomFtpCli::BeginLogin), Done(ftpRqLogin, WSAEINVAL));
        EXPECT_EQ(client.ErrorMessage(),
                  "500 Cannot connect: the port \"" + port + "\" is not a port number from 1 to 65535");
        EXPECT_FALSE(client.Connected());
        EXPECT_TRUE(server.commands().empty());
    }
    client.SetPort(server.portText());

    // And the client is fine for the next, good, text.
    EXPECT_EQ(run(&TCustomFtpCli::BeginLogin), Done(ftpRqLogin, 0)) << client.ErrorMessage();
}
