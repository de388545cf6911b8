// The converter's check against the conversion, on projects made at random of every kind a
// conversion meets (RandomProject.h), now and then left as a killed conversion leaves them:
// for each, the check's verdict, log and changes are what the conversion then does,
// also on a disk that fills up.
#include <gtest/gtest.h>

#include "conversion_fixture.h"
#include "support/check_sweep.h"

namespace {

TEST(ConversionCheckAgreement, TheCheckForetellsTheConversionOfEveryProject) {
    ConversionMessages messages;
    ExpectTheCheckForetellsEveryRun(CheckedProgram::Conversion);
}

TEST(ConversionCheckAgreement, TheCheckForetellsTheRunsThatFindNoRoom) {
    ConversionMessages messages;
    ExpectTheCheckForetellsEveryRunOnAFullDisk(CheckedProgram::Conversion);
}

}  // namespace
