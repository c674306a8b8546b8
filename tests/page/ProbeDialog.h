#pragma once
#include <windows.h>

#include <functional>
#include <vector>

// A real modal dialog without controls, for driving dialog procedures the way
// the dialog manager does. Its procedure hands every message to the handler.
// After WM_INITDIALOG it delivers the posts one at a time, each through the
// message queue and only once the one before was handled, and records what the
// handler returned for each; after the last post it ends itself with
// PROBE_STILL_OPEN, unless something ended it before.
constexpr INT_PTR PROBE_STILL_OPEN = 77;

struct ProbePost {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct ProbeRun {
    INT_PTR ended;                 // what DialogBoxIndirectParamW returned
    std::vector<INT_PTR> results;  // the handler's answer to each post delivered
};

using ProbeHandler = std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>;

ProbeRun RunProbeDialog(const ProbeHandler& handler, const std::vector<ProbePost>& posts);

inline ProbePost Click(WORD id, WORD code = BN_CLICKED)
{
    return {WM_COMMAND, MAKEWPARAM(id, code), 0};
}
