#pragma once
// The desktop stand-ins for the phone's pieces, attached to every session:
//  --android none|simulated   (default simulated, headless included, so that
//                              runs and traces show the advert calls; none is
//                              a build away from a phone: every call fails)
//  --store-platform MI|OPPO|VIVO  the platform the simulated side reports at launch
//  --ad-network ok|fail        the simulated ad network fills or fails every load

namespace flume {

class Session;

// Adds the session setup hook that attaches the stand-ins the options ask for.
void InstallStandIns();
// What that hook does, for one session.
void AttachStandIns(Session& session);

}  // namespace flume
