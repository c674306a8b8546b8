#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "page/PmlServicesPage.h"

// A page whose tasks and task dialog procedures the test decides: the page
// core's own operations (PageDialogProc, RunTaskDialog, TaskDialogProc, the
// default jobs) run unchanged around them.
class ProbePage final : public CPmlServicesPage {
public:
    // Its tasks are the test's own: nothing of the driver is checked before them.
    template <class... Arguments>
    explicit ProbePage(Arguments&&... arguments) : CPmlServicesPage(std::forward<Arguments>(arguments)...)
    {
        alignParts = nullptr;
        cleanParts = nullptr;
    }

    void* DeletingDestructor(unsigned flags) override;
    int RunAlignTask(HWND owner) override;
    int RunCleanTask(HWND owner) override;
    BOOL OnOtherCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL AlignIntroProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL AlignSelectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL AlignResultProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL CleanIntroProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL CleanResultProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The base page's default jobs, which this class's base replaces.
    int DefaultAlignmentJob() { return CServicesPage::AlignmentJob(); }
    int DefaultAccuracyJob() { return CServicesPage::AccuracyJob(); }
    int DefaultCleanJob() { return CServicesPage::CleanJob(); }
    int DefaultPrimeJob() { return CServicesPage::PrimeJob(); }

    std::function<int(HWND)> alignTask = [](HWND) { return IDCANCEL; };
    std::function<int(HWND)> cleanTask = [](HWND) { return IDCANCEL; };
    std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> otherCommand = [](HWND, UINT, WPARAM, LPARAM) { return FALSE; };
    std::vector<HWND> alignOwners, cleanOwners;

    // Every message that reached one of the five task dialog procedures.
    struct Message {
        const char* procedure;
        HWND dialog;
        UINT message;
    };
    std::vector<Message> messages;
    // The buttons the task dialogs are answered with, one per dialog as it
    // initialises; a dialog beyond the list is cancelled, so nothing waits.
    std::vector<WORD> answers;

private:
    BOOL Record(const char* procedure, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
};
