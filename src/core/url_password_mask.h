#pragma once

#include <string>
#include <string_view>

// A URL as it may be shown or logged: the password of its log-in part
// ("scheme://user:password@host...") written "****". Text without a log-in
// part, or with a user and no password, comes back as it is. Works on text
// that does not parse as a URL too (a bad port, an open "["), since that is
// exactly what error messages quote. Header-only: the FTP layer, which
// quotes host texts, links nothing of core.
inline std::string MaskUrlPassword(std::string_view url)
{
    std::string text(url);
    const std::size_t slashes = text.find("//");
    const std::size_t start = slashes == std::string::npos ? 0 : slashes + 2;
    // The log-in part ends at the last "@" before the path: a user name
    // that is a mail address may hold another one.
    const std::size_t pathStart = text.find('/', start);
    const std::size_t end = pathStart == std::string::npos ? text.size() : pathStart;
    const std::size_t at = end == 0 ? std::string::npos : text.rfind('@', end - 1);
    if (at == std::string::npos || at < start)
        return text;
    const std::size_t colon = text.find(':', start);
    if (colon == std::string::npos || colon > at)
        return text;
    text.replace(colon + 1, at - colon - 1, "****");
    return text;
}
