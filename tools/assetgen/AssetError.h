// A damaged or missing asset source: the generator reports it in one line and goes on.
#pragma once

#include <stdexcept>
#include <string>

namespace assetgen {

class AssetError : public std::runtime_error {
public:
    explicit AssetError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace assetgen
