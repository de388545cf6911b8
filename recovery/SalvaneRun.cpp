#include "recovery/SalvaneRun.h"

#include "storage/MessageText.h"

void SalvaneRun::AppendLogMessage(unsigned number) {
    AppendLogLine(FindMessageText(number).value_or(u""));
}
