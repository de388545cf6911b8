/*
 * Looks up a numbered message's text for the run's log, giving an empty line when the library
 * lacks it.
 */
#include "recovery/SalvaneRun.h"

#include "storage/MessageText.h"

namespace recovery {

using storage::FindMessageText;

void SalvaneRun::AppendLogMessage(unsigned number) {
    AppendLogLine(FindMessageText(number).value_or(u""));
}

}  // namespace recovery
