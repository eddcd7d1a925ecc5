#pragma once

// The step at which a gateway setting failed to come into force.
enum class SafeGatewayConfigurationStep { WriteDeferralTimeout, VerifyDeferralTimeout, WriteDMScope, VerifyDMScope };
