#pragma once

// Dispatches every message waiting for the thread, so that its windows stay
// alive while a page is being drawn. Returns 0.
//
// A WM_QUIT is not the job's to take: it is put back (PostQuitMessage with its
// exit code) so that the host's own loop ends as it was asked to, and the
// thread pumps nothing more until its next job starts (StartJobPumping); the
// job finishes as it would without the pump.
int PumpMessages();

// A new job on this thread: a WM_QUIT met in an earlier one stops none of its pumps.
void StartJobPumping();

// Whether a WM_QUIT waits for the thread. It is left in the queue: the host's
// own loop is the one to act on it.
bool QuitWaiting();
