// The one argument of an Android host call: a text, a whole number, or a game function.
// A game function travels to the host as an integer handle that the bridge issues for it;
// the host can later call the function through that handle with one text.
#pragma once

#include <functional>
#include <string>
#include <variant>

namespace host {

// A game function the host may call back with one text.
using GameFunction = std::function<void(const std::string&)>;

class AndroidArg {
public:
    enum class Kind { text, number, function };

    static AndroidArg ofText(std::string text);
    static AndroidArg ofNumber(int number);
    static AndroidArg ofFunction(GameFunction function);

    Kind kind() const;
    // The text; empty unless kind() is text.
    const std::string& text() const;
    // The number; 0 unless kind() is number.
    int number() const;
    // The function; empty unless kind() is function.
    const GameFunction& function() const;

private:
    explicit AndroidArg(std::variant<std::string, int, GameFunction> value);
    std::variant<std::string, int, GameFunction> value_;
};

}  // namespace host
