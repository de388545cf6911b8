// The recovery's check against the recovery, on projects made at random of every kind a
// recovery meets (RandomProject.h): for each, the check's verdict, log and changes are
// what the recovery then does, also on a disk that fills up.
#include <gtest/gtest.h>

#include "recovery_fixture.h"
#include "support/check_sweep.h"

namespace {

TEST(RecoveryCheckAgreement, TheCheckForetellsTheRecoveryOfEveryProject) {
    RecoveryMessages messages;
    ExpectTheCheckForetellsEveryRun(CheckedProgram::Recovery);
}

TEST(RecoveryCheckAgreement, TheCheckForetellsTheRunsThatFindNoRoom) {
    RecoveryMessages messages;
    ExpectTheCheckForetellsEveryRunOnAFullDisk(CheckedProgram::Recovery);
}

}  // namespace
