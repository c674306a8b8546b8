// Figures for what the user waits for (nothing is asserted): the real
// services.dll in the host stand-in's property sheet, a scripted user running
// an alignment and a clean with a prime, the jobs going to the virtual printer
// and drawn by the reference renderer. Per figure the median of several runs,
// each with a fresh host and page (the renderer is loaded anew by each first
// alignment job), after one warm-up run that is printed apart:
//   - ServicesInit, and from it to the page's first paint;
//   - the click on the page's button to the task's first dialog shown, and
//     the clicks that print to the dialog that follows their jobs;
//   - the click on "A&lign", "Continue", "C&lean", "P&rime" to each job it
//     starts complete at the spooler (EndDocPrinter returned), split into the
//     time until the first spooler call (the dialog closing), the time in
//     spooler calls, in the reference renderer (less the spooler calls it
//     makes through the module's sink), in loading the renderer's DLLs, and
//     the module's own; the time in the
//     module's mutex calls (the page chain's lock, taken for every message of
//     the page and its dialogs) is shown apart;
//   - the longest stretch without a message pump while a page is rendered,
//     and the longest between two pumps;
//   - in one more run: the private bytes an open page adds to its host, and
//     the peak while the alignment task runs.
// Run in a prepared prefix with a running desktop (scripts/bench does it all):
//   . scripts/wine-env BUILD; wine BUILD/bin/bench_tasks.exe [runs] [--timeline]
// --timeline prints the events of the last timed run; --help prints the usage.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BenchArgs.h"
#include "BenchClock.h"
#include "ScriptedUser.h"
#include "ServicesHost.h"
#include "TaskTimeline.h"
#include "TestHost.h"
#include "resources/ResourceIds.h"

namespace {

const wchar_t ALIGN_INTRO[] = L"Align  Print Cartridges";  // 264, and 266 after the jobs
const wchar_t ALIGN_SELECT[] = L"Align Print Cartridges";  // 265
const wchar_t CLEAN_TITLE[] = L"Clean Print Cartridges";   // 267 and 288
constexpr DWORD STEP_MS = 60000;

// The jobs, in the order the script starts them, and the click that starts each.
enum Job { PATTERN_PAGE, VALUES, CHECK_PAGE, CLEANING, PRIME, JOBS };
const char* const JOB_NAMES[JOBS] = {"\"A&lign\" to the pattern page", "\"Continue\" to the values job",
                                     "\"Continue\" to the check page", "\"C&lean\" to the cleaning job",
                                     "\"P&rime\" to the prime job"};

// Dialogs shown after a click: the task's first, and the one after its jobs.
enum Shown { ALIGN_FIRST, CLEAN_FIRST, AFTER_PATTERN_PAGE, AFTER_CHECK_PAGE, AFTER_CLEANING, SHOWN };
const struct {
    const char* name;
    int control;
    const wchar_t* title;
} SHOWN_AFTER[SHOWN] = {
    {"page's Align button to dialog 264 shown", IDC_ALIGN_BUTTON, ALIGN_INTRO},
    {"page's Clean button to dialog 267 shown", IDC_CLEAN_BUTTON, CLEAN_TITLE},
    {"\"A&lign\" to dialog 265 shown", IDC_ALIGN, ALIGN_SELECT},
    {"\"Continue\" to dialog 266 shown", IDC_CONTINUE, ALIGN_INTRO},
    {"\"C&lean\" to dialog 288 shown", IDC_CLEAN, CLEAN_TITLE},
};

// The figures of one run, in seconds; a figure the run did not reach is negative.
struct RunFigures {
    bool ok = false;
    std::string problem;
    double init = -1;
    double firstPaint = -1;
    double shown[SHOWN] = {-1, -1, -1, -1, -1};
    double shownMutex[SHOWN] = {-1, -1, -1, -1, -1};   // of it in the module's mutex calls
    double job[JOBS] = {-1, -1, -1, -1, -1};           // click to EndDocPrinter returned
    double spooler[JOBS] = {-1, -1, -1, -1, -1};       // of it in spooler calls
    double closing[JOBS] = {-1, -1, -1, -1, -1};       // of it before the first spooler call: the dialog closing
    double closingMutex[JOBS] = {-1, -1, -1, -1, -1};  // of that in the module's mutex calls
    double renderer[JOBS] = {-1, -1, -1, -1, -1};      // in the renderer, less the calls it has the module make
    double loading[JOBS] = {-1, -1, -1, -1, -1};       // loading and freeing DLLs (the renderer's)
    // Without a pump while pages render: the pattern page job, and the values
    // job with the check page (one click starts both).
    double unpumped[2] = {-1, -1};
    const char* unpumpedWhere[2] = {"", ""};
    double betweenPumps[2] = {-1, -1};
    SIZE_T privateBefore = 0;
    SIZE_T privateOpen = 0;
    SIZE_T privatePeak = 0;
    std::vector<TaskEvent> events;
};

size_t ClickOn(const std::vector<TaskEvent>& events, int control, size_t from = 0)
{
    for (size_t i = from; i < events.size(); ++i) {
        if (events[i].kind == TaskEvent::Click && events[i].control == control)
            return i;
    }
    return events.size();
}

// The jobs a click started: those that ended before the next click.
std::vector<size_t> JobsAfter(const std::vector<TaskEvent>& events, size_t click)
{
    std::vector<size_t> ended;
    for (size_t i = click + 1; i < events.size() && events[i].kind != TaskEvent::Click; ++i) {
        if (events[i].kind == TaskEvent::JobEnded)
            ended.push_back(i);
    }
    return ended;
}

double TimeIn(const std::vector<TaskEvent>& events, TaskEvent::Kind kind, size_t from, size_t to,
              bool inRendererOnly = false)
{
    double total = 0;
    for (size_t i = from; i < to; ++i) {
        if (events[i].kind == kind && (!inRendererOnly || events[i].inRenderer))
            total += events[i].until - events[i].at;
    }
    return total;
}

// The longest time between the click, the pumps after it and the end of its
// last job, and where it lay; and the longest between two pumps.
void Unpumped(const std::vector<TaskEvent>& events, size_t click, size_t end, double* longest, const char** where,
              double* betweenPumps)
{
    *longest = 0;
    *betweenPumps = 0;
    double last = events[click].at;
    bool afterPump = false;
    for (size_t i = click + 1; i <= end; ++i) {
        bool pump = events[i].kind == TaskEvent::Pump;
        if (!pump && i != end)
            continue;
        double gap = events[i].at - last;
        if (gap > *longest) {
            *longest = gap;
            *where = !afterPump ? (pump ? "click to first pump" : "click to job end")
                     : pump     ? "between two pumps"
                                : "last pump to job end";
        }
        if (pump && afterPump && gap > *betweenPumps)
            *betweenPumps = gap;
        last = events[i].at;
        afterPump = afterPump || pump;
    }
}

void Analyse(double initStart, double initEnd, RunFigures* run)
{
    const std::vector<TaskEvent>& events = run->events;
    run->init = initEnd - initStart;
    for (const TaskEvent& event : events) {
        if (event.kind == TaskEvent::Painted && event.child && event.at >= initEnd) {
            run->firstPaint = event.at - initStart;
            run->privateOpen = event.privateBytes;
            break;
        }
    }
    for (int k = 0; k < SHOWN; ++k) {
        size_t click = ClickOn(events, SHOWN_AFTER[k].control);
        for (size_t i = click; i < events.size(); ++i) {
            if (events[i].kind == TaskEvent::Painted && !events[i].child && events[i].title == SHOWN_AFTER[k].title) {
                run->shown[k] = events[i].at - events[click].at;
                run->shownMutex[k] = TimeIn(events, TaskEvent::Mutex, click, i);
                break;
            }
        }
    }
    const struct {
        int control;
        Job first;
        int count;
        int rendered;  // index into unpumped, or -1
    } clicks[] = {{IDC_ALIGN, PATTERN_PAGE, 1, 0},
                  {IDC_CONTINUE, VALUES, 2, 1},
                  {IDC_CLEAN, CLEANING, 1, -1},
                  {IDC_PRIME, PRIME, 1, -1}};
    for (const auto& c : clicks) {
        size_t click = ClickOn(events, c.control);
        if (click >= events.size())
            continue;
        std::vector<size_t> ended = JobsAfter(events, click);
        size_t opened = click;
        while (opened < events.size() && events[opened].kind != TaskEvent::Spooler)
            ++opened;
        for (int k = 0; k < c.count && k < static_cast<int>(ended.size()); ++k) {
            run->job[c.first + k] = events[ended[k]].at - events[click].at;
            run->spooler[c.first + k] = TimeIn(events, TaskEvent::Spooler, click, ended[k]);
            run->closing[c.first + k] = events[opened].at - events[click].at;
            run->closingMutex[c.first + k] = TimeIn(events, TaskEvent::Mutex, click, opened);
            // A renderer call is recorded when it returns, so its event lies before the job's end.
            run->renderer[c.first + k] = TimeIn(events, TaskEvent::Renderer, click, ended[k]) -
                                         TimeIn(events, TaskEvent::Spooler, click, ended[k], true) -
                                         TimeIn(events, TaskEvent::Loader, click, ended[k], true);
            run->loading[c.first + k] = TimeIn(events, TaskEvent::Loader, click, ended[k]);
        }
        if (c.rendered >= 0 && !ended.empty())
            Unpumped(events, click, ended.back(), &run->unpumped[c.rendered], &run->unpumpedWhere[c.rendered],
                     &run->betweenPumps[c.rendered]);
    }
    size_t alignButton = ClickOn(events, IDC_ALIGN_BUTTON);
    size_t done = ClickOn(events, IDC_DONE, alignButton);
    for (size_t i = alignButton; i < done; ++i)
        run->privatePeak = std::max(run->privatePeak, events[i].privateBytes);
}

RunFigures RunOnce(bool sampleMemory)
{
    RunFigures run;
    ServicesHost host(TestHostOptions());
    TaskTimeline timeline;
    double initStart = 0;
    double initEnd = 0;
    bool attached = false;
    UiThread ui([&] {
        if (sampleMemory)
            run.privateBefore = PrivateBytes();
        if (!host.Load())
            return;
        attached = timeline.Attach(host.Module(), sampleMemory);
        initStart = timeline.Elapsed();
        BOOL initialised = host.Init();
        initEnd = timeline.Elapsed();
        if (initialised)
            host.ShowSheet();
        timeline.Detach();
    });
    {
        ScriptedUser user(ui.Id());
        std::wstring sheet = host.SheetCaption();
        user.Expect(sheet).PressOnPage(IDC_ALIGN_BUTTON);
        user.Expect(ALIGN_INTRO).Press(IDC_ALIGN);
        user.Expect(ALIGN_SELECT, STEP_MS)
            .Press(IDC_SET_A_FIRST + 3)
            .Press(IDC_SET_B_FIRST + 8)
            .Press(IDC_SET_C_FIRST + 5)
            .Press(IDC_CONTINUE);
        user.Expect(ALIGN_INTRO, STEP_MS).Press(IDC_DONE);
        user.BackTo(sheet).PressOnPage(IDC_CLEAN_BUTTON);
        user.Expect(CLEAN_TITLE).Press(IDC_CLEAN);
        user.Expect(CLEAN_TITLE, STEP_MS).Press(IDC_PRIME);
        user.BackTo(sheet, STEP_MS).CloseSheet();
        ui.Start();
        run.ok = user.Finish(STEP_MS);
        if (!run.ok)
            run.problem = user.Log();
    }
    if (!ui.Join(STEP_MS)) {
        run.ok = false;
        run.problem += "the sheet did not close\n";
    }
    if (!attached) {
        run.ok = false;
        run.problem += "the timeline could not hook the thread or patch the module's imports\n";
    }
    run.events = timeline.Events();
    Analyse(initStart, initEnd, &run);
    return run;
}

using Figure = std::function<double(const RunFigures&)>;

// One row: the median, the smallest and the largest of the runs, and the warm-up run.
void Row(const std::string& name, const std::vector<RunFigures>& runs, const RunFigures& warm, const Figure& figure)
{
    std::vector<double> values;
    for (const RunFigures& run : runs) {
        if (figure(run) >= 0)
            values.push_back(figure(run));
    }
    if (values.empty()) {
        std::printf("  %-50s   (not reached)\n", name.c_str());
        return;
    }
    std::printf("  %-50s %8.2f %8.2f %8.2f %8.2f\n", name.c_str(), Median(values) * 1e3,
                *std::min_element(values.begin(), values.end()) * 1e3,
                *std::max_element(values.begin(), values.end()) * 1e3, figure(warm) * 1e3);
}

void PrintTimeline(const std::vector<TaskEvent>& events)
{
    const char* kinds[] = {"click", "painted", "spooler", "job ended", "pump", "mutex", "renderer", "loader"};
    std::printf("timeline of the last run (ms):\n");
    for (const TaskEvent& e : events) {
        if (e.kind == TaskEvent::Mutex)
            continue;
        if (e.kind == TaskEvent::Spooler || e.kind == TaskEvent::Renderer || e.kind == TaskEvent::Loader)
            std::printf("  %9.3f %-9s %.3f ms\n", e.at * 1e3, kinds[e.kind], (e.until - e.at) * 1e3);
        else if (e.kind == TaskEvent::Click)
            std::printf("  %9.3f %-9s control %d\n", e.at * 1e3, kinds[e.kind], e.control);
        else if (e.kind == TaskEvent::Painted)
            std::printf("  %9.3f %-9s %ls%s\n", e.at * 1e3, kinds[e.kind], e.title.c_str(), e.child ? " (page)" : "");
        else
            std::printf("  %9.3f %s\n", e.at * 1e3, kinds[e.kind]);
    }
}

}  // namespace

constexpr char USAGE[] = "Usage: bench_tasks.exe [RUNS] [--timeline]\n"
                         "Runs the alignment and the clean with prime through the host's sheet RUNS\n"
                         "times (default 7, a whole number from 1 to 1000000) after one warm-up run\n"
                         "and prints the medians; --timeline also prints the events of the last run.\n"
                         "Run it in a prepared Wine prefix with a running desktop (scripts/bench tasks).\n";

int main(int argc, char** argv)
{
    int runs = 7;
    bool timeline = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--timeline") == 0)
            timeline = true;
        else if (!ParseCount(argv[i], &runs)) {
            std::fprintf(stderr, "bench_tasks: neither a count from 1 to 1000000 nor --timeline: %s\n%s", argv[i],
                         USAGE);
            return 2;
        }
    }

    RunFigures warm = RunOnce(false);
    if (!warm.ok) {
        std::printf("the warm-up run failed:\n%s", warm.problem.c_str());
        return 1;
    }
    std::vector<RunFigures> results;
    for (int i = 0; i < runs; ++i) {
        results.push_back(RunOnce(false));
        if (!results.back().ok) {
            std::printf("run %d failed:\n%s", i + 1, results.back().problem.c_str());
            return 1;
        }
    }

    std::printf("tasks through the host's sheet, %d runs (ms):          median      min      max  warm-up\n", runs);
    Row("ServicesInit", results, warm, [](const RunFigures& r) { return r.init; });
    Row("ServicesInit to the page's first paint", results, warm, [](const RunFigures& r) { return r.firstPaint; });
    for (int k = 0; k < SHOWN; ++k) {
        Row(SHOWN_AFTER[k].name, results, warm, [k](const RunFigures& r) { return r.shown[k]; });
        Row("  in the module's mutex calls (page chain lock)", results, warm,
            [k](const RunFigures& r) { return r.shownMutex[k]; });
    }
    for (int job = 0; job < JOBS; ++job) {
        Row(std::string(JOB_NAMES[job]) + " complete", results, warm,
            [job](const RunFigures& r) { return r.job[job]; });
        Row("  until the first spooler call (dialog closing)", results, warm,
            [job](const RunFigures& r) { return r.closing[job]; });
        Row("    of it in the module's mutex calls", results, warm,
            [job](const RunFigures& r) { return r.closingMutex[job]; });
        Row("  in spooler calls", results, warm, [job](const RunFigures& r) { return r.spooler[job]; });
        Row("  in the renderer", results, warm, [job](const RunFigures& r) { return r.renderer[job]; });
        Row("  loading the renderer's DLLs", results, warm, [job](const RunFigures& r) { return r.loading[job]; });
        Row("  the module's own", results, warm, [job](const RunFigures& r) {
            return r.job[job] < 0 ? -1
                                  : r.job[job] - r.spooler[job] - r.closing[job] - r.renderer[job] - r.loading[job];
        });
    }
    const char* rendered[2] = {"the pattern page job", "the values job and check page"};
    for (int k = 0; k < 2; ++k) {
        Row(std::string("longest without a pump, ") + rendered[k], results, warm,
            [k](const RunFigures& r) { return r.unpumped[k]; });
        Row(std::string("  longest between two pumps"), results, warm,
            [k](const RunFigures& r) { return r.betweenPumps[k]; });
    }
    std::printf("  (the longest stretch lay, in the last run: %s; %s)\n", results.back().unpumpedWhere[0],
                results.back().unpumpedWhere[1]);

    RunFigures memory = RunOnce(true);
    if (!memory.ok || !memory.privateOpen) {
        std::printf("the memory run failed:\n%s", memory.problem.c_str());
        return 1;
    }
    auto kb = [](SIZE_T bytes) { return static_cast<double>(bytes) / 1024.0; };
    std::printf("private bytes: %.0f KB before the module was loaded; an open page adds %.0f KB; "
                "the alignment task peaks %.0f KB above the open page\n",
                kb(memory.privateBefore), kb(memory.privateOpen) - kb(memory.privateBefore),
                kb(memory.privatePeak) - kb(memory.privateOpen));
    if (timeline)
        PrintTimeline(results.back().events);
    return 0;
}
