// What the converter's tests share: texts for the messages the run logs, and checks of
// converted tables.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "conversion/Conversion.h"
#include "support/log_recorder.h"
#include "support/message_fixture.h"
#include "support/tree_snapshot.h"
#include "tools/fixtures/StoreBuilder.h"

// Installs short texts for the messages of the run, so a test can tell each message
// in a log line.
class ConversionMessages : public ScopedTestMessages {
  public:
    ConversionMessages()
        : ScopedTestMessages({{250, u"T250"},
                              {251, u"T251"},
                              {253, u"T253"},
                              {256, u"T256 %hs(%d)"},
                              {257, u"T257"},
                              {258, u"T258"},
                              {259, u"T259"},
                              {300, u"T300"},
                              {301, u"T301"},
                              {302, u"T302"},
                              {309, u"T309"},
                              {305, u"T305 %s"},
                              {306, u"T306"},
                              {307, u"T307"},
                              {320, u"T320"},
                              {321, u"T321"},
                              {322, u"T322"},
                              {323, u"T323 %s %u"},
                              {324, u"T324 %u %u %u %u"},
                              {325, u"T325"},
                              {326, u"T326"},
                              {261, u"T261"},
                              {262, u"T262 %u.%u %u.%u"},
                              {270, u"T270"},
                              {271, u"T271"},
                              {272, u"T272"},
                              {273, u"T273"},
                              {274, u"T274"},
                              {275, u"T275"},
                              {276, u"T276"},
                              {277, u"T277"},
                              {278, u"T278"},
                              {279, u"T279"},
                              {280, u"T280"},
                              {281, u"T281 %d"}}) {}
};

// The error report the run logs for `line`, message `number` and its arguments
// (with the texts that are installed).
std::u16string ErrorReport(int line, unsigned number, const std::vector<std::u16string>& paths,
                           unsigned cause = 0);

// Whether every non-empty record of the table, walked through its index, has version 5
// and a CRC-16 over its bytes 2 to L-1; `problem` says where not.
bool IsVersion5Table(const fixtures::Bytes& table, const fixtures::Bytes& index,
                     std::string* problem = nullptr);

// Whether `after` is `before` converted: every .vhtb and .vhix under its new name, the
// record tables (…4.vhtb, …5.vhtb) at version 5 with only their CRC and version bytes
// changed, everything else byte for byte, and no .vhod left. `problem` says what differs.
bool IsConversionOf(const TreeSnapshot& before, const TreeSnapshot& after, std::string& problem);
