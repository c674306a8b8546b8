#pragma once

// Dispatches every message waiting for the thread, so that its windows stay
// alive while a page is being drawn. Returns 0.
int PumpMessages();
