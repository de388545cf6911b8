#include "recovery/SalvaneRun.h"

#include "shell/MessageText.h"

void SalvaneRun::AppendLogMessage(unsigned number) {
    AppendLogLine(FindMessageText(number).value_or(u""));
}
