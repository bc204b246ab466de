#pragma once

#include <optional>
#include <string>

class TCustomSocksWSocket;

// The error codes a connection failed by the SOCKS layer ends with.
inline constexpr int kFirstSocksError = 20001;
inline constexpr int kLastSocksError = 20017;

enum class FtpProxyKind { None, Socks4, Socks4A, Socks5 };

// The SOCKS proxy an FTP client reaches its server through. It is applied to
// the control connection and to every data connection; the sockets forget
// their proxy on each close, so it is applied again before each connect.
struct FtpProxy {
    FtpProxyKind kind = FtpProxyKind::None;
    std::string host;
    std::string port = "1080";
    // SOCKS 5: user and password, offered when the user is not empty.
    // SOCKS 4 and 4A: the user id sent with the request.
    std::string user;
    std::string password;
    // SOCKS 5 only: the proxy looks the server's name up. When false the
    // name is looked up here and the proxy is handed the address.
    bool proxyResolvesNames = true;

    bool Enabled() const { return kind != FtpProxyKind::None && !host.empty(); }
    // Whether the server's name goes to the proxy unresolved (SOCKS 4A and
    // SOCKS 5 with proxyResolvesNames); no local lookup is made for it then.
    bool NamesGoToProxy() const;
    // The socket's SOCKS level: "4", "4A" or "5".
    std::string Level() const;
    // Sets the socket's SOCKS properties, or clears them when no proxy is
    // set. The socket must be closed.
    void ApplyTo(TCustomSocksWSocket& socket) const;

    friend bool operator==(const FtpProxy&, const FtpProxy&) = default;
};

// "HOST:PORT" (the port may be left out: 1080) for the given kind.
std::optional<FtpProxy> ParseProxyHostPort(FtpProxyKind kind, const std::string& text, std::string& error);

// A proxy URL: socks4://, socks4a://, socks5:// (name looked up here) or
// socks5h:// (name looked up by the proxy), with an optional user and
// password before the host: socks5h://user:password@host:port.
std::optional<FtpProxy> ParseProxyUrl(const std::string& text, std::string& error);
