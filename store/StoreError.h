#pragma once

#include <stdexcept>
#include <string>

// Raised by the store for any database failure; windows catch it and talk to the user.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string& what, int code = 0)
        : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};
