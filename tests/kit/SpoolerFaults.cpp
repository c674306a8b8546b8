/*
 * Swaps a module's spooler imports for static hooks that keep a record and may answer a call
 * themselves. The hooks have no this, so they reach the one live object through a file-level
 * pointer, and the replaced functions through a table filled while patching. Inject and the
 * printer-state setters only change fields, which the hooks read at their next call. Job faults
 * are matched by printer handle, which leads to the latest job started on it.
 */
#include "SpoolerFaults.h"

#include <winspool.h>

namespace {

// Must be set whenever a hook can run: the hooks dereference it without a check.
SpoolerFaults* active = nullptr;

enum Call { OPEN, START_DOC, WRITE, END_DOC, ABORT, CLOSE, SET_DATA, GET_PRINTER, CALLS };
void* originals[CALLS];

template <class Function>
Function Real(Call call)
{
    // Function has to match the replaced import exactly, calling convention included, so the hooks
    // take it from decltype of the API.
    return reinterpret_cast<Function>(originals[call]);
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

}  // namespace

struct SpoolerFaults::Hooks {
    static BOOL WINAPI Open(LPWSTR name, LPHANDLE handle, LPPRINTER_DEFAULTSW defaults)
    {
        SpoolerFaults& self = *active;
        ++self.openCalls;
        // The current call is already counted: with fromOpen 2 the first open goes on, the second
        // and later ones fail.
        if (self.fault == Fault::OpenFails && self.openCalls >= self.fromOpen) {
            self.log.push_back("OpenPrinterW " + Narrow(name ? name : L"") + ": fails");
            if (handle)
                *handle = nullptr;
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return FALSE;
        }
        const BOOL opened = Real<decltype(&OpenPrinterW)>(OPEN)(name, handle, defaults);
        // Only an open that succeeded and stored a handle counts as open, so a failed one never
        // looks like a leak.
        if (opened && handle && *handle)
            self.open.insert(*handle);
        self.log.push_back(std::string("OpenPrinterW") + (defaults ? " (with access)" : "") +
                           (opened ? "" : ": failed"));
        return opened;
    }

    static DWORD WINAPI StartDoc(HANDLE printer, DWORD level, LPBYTE info)
    {
        SpoolerFaults& self = *active;
        Job job;
        job.printer = printer;
        const auto* document = reinterpret_cast<const DOC_INFO_1W*>(info);
        // Only level 1 is read as DOC_INFO_1W; another level or a null name records an empty name.
        job.name = level == 1 && document && document->pDocName ? document->pDocName : L"";
        // Added before the fault check, because Faulting works from the job's position in the
        // vector. A start that fails therefore counts too, and stays listed with started false.
        self.jobs.push_back(job);
        Job& added = self.jobs.back();
        if (self.Faulting(Fault::StartDocFails, &added)) {
            self.log.push_back("StartDocPrinterW " + Narrow(added.name) + ": fails");
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        const DWORD id = Real<decltype(&StartDocPrinterW)>(START_DOC)(printer, level, info);
        added.started = id != 0;
        self.log.push_back("StartDocPrinterW " + Narrow(added.name));
        return id;
    }

    static BOOL WINAPI Write(HANDLE printer, LPVOID bytes, DWORD length, LPDWORD written)
    {
        SpoolerFaults& self = *active;
        Job* job = self.JobOn(printer);
        // Cleared first, so that the failing and the take-nothing answers both report zero bytes.
        if (written)
            *written = 0;
        if (job)
            ++job->writes;
        if (self.Faulting(Fault::WriteFails, job)) {
            SetLastError(ERROR_NOT_READY);
            return FALSE;
        }
        if (self.Faulting(Fault::WriteNothing, job))
            return TRUE;
        // A write of 5 bytes is offered as 1, leaving the caller to come back for the other 4.
        // Lengths 0 and 1 pass unchanged.
        const DWORD offered = self.Faulting(Fault::WriteOneByte, job) && length > 1 ? 1 : length;
        const BOOL wrote = Real<decltype(&WritePrinter)>(WRITE)(printer, bytes, offered, written);
        // Records what the spooler reported as written, not what the caller offered, so bytes
        // offered again are not stored twice.
        if (wrote && job && written) {
            const auto* data = static_cast<const uint8_t*>(bytes);
            job->taken.insert(job->taken.end(), data, data + *written);
        }
        return wrote;
    }

    static BOOL WINAPI EndDoc(HANDLE printer)
    {
        SpoolerFaults& self = *active;
        Job* job = self.JobOn(printer);
        // Set for the call itself; ended follows the spooler's answer. Under EndDocFails the first
        // is true and the second stays false.
        if (job)
            job->endCalled = true;
        if (self.Faulting(Fault::EndDocFails, job)) {
            self.log.push_back("EndDocPrinter: fails");
            SetLastError(ERROR_NOT_READY);
            return FALSE;
        }
        const BOOL ended = Real<decltype(&EndDocPrinter)>(END_DOC)(printer);
        if (job)
            job->ended = ended != FALSE;
        self.log.push_back(std::string("EndDocPrinter") + (ended ? "" : ": failed"));
        return ended;
    }

    static BOOL WINAPI Abort(HANDLE printer)
    {
        SpoolerFaults& self = *active;
        if (Job* job = self.JobOn(printer))
            job->aborted = true;
        self.log.push_back("AbortPrinter");
        return Real<decltype(&AbortPrinter)>(ABORT)(printer);
    }

    static BOOL WINAPI Close(HANDLE printer)
    {
        SpoolerFaults& self = *active;
        self.open.erase(printer);
        self.log.push_back("ClosePrinter");
        return Real<decltype(&ClosePrinter)>(CLOSE)(printer);
    }

    static DWORD WINAPI SetData(HANDLE printer, LPWSTR name, DWORD type, LPBYTE data, DWORD size)
    {
        SpoolerFaults& self = *active;
        ++self.setDataCalls;
        // Applies to the whole module, with no job to match. SetPrinterDataW returns its error
        // code directly, so the last error is not set.
        if (self.fault == Fault::StoreFails) {
            self.log.push_back("SetPrinterDataW " + Narrow(name ? name : L"") + ": fails");
            return ERROR_ACCESS_DENIED;
        }
        self.log.push_back("SetPrinterDataW " + Narrow(name ? name : L""));
        return Real<decltype(&SetPrinterDataW)>(SET_DATA)(printer, name, type, data, size);
    }

    static BOOL WINAPI GetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
    {
        SpoolerFaults& self = *active;
        ++self.getPrinterCalls;
        if (self.stateAnswer == StateAnswer::Fails) {
            self.log.push_back("GetPrinterW " + std::to_string(level) + ": fails");
            if (needed)
                *needed = 0;
            SetLastError(self.stateError);
            return FALSE;
        }
        const BOOL got = Real<decltype(&GetPrinterW)>(GET_PRINTER)(printer, level, buffer, size, needed);
        // A size query fails in the real call and passes through untouched; only a level 2 buffer
        // the spooler has filled is overwritten.
        if (got && level == 2 && buffer && self.stateAnswer == StateAnswer::Given) {
            auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
            info->Status = self.stateStatus;
            info->Attributes = self.stateAttributes;
            info->cJobs = self.stateJobs;
        }
        self.log.push_back("GetPrinterW " + std::to_string(level) + (got ? "" : ": failed"));
        return got;
    }
};

SpoolerFaults::SpoolerFaults(HMODULE module)
{
    // Comes before the patches, since a hook may be called as soon as its import is replaced.
    active = this;
    const struct {
        Call call;
        const char* name;
        void* hook;
    } hooks[] = {
        {OPEN, "OpenPrinterW", reinterpret_cast<void*>(&Hooks::Open)},
        {START_DOC, "StartDocPrinterW", reinterpret_cast<void*>(&Hooks::StartDoc)},
        {WRITE, "WritePrinter", reinterpret_cast<void*>(&Hooks::Write)},
        {END_DOC, "EndDocPrinter", reinterpret_cast<void*>(&Hooks::EndDoc)},
        {ABORT, "AbortPrinter", reinterpret_cast<void*>(&Hooks::Abort)},
        {CLOSE, "ClosePrinter", reinterpret_cast<void*>(&Hooks::Close)},
        {SET_DATA, "SetPrinterDataW", reinterpret_cast<void*>(&Hooks::SetData)},
    };
    for (const auto& hook : hooks) {
        patches.push_back(std::make_unique<ImportPatch>(module, "winspool.drv", hook.name, hook.hook));
        originals[hook.call] = patches.back()->Original<void*>();
    }
    // Only code that looks at the printer's state imports GetPrinterW.
    statePatch = std::make_unique<ImportPatch>(module, "winspool.drv", "GetPrinterW",
                                               reinterpret_cast<void*>(&Hooks::GetPrinter));
    originals[GET_PRINTER] = statePatch->Original<void*>();
}

SpoolerFaults::~SpoolerFaults()
{
    // The patches go before the pointer is cleared; the other way round, a hook could still run
    // and dereference null.
    patches.clear();
    statePatch.reset();
    active = nullptr;
}

bool SpoolerFaults::Applied() const
{
    // GetPrinterW is left out, so a module that does not import it can still pass; StateApplied
    // answers for that one.
    for (const auto& patch : patches) {
        if (!patch->Applied())
            return false;
    }
    return true;
}

void SpoolerFaults::Inject(Fault which, int firstJob, int firstOpen)
{
    fault = which;
    // Turns a count from now into a position among all jobs: with 2 jobs recorded and firstJob 1
    // it gives 3, the next job started. fromOpen is shifted the same way.
    fromJob = static_cast<int>(jobs.size()) + firstJob;
    fromOpen = openCalls + firstOpen;
}

void SpoolerFaults::AnswerPrinterState(DWORD status, DWORD attributes, DWORD jobCount)
{
    stateAnswer = StateAnswer::Given;
    stateStatus = status;
    stateAttributes = attributes;
    stateJobs = jobCount;
}

void SpoolerFaults::FailPrinterState(DWORD error)
{
    stateAnswer = StateAnswer::Fails;
    stateError = error;
}

SpoolerFaults::Job* SpoolerFaults::JobOn(HANDLE printer)
{
    // Searched from the newest, because one handle can carry several jobs in turn and a closed
    // handle's value can come back. The pointer holds only until the next StartDoc grows the
    // vector.
    for (auto job = jobs.rbegin(); job != jobs.rend(); ++job) {
        if (job->printer == printer)
            return &*job;
    }
    return nullptr;
}

bool SpoolerFaults::Faulting(Fault which, const Job* job) const
{
    if (fault != which || !job)
        return false;
    // The job must be an element of jobs itself, not a copy: its distance from the start gives the
    // 1-based position.
    const int index = static_cast<int>(job - jobs.data()) + 1;
    return index >= fromJob;
}

std::string SpoolerFaults::Log() const
{
    std::string text;
    for (const std::string& line : log)
        text += line + "\n";
    return text;
}
