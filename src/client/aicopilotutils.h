#pragma once

#include <QString>

// One diagnostic record of a copilot operation.
struct CopilotStateRecord
{
    bool success = false;
    QString copilotId;
    QString data;
    QString errorCode;
    QString errorMessage;
    QString method;
};

class AICopilotUtils
{
public:
    // Logs the record under "AICopilotUtils" and posts it as "copilot_staterecord".
    static void recordCopilotState(const CopilotStateRecord& record);
};
