#pragma once

#include "Core/Command/OrvaneService.h"

// The service with its repair steps opened up, for tests that run one step at a time.
class OrvaneServiceRepairSteps : public OrvaneService
{
public:
    using OrvaneService::OrvaneService;
    using OrvaneService::forceKillGatewayProcesses;
    using OrvaneService::repairConfigFile;
    using OrvaneService::repairRequiredGatewaySettings;
    using OrvaneService::reportNodeRuntimeSupport;
    using OrvaneService::truncateOversizedLogs;
};
