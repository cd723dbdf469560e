#pragma once

#include <stdexcept>
#include <string>

// A backup or restore that did not happen; its text says why, for the owner.
class BackupError : public std::runtime_error {
public:
    explicit BackupError(const std::string& what) : std::runtime_error(what) {}
};
