// Catching what a raise throws, for tests of the error reports.
#pragma once

#include <gtest/gtest.h>

#include "basics/Failure.h"

// Runs `raise` and returns the failure it throws (a failure of message 0 when none).
template <typename Raise>
basics::Failure Caught(Raise&& raise) {
    try {
        raise();
    } catch (const basics::Failure& failure) {
        return failure;
    }
    ADD_FAILURE() << "no basics::Failure was thrown";
    return basics::Failure(0);
}

// Runs `raise` and tells whether it threw the missing-text error with its exact text.
template <typename Raise>
bool ThrowsMissingText(Raise&& raise) {
    try {
        raise();
    } catch (const basics::MissingTextError& error) {
        return error.Text() == u"Error:LoadString:Cannot Load Resource String";
    } catch (...) {
        return false;
    }
    return false;
}
