/*
 * Holds one shared log, built thread-safely at the first call.
 */
#include "Features/Markdown/ChatRenderPerfLog.h"

const PhaseLog &chatRenderPerfLog()
{
    static const PhaseLog log("SessionSwitchPerformance");
    return log;
}
