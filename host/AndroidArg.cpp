/*
 * Holds one of three kinds of value in a variant, and the type held is the only record of the
 * kind. Values come in through the named makers, and a reader asked for another kind gives an
 * empty value or 0 instead of throwing.
 */
#include "host/AndroidArg.h"

#include <utility>

namespace host {

AndroidArg::AndroidArg(std::variant<std::string, int, GameFunction> value)
    : value_(std::move(value)) {}

AndroidArg AndroidArg::ofText(std::string text) {
    return AndroidArg(std::move(text));
}
AndroidArg AndroidArg::ofNumber(int number) {
    return AndroidArg(number);
}
AndroidArg AndroidArg::ofFunction(GameFunction function) {
    return AndroidArg(std::move(function));
}

AndroidArg::Kind AndroidArg::kind() const {
    if (std::holds_alternative<std::string>(value_)) return Kind::text;
    if (std::holds_alternative<int>(value_)) return Kind::number;
    // What is left is a function; a fourth type in the variant would need its own test above.
    return Kind::function;
}

const std::string& AndroidArg::text() const {
    // Static, because the reference returned must outlive the call.
    static const std::string none;
    const auto* t = std::get_if<std::string>(&value_);
    return t ? *t : none;
}

int AndroidArg::number() const {
    const auto* n = std::get_if<int>(&value_);
    return n ? *n : 0;
}

const GameFunction& AndroidArg::function() const {
    static const GameFunction none;
    const auto* f = std::get_if<GameFunction>(&value_);
    return f ? *f : none;
}

}  // namespace host
