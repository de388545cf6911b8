// Catching what a raise throws, for tests of the error reports.
#pragma once

#include <gtest/gtest.h>

#include "storage/XeException.h"

// Runs `raise` and returns the CXeMiscException it throws.
template <typename Raise>
storage::CXeMiscException Caught(Raise&& raise) {
    try {
        raise();
    } catch (const storage::CXeMiscException& error) {
        return error;
    }
    ADD_FAILURE() << "no storage::CXeMiscException was thrown";
    return {};
}

// Runs `raise` and tells whether it threw the missing-text error with its exact text.
template <typename Raise>
bool ThrowsMissingText(Raise&& raise) {
    try {
        raise();
    } catch (const storage::XeMissingTextError& error) {
        return error.Text() == u"Error:LoadString:Cannot Load Resource String";
    } catch (...) {
        return false;
    }
    return false;
}
