// What the recovery tool's tests share: short texts for the messages the run logs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "recovery/Recovery.h"
#include "support/log_recorder.h"
#include "support/message_fixture.h"

// Installs texts "T<number>" for every message the run logs, and a file-error format.
class RecoveryMessages : public ScopedTestMessages {
  public:
    RecoveryMessages()
        : ScopedTestMessages({{250, u"T250"},    {251, u"T251"},       {253, u"T253"},
                              {254, u"T254"},    {255, u"T255"},       {256, u"T256 %hs(%d)"},
                              {257, u"T257"},    {260, u"T260 %s"},    {300, u"T300"},
                              {301, u"T301"},    {302, u"T302"},       {309, u"T309"},
                              {303, u"T303 %s"}, {320, u"T320"},       {325, u"T325"},
                              {326, u"T326"},    {327, u"T327 %s %u"}, {328, u"T328 %s"},
                              {329, u"T329 %s"}, {330, u"T330 %s"},    {331, u"T331 %s"},
                              {332, u"T332 %s"}, {333, u"T333 %s"},    {334, u"T334"},
                              {335, u"T335 %s"}, {261, u"T261"},       {262, u"T262 %u.%u %u.%u"},
                              {270, u"T270"},    {271, u"T271"},       {272, u"T272"},
                              {273, u"T273"},    {274, u"T274"},       {275, u"T275"},
                              {276, u"T276"},    {277, u"T277"},       {278, u"T278"},
                              {279, u"T279"},    {280, u"T280"},       {281, u"T281 %d"}}) {}
};

// The message and the path of a failure of the key-file repair.
struct RepairFailure {
    unsigned message = 0;
    std::u16string path;
    bool operator==(const RepairFailure&) const = default;
};

// Repairs the key files of a project on the disk; the failure that stopped it, if any.
std::optional<RepairFailure> RepairKeys(const std::u16string& project);
