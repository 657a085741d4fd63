// The toolkit's set-up and its log. An embedding game calls OrvendelInit once with its
// application tag; the rank client sends that tag with every request, and every toolkit
// module writes its lines through braskLog.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace orvendel {

// The application tag sent to the rank service: empty until OrvendelInit stores one.
extern std::string appTag;

// Stores the application tag and the log switch; a later call replaces both. The log is on
// while the switch is unset (no call yet, or a call without it) or true; false silences it.
void OrvendelInit(std::string packAgeName, std::optional<bool> showLog = std::nullopt);

// Whether braskLog writes lines now.
bool braskLogEnabled();

// Writes the console line "braskLog   " followed by `str`, while the log is on; control
// bytes and broken UTF-8 in `str` are written as \xNN (engine::printableText).
void braskLog(std::string_view str);

// A number is written in decimal (integers as integers, others in their shortest form that
// reads back the same). Only the first argument is written; further ones are ignored.
template <class T, class... Ignored>
requires std::is_arithmetic_v<T> &&
    (!std::is_same_v<T, bool>)void braskLog(T number, const Ignored&...) {
    char text[64];
    auto end = std::to_chars(text, text + sizeof text, number).ptr;
    braskLog(std::string_view(text, static_cast<size_t>(end - text)));
}

template <class First, class... Ignored>
requires std::is_convertible_v<const First&, std::string_view> &&
    (sizeof...(Ignored) > 0) void braskLog(const First& str, const Ignored&...) {
    braskLog(std::string_view(str));
}

}  // namespace orvendel
