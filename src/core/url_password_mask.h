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
    // A bracketed host comes first: there is no log-in part before it.
    if (start < text.size() && text[start] == '[')
        return text;
    // The log-in part ends at the last "@" of the whole text, not at the
    // first "/": a password typed as it is may hold "/", "@", ":" or "%",
    // and a text that does not parse (what error messages quote) tells
    // nothing more. A path holding "@" after a port is masked as well; a
    // few characters too many hidden do no harm, one shown does.
    const std::size_t at = text.rfind('@');
    if (at == std::string::npos || at < start)
        return text;
    const std::size_t colon = text.find(':', start);
    if (colon == std::string::npos || colon > at)
        return text;
    // A ":" behind a "/" is in a path: the user name holds no "/".
    if (text.find('/', start) < colon)
        return text;
    text.replace(colon + 1, at - colon - 1, "****");
    return text;
}
