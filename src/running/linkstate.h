// The state of the office's link with the Chief of one area, stepped by the
// network engine.
#pragma once

enum LinkState {
    LinkIdle = 0,                // no Chief
    LinkConnected = 1,           // a Chief has become present; wait
    LinkAskWettkampf = 2,        // ask the Chief for its competition
    LinkCheckWettkampf = 3,      // a received competition is being compared
    LinkSendQuali = 4,           // send the qualification points
    LinkWaitQuali = 5,           // wait
    LinkAskErgebnisList = 6,     // ask the Chief for its results list
    LinkCheckErgebnisList = 7,   // a received results list is being compared
    LinkSyncWertungen = 8,       // missing sheets go to the Chief, then ask for all sheets
    LinkReady = 9,               // operational
    LinkUnusable = 10            // the Chief is not used
};
