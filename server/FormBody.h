// A request body of form fields (application/x-www-form-urlencoded): name=value pairs joined
// by '&', '+' for a space and %XX for any byte. Parsing is strict: a broken escape, a pair
// without '=', an empty name or a field given twice make the whole form unreadable, since
// guessing which value was meant could store something the client did not send.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rankserver {

class FormBody {
public:
    // The fields of `body`, or an error text.
    static std::optional<FormBody> parse(std::string_view body, std::string& error);

    // The field's decoded value, or nothing when it was not sent.
    const std::string* find(std::string_view name) const;
    std::size_t size() const { return fields_.size(); }

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace rankserver
