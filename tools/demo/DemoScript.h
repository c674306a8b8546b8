#pragma once
#include <string>

#include "DemoOptions.h"
#include "ScriptedUser.h"

// The scripted user's part of the demo, on the property sheet titled `sheet`:
// Align (208), "A&lign" in dialog 264, the chosen patterns and "C&ontinue" in
// 265, "&Done " in 266; then Clean (209), "C&lean" in 267, "P&rime" in 288;
// then OK on the sheet.
void WriteDemoScript(ScriptedUser& user, const std::wstring& sheet, const DemoOptions& options);

// The jobs the script has the page print, in their order, as the console
// names them: "the pattern page", ..., then nullptr.
extern const wchar_t* const DEMO_JOBS[];
