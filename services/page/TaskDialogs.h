#pragma once
#include <windows.h>

class CServicesPage;
struct SrvChainEntry;

// Dialog procedures of the modal task dialogs. A dialog procedure must be a
// plain function, so each thunk finds its page through the page chain (by the
// dialog window recorded at WM_INITDIALOG) and forwards to the page's own
// procedure for that dialog. Messages that arrive before WM_INITDIALOG, or for
// a dialog that could not be recorded, get FALSE.
INT_PTR CALLBACK AlignIntroThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);   // 264
INT_PTR CALLBACK AlignSelectThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);  // 265
INT_PTR CALLBACK AlignResultThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);  // 266
INT_PTR CALLBACK CleanIntroThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);   // 267
INT_PTR CALLBACK CleanResultThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);  // 288

// At WM_INITDIALOG (lParam = the page) records the dialog in the page's chain
// entry, or ends the dialog with IDCANCEL when it cannot; for every message,
// returns the entry of the page whose recorded dialog is this window, held
// for the call (give it back through a CPageHold), or null.
SrvChainEntry* FindTaskDialogPage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
