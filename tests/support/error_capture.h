// Catching what a raise throws, for tests of the error reports.
#pragma once

#include <gtest/gtest.h>

#include "basics/XeException.h"

// Runs `raise` and returns the CXeMiscException it throws.
template <typename Raise>
basics::CXeMiscException Caught(Raise&& raise) {
    try {
        raise();
    } catch (const basics::CXeMiscException& error) {
        return error;
    }
    ADD_FAILURE() << "no basics::CXeMiscException was thrown";
    return {};
}

// Runs `raise` and tells whether it threw the missing-text error with its exact text.
template <typename Raise>
bool ThrowsMissingText(Raise&& raise) {
    try {
        raise();
    } catch (const basics::XeMissingTextError& error) {
        return error.Text() == u"Error:LoadString:Cannot Load Resource String";
    } catch (...) {
        return false;
    }
    return false;
}
