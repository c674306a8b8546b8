#pragma once
#include <string>
#include <vector>

// The message boxes the Services module can show, each by a name: every
// printer state ("state-paused", ...) and every failure text with the reasons
// that go with it ("align-unreachable", "prime-refused", ...). Each is shown
// by the module's own code on a page of svcres.dll for "Virtual Inkjet", in
// English ("en") or in svcres.dll's German ("de").
std::vector<const wchar_t*> ModuleMessageNames();

// Shows message `name`, writes READY-FILE as for a dialog once it is drawn
// (see ReadyFile.h), and closes it when READY-FILE.done appears (or after a
// minute). 0 when it was shown and announced.
int ShowModuleMessage(const std::wstring& name, const std::wstring& language, const std::wstring& ready);
