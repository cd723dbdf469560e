#pragma once

#include "store/StoreError.h"

// Runs a unit of work that opens and ends its own transaction, again when another till's
// transaction got in its way (the server then undid all of it), up to `attempts` times in all.
// Any other failure, and the last conflict, goes to the caller.
template <typename Work> auto retryingConflicts(Work&& work, int attempts = 3) {
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const StoreError& error) {
            if (error.cause() != StoreError::Cause::Conflict || attempt >= attempts)
                throw;
        }
    }
}
