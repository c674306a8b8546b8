/*
 * Runs a modal dialog built from a template in memory and feeds it a list of messages. A
 * ProbeContext on the stack of RunProbeDialog carries handler, posts and results; the dialog
 * reaches it through DWLP_USER until the modal call returns. WM_PROBE_POST carries the index of
 * the next post in wParam, and an index past the last post ends the dialog.
 */
#include "ProbeDialog.h"

namespace {

constexpr UINT WM_PROBE_POST = WM_APP + 1;

struct ProbeContext {
    const ProbeHandler* handler;
    const std::vector<ProbePost>* posts;
    ProbeRun run;
};

INT_PTR CALLBACK ProbeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    // Null until WM_INITDIALOG has stored the context, so earlier messages such as WM_SETFONT
    // answer FALSE and do not reach the handler.
    auto* context = reinterpret_cast<ProbeContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!context)
        return FALSE;
    if (message == WM_PROBE_POST) {
        size_t index = wParam;
        if (index >= context->posts->size()) {
            EndDialog(dialog, PROBE_STILL_OPEN);
            return TRUE;
        }
        const ProbePost& post = (*context->posts)[index];
        context->run.results.push_back((*context->handler)(dialog, post.message, post.wParam, post.lParam));
        // Queued after the handler has returned, which keeps the posts in order: with two posts
        // the indexes run 0, 1, 2, and 2 ends the dialog.
        PostMessageW(dialog, WM_PROBE_POST, index + 1, 0);
        return TRUE;
    }
    INT_PTR result = (*context->handler)(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG)
        PostMessageW(dialog, WM_PROBE_POST, 0, 0);
    return result;
}

// DLGTEMPLATE, then no menu, the default class and the title, WORD aligned.
struct alignas(4) ProbeTemplate {
    DLGTEMPLATE header;
    WORD menu;
    WORD windowClass;
    wchar_t title[6];
};

}  // namespace

ProbeRun RunProbeDialog(const ProbeHandler& handler, const std::vector<ProbePost>& posts)
{
    static const ProbeTemplate probe = {
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 0, 120, 60}, 0, 0, L"Probe"};
    ProbeContext context{&handler, &posts, {0, {}}};
    context.run.ended = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &probe.header, nullptr, ProbeProc,
                                                reinterpret_cast<LPARAM>(&context));
    return context.run;
}
