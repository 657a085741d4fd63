// The body of an application/x-www-form-urlencoded request: name=value pairs joined by '&',
// every byte outside the unreserved set (A-Z a-z 0-9 - . _ ~) written as %XX. UTF-8 text
// goes byte for byte, so a server decodes exactly the text it was given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct FormField {
    std::string name;
    std::string value;
    friend bool operator==(const FormField&, const FormField&) = default;
};

using FormFields = std::vector<FormField>;

// `text` with every byte but the unreserved ones as %XX (upper-case hex digits).
std::string percentEncode(std::string_view text);
// The fields in the order given: "a=1&b=x%20y".
std::string formEncode(const FormFields& fields);

}  // namespace engine
