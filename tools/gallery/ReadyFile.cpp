/*
 * Measures a shown window and reports it to the waiting script in a small text file, and builds
 * paths next to the program. WriteReady fills a temporary file from the window, its pictures and
 * LayoutProblems, and the final rename is the signal.
 */
#include "ReadyFile.h"

#include <commctrl.h>

#include <cstdio>

#include "LayoutCheck.h"
#include "resources/ResourceIds.h"

namespace {

const int kPictures[] = {IDB_ALIGN_INTRO, IDB_CLEAN_INTRO, IDB_ALIGN_RESULT, IDB_CLEAN_RESULT};

}  // namespace

std::wstring BesideProgram(const wchar_t* name)
{
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring folder(program);
    // Keeps the last separator; without one, npos + 1 is 0 and the whole path goes, leaving the
    // bare name.
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return folder + name;
}

bool WriteReady(const std::wstring& file, HWND window)
{
    RECT r = {};
    GetWindowRect(window, &r);
    FILE* out = _wfopen((file + L".part").c_str(), L"w");
    if (!out)
        return false;
    fprintf(out, "%ld %ld %ld %ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
    for (int id : kPictures) {
        HWND control = GetDlgItem(window, id);
        if (!control)
            continue;
        BITMAP shape = {};
        auto bitmap = reinterpret_cast<HBITMAP>(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
        // A control without a readable bitmap is still listed, with the size 0 0.
        if (!bitmap || !GetObjectW(bitmap, sizeof(shape), &shape))
            shape = BITMAP{};
        RECT area = {};
        GetClientRect(control, &area);
        fprintf(out, "picture %d %ld %ld %ld %ld\n", id, shape.bmWidth, shape.bmHeight, area.right, area.bottom);
    }
    // Of the property sheet, the page is the module's.
    HWND page = reinterpret_cast<HWND>(SendMessageW(window, PSM_GETCURRENTPAGEHWND, 0, 0));
    for (const std::string& problem : LayoutProblems(page ? page : window))
        fprintf(out, "layout %s\n", problem.c_str());
    fclose(out);
    // The file is closed first, so its text is complete when the name appears.
    return MoveFileExW((file + L".part").c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}
